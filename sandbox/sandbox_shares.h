#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class SandboxServer;

// The mini-program shares of the firm (its share history): each scene made
// for a code, and what its last save kept.
class SandboxShares : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    struct Scene {
        int id = 0;
        int shareType = 0;
        QList<int> goodsIds;
        bool saved = false;
        int ownerId = 0;
        QString tips;
        QString codeImage;
        QDateTime created;
        Json goodsList = Json::array(); // as the save sent it: goods, spec, prices, level
    };

    explicit SandboxShares(SandboxServer &server);
    static SandboxShares &of(SandboxServer &server);

    // A new scene for a code of these goods.
    Scene &create(int shareType, QList<int> goodsIds);
    Scene *find(int id);
    const QMap<int, Scene> &scenes() const { return scenes_; }

private:
    QMap<int, Scene> scenes_;
    int lastId_ = 5000;
};
