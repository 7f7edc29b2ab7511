#include "sandbox_server.h"

// The test hooks over HTTP for a sandbox started with --test-hooks:
// POST sandbox/hooks/<name> with a JSON body.
//   expire_token   {"token"}
//   refuse_refresh {"refuse": true|false}
//   answer_next    {"method", "path", "status", "body" (text), "times"}
//   delay_next     {"method", "path", "delay_ms", "times"}
//   drop_next      {"method", "path", "times"}
void register_hooks(SandboxServer &server) {
    if (!server.options().testHooks)
        return;
    const auto hook = [&server](const char *name, std::function<void(const nlohmann::ordered_json &)> act) {
        server.route(
            QStringLiteral("POST"), QStringLiteral("sandbox/hooks/") + QLatin1String(name),
            [act](const SandboxRequest &request) {
                const auto body = request.jsonBody();
                if (!body.is_object())
                    return SandboxReply::refusal(QStringLiteral("需要 JSON 对象"));
                act(body);
                return SandboxReply::ok();
            },
            SandboxServer::Access::open);
    };
    const auto text = [](const nlohmann::ordered_json &b, const char *key) {
        return QString::fromStdString(b.value(key, std::string()));
    };
    hook("expire_token", [&server, text](const auto &b) { server.tokens().expire(text(b, "token")); });
    hook("refuse_refresh", [&server](const auto &b) { server.refuseRefresh(b.value("refuse", true)); });
    hook("answer_next", [&server, text](const auto &b) {
        SandboxReply reply;
        reply.status = b.value("status", 200);
        reply.body = text(b, "body").toUtf8();
        server.answerNext(text(b, "method"), text(b, "path"), reply, b.value("times", 1));
    });
    hook("delay_next", [&server, text](const auto &b) {
        server.delayNext(text(b, "method"), text(b, "path"), b.value("delay_ms", 0), b.value("times", 1));
    });
    hook("drop_next", [&server, text](const auto &b) {
        server.dropNext(text(b, "method"), text(b, "path"), b.value("times", 1));
    });
}
