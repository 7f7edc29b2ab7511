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
#include <optional>
#include <nlohmann/json.hpp>

#include "sandbox_tokens.h"

class QHttpServer;

// One request as the sandbox sees it; `path` is what follows "v1/".
struct SandboxRequest {
    QString method;
    QString zone;     // the path segment(s) before "v1/", e.g. "globle_zone/"
    QString path;
    QList<QPair<QString, QString>> query;
    QHash<QString, QString> headers; // lower-case names
    QByteArray body;
    QString account; // the signed-in account of the bearer token, when the route asks for one

    QString queryValue(const QString &key) const;
    bool hasQuery(const QString &key) const;
    nlohmann::ordered_json jsonBody() const; // null when the body is not JSON
};

struct SandboxReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    bool dropMidway = false; // send part of the reply, then close the connection
    bool held = false;       // kept until releaseHeld()

    static SandboxReply json(const nlohmann::ordered_json &value, int status = 200);
    // {"retCode": 0, "msg": "", "data": data}
    static SandboxReply ok(const nlohmann::ordered_json &data = nullptr);
    // ok(rows) with the whole result's "sum" (by figure key) and row "count"
    // beside them, so that a list showing a page can total what it does not show.
    static SandboxReply page(const nlohmann::ordered_json &rows, const nlohmann::ordered_json &sum, qint64 count);
    // {"retCode": code, "msg": msg}
    static SandboxReply refusal(const QString &msg, int code = -1);
    SandboxReply withStatus(int httpStatus) const;
};

// The stand-in for the real service used by tests and ./scripts/run.
class SandboxServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString signSalt;
        QString aesKey;
        QString aesIv;
        bool testHooks = false; // tests and --test-hooks only
        QString firm;           // the demo firm of SandboxWorld::firmNamed; "" the garment shop
    };
    using Handler = std::function<SandboxReply(const SandboxRequest &)>;
    // What a route checks before its handler runs, like the real service.
    enum class Access {
        token,     // "timestamp", "sign" and a live bearer token (HTTP 401 without one)
        signature, // "timestamp" and "sign" only (sign-in and other calls before it)
        open,      // nothing (the token refresh, the sandbox's own probes)
    };

    explicit SandboxServer(Options options, QObject *parent = nullptr);
    ~SandboxServer() override;

    // Returns the port, 0 on failure. Port 0 picks a free one.
    quint16 listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return port_; }
    // "http://127.0.0.1:PORT/"
    QString hostUrl() const;

    void route(const QString &method, const QString &path, Handler handler, Access access = Access::token);
    // Answers before the route of the same method and path for the requests
    // it takes (none: the route answers), after the route's access checks
    // (a token when there is no such route). Lets one area serve some
    // accounts (the firms registered in the run) without touching another's routes.
    using Overlay = std::function<std::optional<SandboxReply>(const SandboxRequest &)>;
    void overlay(const QString &method, const QString &path, Overlay handler);
    // Runs around the handler of every signed-in request; the function it
    // returns (if any) runs once the handler has answered. Lets the world
    // serve each account the firm it belongs to.
    using Scope = std::function<std::function<void()>(const SandboxRequest &)>;
    void setScope(Scope scope) { scope_ = std::move(scope); }
    const Options &options() const { return options_; }
    SandboxTokens &tokens() { return tokens_; }

    // Test hooks (need options().testHooks). Each applies to the next `times`
    // requests of method and path: a chosen reply instead of the route's (no
    // checks), the reply delayed, or the connection dropped midway; they combine.
    void answerNext(const QString &method, const QString &path, SandboxReply reply, int times = 1);
    void delayNext(const QString &method, const QString &path, int delayMs, int times = 1);
    void dropNext(const QString &method, const QString &path, int times = 1);
    // The reply kept back until releaseHeld(), however long the client takes
    // meanwhile: a test's window for what happens while a call is out.
    void holdNext(const QString &method, const QString &path, int times = 1);
    // Sends the replies kept back (to clients still connected) and drops the
    // holds not yet used, so a request still on its way is answered; how many sent.
    int releaseHeld();
    int heldCount() const { return int(held_.size()); }
    // "sys/token/refresh" refuses while this holds.
    void refuseRefresh(bool refuse);
    bool refusesRefresh() const { return refuseRefresh_; }

    // Every request received, oldest first.
    const QList<SandboxRequest> &requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    SandboxReply dispatch(const SandboxRequest &request);

private:
    struct Route {
        Handler handler;
        Access access = Access::token;
    };
    // The next `times` requests of one "METHOD path" take `value`.
    template <class V>
    struct Hook {
        V value;
        int times = 0;
    };
    template <class V>
    using Hooks = QHash<QString, QList<Hook<V>>>;
    template <class V>
    static std::optional<V> takeHook(Hooks<V> &hooks, const QString &key);
    bool hooksAllowed(const char *what) const;
    std::optional<SandboxReply> checkAccess(SandboxRequest &request, Access access) const;

    Options options_;
    std::unique_ptr<QHttpServer> http_;
    quint16 port_ = 0;
    QHash<QString, Route> routes_; // "GET sys/login/app"
    QHash<QString, QList<Overlay>> overlays_;
    Scope scope_;
    QList<SandboxRequest> requests_;
    SandboxTokens tokens_;
    Hooks<SandboxReply> answers_;
    Hooks<int> delays_;
    Hooks<bool> drops_;
    Hooks<bool> holds_;
    QList<std::function<void()>> held_;
    bool refuseRefresh_ = false;
};

// Adds every endpoint the sandbox answers; each area adds its own in sandbox/routes/.
void registerSandboxRoutes(SandboxServer &server);
