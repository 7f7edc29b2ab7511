/*
 * Answers the warehouse routes from the world's array of warehouses. Saving and deleting make all
 * their checks before they change the array, so a refused request leaves it as it was. Deleting
 * also consults the stock and the system settings, while listing filters and pages without
 * changing anything. The handlers registered at the end pass the world to these functions.
 */
#include "sandbox_data.h"
#include "clock/clock.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <algorithm>

// The firm's warehouses:
//   GET    base/warehouse/list  id → the one asked; q, page, page_size → those that match, one page when asked
//   POST   base/warehouse/list  {id (null: new), name, tel, status} → [the saved warehouse]
//   DELETE base/warehouse/list  {id_list} → refused for the default warehouse and one holding stock
namespace warehouse_route {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::textOf;

// Adds when id is missing or null, otherwise changes. The request counts as the whole form: saving
// without tel empties the phone, and a status other than 1 becomes 0.
SandboxReply save(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
        return SandboxReply::refusal(QStringLiteral("请求内容无效"));
    if (textOf(body, "name").isEmpty())
        return SandboxReply::refusal(QStringLiteral("仓库名称不能为空"));
    const bool isNew = !body.contains("id") || body["id"].is_null();
    // Points into the array, so it is written through only when changing; the push_back at the end
    // runs just for a new record, when this is null.
    Json *stored = isNew ? nullptr : sandboxAt(world.warehouses, intOf(body, "id"));
    if (!isNew && !stored)
        return SandboxReply::refusal(QStringLiteral("仓库不存在"));
    // The stored record is skipped by its address, so a warehouse can be saved under its own name.
    for (const auto &w : world.warehouses)
        if (&w != stored && textOf(w, "name") == textOf(body, "name"))
            return SandboxReply::refusal(QStringLiteral("仓库【%1】已存在").arg(textOf(body, "name")));
    Json record = stored ? *stored : Json::object();
    if (!stored) {
        // The new id is one above the highest: ids 1 and 4 give 5, an empty list gives 1.
        int top = 0;
        for (const auto &w : world.warehouses)
            top = std::max(top, intOf(w, "id"));
        record["address"] = "";
        record["create_time"] = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        record["firm_id"] = world.warehouses.empty() ? 10001 : intOf(world.warehouses[0], "firm_id");
        record["id"] = top + 1;
        record["sys"] = false;
    }
    record["name"] = body["name"];
    record["status"] = intOf(body, "status") == 1 ? 1 : 0;
    record["tel"] = body.contains("tel") && body["tel"].is_string() ? body["tel"] : Json("");
    if (stored)
        *stored = record;
    else
        world.warehouses.push_back(record);
    return SandboxReply::ok(Json::array({record}));
}

// Each stock entry is tested by itself and negative quantities count, so +5 of one item and −5 of
// another still block the delete.
bool holdsStock(const SandboxWorld &world, int whseId) {
    const auto &skus = world.stock().allSkus();
    return std::any_of(skus.begin(), skus.end(), [whseId](const SandboxStock::Sku &s) {
        return s.key.whseId == whseId && s.qty != 0;
    });
}

SandboxReply remove(SandboxWorld &world, const SandboxRequest &r) {
    const auto ids = sandboxIdList(r.jsonBody(), "id_list");
    if (!ids || ids->isEmpty())
        return SandboxReply::refusal(QStringLiteral("请选择要删除的仓库"));
    const int defaultId = intOf(sandboxData(QStringLiteral("other/config_system.json")).at("data"), "default_whse_id");
    // Every id is checked before the erase below, so one refused id keeps the other warehouses
    // too.
    for (int id : *ids) {
        const Json *w = sandboxAt(world.warehouses, id);
        if (!w)
            return SandboxReply::refusal(QStringLiteral("仓库不存在"));
        if (id == defaultId || w->value("sys", false))
            return SandboxReply::refusal(QStringLiteral("系统默认仓库不能删除"));
        if (holdsStock(world, id))
            return SandboxReply::refusal(QStringLiteral("仓库【%1】还有库存，不能删除").arg(textOf(*w, "name")));
    }
    sandboxEraseIf(world.warehouses, [&ids](const Json &w) { return ids->contains(intOf(w, "id")); });
    return SandboxReply::ok();
}

// All warehouses, or those whose name or phone holds "q", one page of them when
// "page" is given (20 a page unless "page_size" says).
nlohmann::ordered_json listed(const nlohmann::ordered_json &all, const SandboxRequest &r) {
    const QString q = r.queryValue(QStringLiteral("q")).trimmed();
    // Pointers spare copying the records a page leaves out; they hold as long as the array is not
    // changed.
    std::vector<const Json *> found;
    for (const auto &w : all)
        if (q.isEmpty() || textOf(w, "name").contains(q, Qt::CaseInsensitive) || textOf(w, "tel").contains(q))
            found.push_back(&w);
    if (!r.hasQuery(QStringLiteral("page"))) {
        Json out = Json::array();
        for (const Json *w : found)
            out.push_back(*w);
        return out;
    }
    // A page number that is unreadable or below 1 counts as 1. A page_size of 500 is cut to 200,
    // and 0 or an unreadable one falls back to 20.
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int asked = r.queryValue(QStringLiteral("page_size")).toInt();
    return sandboxPage(found, page, asked > 0 ? std::min(asked, 200) : 20, [](const Json &w) { return w; });
}

} // namespace
} // namespace warehouse_route

void register_warehouse(SandboxServer &server) {
    // The handlers keep this pointer, so the world has to live as long as the routes.
    SandboxWorld *world = &SandboxWorld::of(server);
    const QString list = QStringLiteral("base/warehouse/list");
    server.route(QStringLiteral("GET"), list, [world](const SandboxRequest &r) {
        const auto &all = world->warehouses;
        if (!r.hasQuery(QStringLiteral("id")))
            return SandboxReply::ok(warehouse_route::listed(all, r));
        // toInt returns 0 on failure, so the flag is needed to tell text from a real 0.
        bool digits = false;
        const int id = r.queryValue(QStringLiteral("id")).toInt(&digits);
        if (!digits)
            return SandboxReply::refusal(QStringLiteral("仓库编号无效"));
        nlohmann::ordered_json one = nlohmann::ordered_json::array();
        // An unknown id is not refused: the answer is an empty array.
        if (auto found = sandboxFind(all, "id", id); !found.is_null())
            one.push_back(std::move(found));
        return SandboxReply::ok(one);
    });
    server.route(QStringLiteral("POST"), list, [world](const SandboxRequest &r) { return warehouse_route::save(*world, r); });
    server.route(QStringLiteral("DELETE"), list,
                 [world](const SandboxRequest &r) { return warehouse_route::remove(*world, r); });
}
