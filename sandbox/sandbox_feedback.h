#pragma once

#include <QList>
#include <QObject>
#include <nlohmann/json.hpp>

class SandboxServer;

// The feedback users sent in this run (other/config/feedback), in order, each
// with the account that sent it under "account".
class SandboxFeedback : public QObject {
    Q_OBJECT
public:
    explicit SandboxFeedback(SandboxServer &server);
    static SandboxFeedback &of(SandboxServer &server);

    QList<nlohmann::ordered_json> received;
};
