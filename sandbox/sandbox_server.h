#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

class QHttpServer;

// One request as the sandbox sees it; `path` is what follows "v1/".
struct SandboxRequest {
    QString method;
    QString zone;     // the path segment(s) before "v1/", e.g. "globle_zone/"
    QString path;
    QList<QPair<QString, QString>> query;
    QHash<QString, QString> headers; // lower-case names
    QByteArray body;

    QString queryValue(const QString &key) const;
    bool hasQuery(const QString &key) const;
    nlohmann::ordered_json jsonBody() const; // null when the body is not JSON
};

struct SandboxReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;

    static SandboxReply json(const nlohmann::ordered_json &value, int status = 200);
    // {"retCode": 0, "msg": "", "data": data}
    static SandboxReply ok(const nlohmann::ordered_json &data = nullptr);
    // {"retCode": code, "msg": msg}
    static SandboxReply refusal(const QString &msg, int code = -1);
};

// The stand-in for the real service used by tests and ./scripts/run.
class SandboxServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString signSalt;
        QString aesKey;
        QString aesIv;
    };
    using Handler = std::function<SandboxReply(const SandboxRequest &)>;

    explicit SandboxServer(Options options, QObject *parent = nullptr);
    ~SandboxServer() override;

    // Returns the port, 0 on failure. Port 0 picks a free one.
    quint16 listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return port_; }
    // "http://127.0.0.1:PORT/"
    QString hostUrl() const;

    void route(const QString &method, const QString &path, Handler handler);
    const Options &options() const { return options_; }

    // Every request received, oldest first.
    const QList<SandboxRequest> &requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    SandboxReply dispatch(const SandboxRequest &request);

private:
    Options options_;
    std::unique_ptr<QHttpServer> http_;
    quint16 port_ = 0;
    QHash<QString, Handler> routes_; // "GET sys/login/app"
    QList<SandboxRequest> requests_;
};

// Adds every endpoint the sandbox answers; each area adds its own in sandbox/routes/.
void registerSandboxRoutes(SandboxServer &server);
