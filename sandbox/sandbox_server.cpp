/*
 * Turns each HTTP request into a SandboxRequest, finds its answer in the server's own tables and
 * sends the reply at once, after a delay, on release or cut short. Paths holding "/v1/" go through
 * dispatch(), which logs the request, takes the test hooks due, checks access and asks the
 * overlays before the route, all looked up by one "METHOD path" key. Handlers only return a
 * SandboxReply; the lambda in the constructor does the sending, so delays, holds and drops work
 * alike for all routes. Refusals travel in the JSON envelope with HTTP 200 unless withStatus()
 * sets another status.
 */
#include "sandbox_server.h"

#include "sandbox_sign.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtGlobal>
#include <utility>

// The first entry wins when a key is repeated. An absent key and an empty value both give an empty
// string; hasQuery() tells them apart.
QString SandboxRequest::queryValue(const QString &key) const {
    for (const auto &[k, v] : query)
        if (k == key)
            return v;
    return {};
}

bool SandboxRequest::hasQuery(const QString &key) const {
    for (const auto &[k, v] : query)
        if (k == key)
            return true;
    return false;
}

// Parsing with exceptions off marks bad input as discarded, which becomes a null value here, so an
// empty or malformed body does not throw.
nlohmann::ordered_json SandboxRequest::jsonBody() const {
    auto doc = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return doc.is_discarded() ? nlohmann::ordered_json() : doc;
}

// dump() throws on text that is not valid UTF-8; when that happens inside a handler, dispatch()
// catches it and answers 500.
SandboxReply SandboxReply::json(const nlohmann::ordered_json &value, int status) {
    SandboxReply r;
    r.status = status;
    r.body = QByteArray::fromStdString(value.dump());
    return r;
}

SandboxReply SandboxReply::withStatus(int httpStatus) const {
    SandboxReply r = *this;
    r.status = httpStatus;
    return r;
}

SandboxReply SandboxReply::ok(const nlohmann::ordered_json &data) {
    nlohmann::ordered_json env;
    env["retCode"] = 0;
    env["msg"] = "";
    env["data"] = data;
    return json(env);
}

SandboxReply SandboxReply::page(const nlohmann::ordered_json &rows, const nlohmann::ordered_json &sum, qint64 count) {
    nlohmann::ordered_json env;
    env["retCode"] = 0;
    env["msg"] = "";
    env["data"] = rows;
    env["sum"] = sum;
    env["count"] = count;
    return json(env);
}

SandboxReply SandboxReply::refusal(const QString &msg, int code) {
    nlohmann::ordered_json env;
    env["retCode"] = code;
    env["msg"] = msg.toStdString();
    return json(env);
}

SandboxServer::SandboxServer(Options options, QObject *parent)
    : QObject(parent), options_(std::move(options)), http_(std::make_unique<QHttpServer>()) {
    // No route is registered with QHttpServer itself, so its missing handler receives every
    // request and routes_ decides.
    http_->setMissingHandler([this](const QHttpServerRequest &req, QHttpServerResponder &&responder) {
        SandboxRequest r;
        r.method = QString::fromLatin1(
            QByteArray(req.method() == QHttpServerRequest::Method::Get       ? "GET"
                       : req.method() == QHttpServerRequest::Method::Post    ? "POST"
                       : req.method() == QHttpServerRequest::Method::Put     ? "PUT"
                       : req.method() == QHttpServerRequest::Method::Delete  ? "DELETE"
                       : req.method() == QHttpServerRequest::Method::Patch   ? "PATCH"
                       : req.method() == QHttpServerRequest::Method::Head    ? "HEAD"
                                                                              : "OTHER"));
        const QString full = req.url().path();
        const qsizetype at = full.indexOf(QStringLiteral("/v1/"));
        if (at >= 0) {
            // For "/globle_zone/v1/sys/login/app" `at` is 12: the zone becomes "globle_zone/" with
            // its closing slash, and the path "sys/login/app".
            r.zone = full.mid(1, at);
            r.path = full.mid(at + 4);
        } else {
            r.path = full.mid(1);
        }
        const QUrlQuery q(req.url());
        for (const auto &[k, v] : q.queryItems(QUrl::FullyDecoded))
            r.query.append({k, v});
        // Names are lowered because checkAccess() looks up "authorization" in a case-sensitive
        // hash, while clients may write header names in any case.
        for (const auto &[name, value] : req.headers())
            r.headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
        r.body = req.body();

        // A path without "/v1/" is refused right here, so it is neither logged nor uses up a hook.
        SandboxReply reply = at >= 0 ? dispatch(r) : SandboxReply::refusal(QStringLiteral("沙箱服务没有此接口：") + full);
        // Holds its own copy of the reply, since it may run long after this handler has returned.
        auto send = [reply](QHttpServerResponder &res) {
            if (!reply.dropMidway) {
                res.write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
                return;
            }
            // Promise more than is sent, then hang up.
            if (QTcpSocket *socket = res.socket()) {
                // Written by hand to the socket, because the responder would send a matching
                // length. A body of 60 bytes sends 30 against the 4096 promised, and the status is
                // 200 whatever the reply's own.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4096\r\n\r\n");
                socket->write(reply.body.left(reply.body.size() / 2));
                socket->flush();
                socket->disconnectFromHost();
            }
        };
        if (reply.delayMs <= 0 && !reply.held) {
            send(responder);
            return;
        }
        // The client may give up meanwhile (a time-out): then its socket is gone.
        QPointer<QTcpSocket> socket = responder.socket();
        // The responder can only be moved, while std::function needs a callable it can copy, so a
        // shared pointer carries it. Its socket has to be read before this move.
        auto kept = std::make_shared<QHttpServerResponder>(std::move(responder));
        auto later = [kept, send, socket] {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                send(*kept);
        };
        // A hold wins over a delay: a reply with both waits for releaseHeld() and its delayMs is
        // not used. A timed reply is tied to this object, so it is not sent once the server is
        // destroyed.
        if (reply.held)
            held_.append(std::move(later));
        else
            QTimer::singleShot(reply.delayMs, this, std::move(later));
    });
    registerSandboxRoutes(*this);
}

SandboxServer::~SandboxServer() = default;

quint16 SandboxServer::listen(const QHostAddress &address, quint16 port) {
    port_ = http_->listen(address, port);
    return port_;
}

// The loopback address is fixed, whatever address listen() was given; until listen() succeeds the
// port reads 0.
QString SandboxServer::hostUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

void SandboxServer::route(const QString &method, const QString &path, Handler handler, Access access) {
    // A second registration of the same method and path replaces the first.
    routes_.insert(method + QLatin1Char(' ') + path, {std::move(handler), access});
}

void SandboxServer::overlay(const QString &method, const QString &path, Overlay handler) {
    // Unlike routes, overlays add up and are asked in the order they were added.
    overlays_[method + QLatin1Char(' ') + path].append(std::move(handler));
}

// Without test hooks the caller only leaves a warning and changes nothing.
bool SandboxServer::hooksAllowed(const char *what) const {
    if (!options_.testHooks)
        qWarning("sandbox: %s needs test hooks (--test-hooks)", what);
    return options_.testHooks;
}

// Calls for the same key queue up: two replies with times 2 and 1 answer the next three requests
// in that order.
void SandboxServer::answerNext(const QString &method, const QString &path, SandboxReply reply, int times) {
    if (hooksAllowed("answerNext"))
        answers_[method + QLatin1Char(' ') + path].append({std::move(reply), times});
}

void SandboxServer::delayNext(const QString &method, const QString &path, int delayMs, int times) {
    if (hooksAllowed("delayNext"))
        delays_[method + QLatin1Char(' ') + path].append({delayMs, times});
}

void SandboxServer::dropNext(const QString &method, const QString &path, int times) {
    if (hooksAllowed("dropNext"))
        drops_[method + QLatin1Char(' ') + path].append({true, times});
}

void SandboxServer::holdNext(const QString &method, const QString &path, int times) {
    if (hooksAllowed("holdNext"))
        holds_[method + QLatin1Char(' ') + path].append({true, times});
}

int SandboxServer::releaseHeld() {
    holds_.clear(); // a request still on its way is not kept either
    // held_ is emptied before anything is sent, so the loop runs over a list that nothing else
    // changes. The count returned is of the replies kept back, including those whose client has
    // left meanwhile.
    const QList<std::function<void()>> sending = std::exchange(held_, {});
    for (const auto &send : sending)
        send();
    return int(sending.size());
}

void SandboxServer::refuseRefresh(bool refuse) {
    if (hooksAllowed("refuseRefresh"))
        refuseRefresh_ = refuse;
}

template <class V>
std::optional<V> SandboxServer::takeHook(Hooks<V> &hooks, const QString &key) {
    auto it = hooks.find(key);
    if (it == hooks.end() || it->isEmpty())
        return std::nullopt;
    // Copied out first, because removing a used-up entry destroys it. With times 2 the first take
    // leaves 1 and the second removes the entry; times 0 still applies once.
    V value = it->first().value;
    if (--it->first().times <= 0)
        it->removeFirst();
    return value;
}

// Like the real service: a missing or wrong signature or a stale timestamp is
// refused in the envelope; a missing, unknown or expired token gets HTTP 401.
std::optional<SandboxReply> SandboxServer::checkAccess(SandboxRequest &request, Access access) const {
    if (access == Access::open)
        return std::nullopt;
    bool digits = false;
    const qint64 stamp = request.queryValue(QStringLiteral("timestamp")).toLongLong(&digits);
    // Ten minutes either way, in milliseconds: a stamp 600000 off still passes, 600001 does not.
    constexpr qint64 window = 10 * 60 * 1000;
    if (!digits || qAbs(QDateTime::currentMSecsSinceEpoch() - stamp) > window)
        return SandboxReply::refusal(QStringLiteral("请求时间戳无效"));
    // Computed over the request as received, so it has to match what the client signed, byte for
    // byte in the body's values.
    if (!request.hasQuery(QStringLiteral("sign"))
        || request.queryValue(QStringLiteral("sign")) != sandboxSignature(request, options_.signSalt))
        return SandboxReply::refusal(QStringLiteral("签名错误"));
    if (access == Access::signature)
        return std::nullopt;
    const QString auth = request.headers.value(QStringLiteral("authorization"));
    const QString bearer = QStringLiteral("Bearer ");
    // Without the exact "Bearer " prefix the token is not even looked up, and the request ends in
    // the same 401 as an unknown token.
    const auto account = auth.startsWith(bearer) ? tokens_.accountOf(auth.mid(bearer.size())) : std::nullopt;
    if (!account)
        return SandboxReply::refusal(QStringLiteral("登录已过期，请重新登录"), -401).withStatus(401);
    request.account = *account;
    return std::nullopt;
}

SandboxReply SandboxServer::dispatch(const SandboxRequest &incoming) {
    // The log keeps the latest 2000 requests. They are logged before any check, so refused ones
    // count too, without the account that checkAccess() fills in later.
    if (requests_.size() >= 2000)
        requests_.removeFirst();
    requests_.append(incoming);
    const QString key = incoming.method + QLatin1Char(' ') + incoming.path;

    // All hooks are taken before the route is looked up, so a request uses them up even when it
    // ends in a refusal, and a delay, drop or hold also applies to a reply from answerNext().
    const auto delay = takeHook(delays_, key);
    const auto drop = takeHook(drops_, key);
    const auto hold = takeHook(holds_, key);
    // Every way out below goes through this, or the hooks already taken would be lost. A hook's
    // delay adds to the reply's own: 200 from the route and 300 from the hook wait 500 ms.
    const auto finish = [&](SandboxReply reply) {
        reply.delayMs += delay.value_or(0);
        reply.dropMidway = reply.dropMidway || drop.value_or(false);
        reply.held = reply.held || hold.value_or(false);
        return reply;
    };
    // Comes before the access checks, so a chosen reply needs no timestamp, signature or token.
    if (auto answer = takeHook(answers_, key))
        return finish(*answer);

    auto it = routes_.constFind(key);
    const auto over = overlays_.constFind(key);
    if (it == routes_.constEnd() && over == overlays_.constEnd())
        return finish(SandboxReply::refusal(QStringLiteral("沙箱服务没有此接口：") + key));
    // A copy, because checkAccess() writes the account into it for the scope and the handlers.
    SandboxRequest request = incoming;
    if (auto refused = checkAccess(request, it != routes_.constEnd() ? it->access : Access::token))
        return finish(*refused);
    // what the scope set up is undone however the handler ends
    struct Leave {
        // Empty when no scope is set, the request has no account or the scope returned nothing;
        // the destructor then does nothing.
        std::function<void()> leave;
        ~Leave() {
            if (leave)
                leave();
        }
    } scoped{scope_ && !request.account.isEmpty() ? scope_(request) : std::function<void()>()};
    try {
        // The first overlay that returns a reply ends the search; when all decline, the route
        // answers, or the refusal below if there is none.
        if (over != overlays_.constEnd())
            for (const Overlay &o : *over)
                if (auto reply = o(request))
                    return finish(*reply);
        if (it == routes_.constEnd())
            return finish(SandboxReply::refusal(QStringLiteral("沙箱服务没有此接口：") + key));
        return finish(it->handler(request));
    } catch (const std::exception &e) {
        return finish(SandboxReply::refusal(QStringLiteral("沙箱服务内部错误：") + QString::fromUtf8(e.what()))
                          .withStatus(500));
    }
}
