#include "sandbox_server.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTimer>
#include <QUrlQuery>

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

nlohmann::ordered_json SandboxRequest::jsonBody() const {
    auto doc = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return doc.is_discarded() ? nlohmann::ordered_json() : doc;
}

SandboxReply SandboxReply::json(const nlohmann::ordered_json &value, int status) {
    SandboxReply r;
    r.status = status;
    r.body = QByteArray::fromStdString(value.dump());
    return r;
}

SandboxReply SandboxReply::ok(const nlohmann::ordered_json &data) {
    nlohmann::ordered_json env;
    env["retCode"] = 0;
    env["msg"] = "";
    env["data"] = data;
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
            r.zone = full.mid(1, at);
            r.path = full.mid(at + 4);
        } else {
            r.path = full.mid(1);
        }
        const QUrlQuery q(req.url());
        for (const auto &[k, v] : q.queryItems(QUrl::FullyDecoded))
            r.query.append({k, v});
        for (const auto &[name, value] : req.headers())
            r.headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
        r.body = req.body();

        SandboxReply reply = at >= 0 ? dispatch(r) : SandboxReply::refusal(QStringLiteral("沙箱服务没有此接口：") + full);
        auto send = [reply](QHttpServerResponder &res) {
            res.write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
        };
        if (reply.delayMs <= 0) {
            send(responder);
            return;
        }
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        QTimer::singleShot(reply.delayMs, this, [held, send] { send(*held); });
    });
    registerSandboxRoutes(*this);
}

SandboxServer::~SandboxServer() = default;

quint16 SandboxServer::listen(const QHostAddress &address, quint16 port) {
    port_ = http_->listen(address, port);
    return port_;
}

QString SandboxServer::hostUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

void SandboxServer::route(const QString &method, const QString &path, Handler handler) {
    routes_.insert(method + QLatin1Char(' ') + path, std::move(handler));
}

SandboxReply SandboxServer::dispatch(const SandboxRequest &request) {
    if (requests_.size() >= 2000)
        requests_.removeFirst();
    requests_.append(request);
    auto it = routes_.constFind(request.method + QLatin1Char(' ') + request.path);
    if (it == routes_.constEnd())
        return SandboxReply::refusal(QStringLiteral("沙箱服务没有此接口：") + request.method + QLatin1Char(' ')
                                     + request.path);
    return (*it)(request);
}
