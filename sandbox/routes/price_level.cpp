#include "sandbox_data.h"
#include "sandbox_server.h"

// The firm's price levels: cost, retail, wholesale and VIP.
void register_price_level(SandboxServer &server) {
    server.route(QStringLiteral("GET"), QStringLiteral("base/price/level"), [](const SandboxRequest &) {
        return SandboxReply::json(sandboxData(QStringLiteral("base/price_level.json")));
    });
}
