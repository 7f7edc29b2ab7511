/*
 * Lists, saves and deletes shops directly in the world's shop list, which the three handlers reach
 * through one shared pointer. save() and remove() finish their checks before they write, so a
 * refused request changes nothing. Both also go through world.owners, whose records refer to a
 * shop by its id.
 */
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <algorithm>

// The firm's shops:
//   GET    base/shop/list  → every shop
//   POST   base/shop/list  {id (null: new), name} → [the saved shop]
//   DELETE base/shop/list  {id} → refused for the system's shop and one that staff belong to
namespace shop_route {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::textOf;

SandboxReply save(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object() || textOf(body, "name").isEmpty())
        return SandboxReply::refusal(QStringLiteral("店铺名称不能为空"));
    // A missing id counts as new, just like null. contains() must come first, since body is const
    // and operator[] may not be used there on a missing key.
    const bool isNew = !body.contains("id") || body["id"].is_null();
    Json *stored = isNew ? nullptr : sandboxAt(world.shops, intOf(body, "id"));
    if (!isNew && !stored)
        return SandboxReply::refusal(QStringLiteral("店铺不存在"));
    // Editing starts from a copy of the stored shop, so fields other than the name are kept.
    Json record = stored ? *stored : Json::object();
    if (!stored) {
        // The new id is one above the highest: 1, 2 and 5 give 6, and an empty list gives 1. Once
        // the highest shop is deleted, its id is given out again.
        int top = 0;
        for (const auto &s : world.shops)
            top = std::max(top, intOf(s, "id"));
        record["firm_id"] = world.shops.empty() ? 10001 : intOf(world.shops[0], "firm_id");
        record["id"] = top + 1;
        record["sys"] = false;
    }
    record["name"] = body["name"];
    if (stored) {
        *stored = record;
        // The staff records name their shop.
        for (auto &o : world.owners)
            if (intOf(o, "shop_id") == intOf(record, "id"))
                o["shop_name"] = record["name"];
    } else {
        world.shops.push_back(record);
    }
    return SandboxReply::ok(Json::array({record}));
}

SandboxReply remove(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    const int id = body.is_object() ? intOf(body, "id") : 0;
    const Json *shop = sandboxAt(world.shops, id);
    if (!shop)
        return SandboxReply::refusal(QStringLiteral("店铺不存在"));
    if (shop->value("sys", false))
        return SandboxReply::refusal(QStringLiteral("系统店铺不能删除"));
    // The two-argument arg() fills both places in one pass, so a "%2" inside a shop name stays as
    // it is.
    for (const auto &o : world.owners)
        if (intOf(o, "shop_id") == id)
            return SandboxReply::refusal(QStringLiteral("店铺【%1】还有员工【%2】，不能删除").arg(textOf(*shop, "name"), textOf(o, "name")));
    // The erase comes last because shop points into world.shops and may not be used afterwards.
    sandboxEraseIf(world.shops, [id](const Json &s) { return intOf(s, "id") == id; });
    return SandboxReply::ok();
}

} // namespace
} // namespace shop_route

void register_shop(SandboxServer &server) {
    SandboxWorld *world = &SandboxWorld::of(server);
    const QString list = QStringLiteral("base/shop/list");
    server.route(QStringLiteral("GET"), list, [world](const SandboxRequest &) { return SandboxReply::ok(world->shops); });
    server.route(QStringLiteral("POST"), list, [world](const SandboxRequest &r) { return shop_route::save(*world, r); });
    server.route(QStringLiteral("DELETE"), list, [world](const SandboxRequest &r) { return shop_route::remove(*world, r); });
}
