#include "sandbox_server.h"

// A liveness probe for scripts: GET <zone>/v1/sandbox/health, without signature or token.
void register_health(SandboxServer &server) {
    server.route(QStringLiteral("GET"), QStringLiteral("sandbox/health"),
                 [](const SandboxRequest &) { return SandboxReply::ok("ok"); }, SandboxServer::Access::open);
}
