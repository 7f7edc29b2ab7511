#include "sandbox_server.h"

// POST sys/token/refresh {"token", "refresh_token"}: a new access token at the
// top level of the reply. It carries no signature and no bearer token.
void register_token(SandboxServer &server) {
    server.route(
        QStringLiteral("POST"), QStringLiteral("sys/token/refresh"),
        [&server](const SandboxRequest &request) {
            const auto body = request.jsonBody();
            const auto text = [&body](const char *key) {
                return body.is_object() && body.contains(key) && body[key].is_string()
                           ? QString::fromStdString(body[key].get<std::string>())
                           : QString();
            };
            const auto token = server.refusesRefresh()
                                   ? std::nullopt
                                   : server.tokens().refresh(text("token"), text("refresh_token"));
            if (!token)
                return SandboxReply::refusal(QStringLiteral("登录已失效，请重新登录"), -401).withStatus(401);
            nlohmann::ordered_json reply;
            reply["retCode"] = 0;
            reply["msg"] = "";
            reply["token"] = token->toStdString();
            return SandboxReply::json(reply);
        },
        SandboxServer::Access::open);
}
