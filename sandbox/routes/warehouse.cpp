#include "sandbox_data.h"
#include "sandbox_server.h"
#include "sandbox_world.h"

// The firm's warehouses, all of them or the one asked by "id".
void register_warehouse(SandboxServer &server) {
    const SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("base/warehouse/list"), [world](const SandboxRequest &r) {
        const auto &all = world->warehouses;
        if (!r.hasQuery(QStringLiteral("id")))
            return SandboxReply::ok(all);
        bool digits = false;
        const int id = r.queryValue(QStringLiteral("id")).toInt(&digits);
        if (!digits)
            return SandboxReply::refusal(QStringLiteral("仓库编号无效"));
        nlohmann::ordered_json one = nlohmann::ordered_json::array();
        if (auto found = sandboxFind(all, "id", id); !found.is_null())
            one.push_back(std::move(found));
        return SandboxReply::ok(one);
    });
}
