/*
 * Answers requests over groups of named items that live in one shared SandboxGoods store, which
 * each handler reaches through a pointer captured when register_sku runs. A write finds its group
 * by kind and id and checks the request before it changes that group. Creating and replacing a
 * group both go through saveGroup, which hands the sent items to itemsOf for checking and
 * numbering. The list reads build new JSON with groupRecord, so what they answer is a copy of the
 * stored groups.
 */
#include "sandbox_data.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_values.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <variant>

// The firm's colour (type_id 2) and size (1) groups and the trade's standard
// library, kept in the world (SandboxGoods::skuGroups / stdSkuGroups):
//   GET    base/sku/list       page, page_size, type_id, group_id → the groups with "sku_str"
//   POST   base/sku/list       {"type_id", "type_name", "group_id": 0, "group_name", "sku_list": [{"id": null, "name"}]}
//   PUT    base/sku/list       the same with the group's id: its name and whole item list replaced
//   DELETE base/sku/list       {"type_id", "group_id"}
//   POST   base/sku            {"type_id", "group_id", "id": null, "name"} → {"id"} of the new item
//   POST   base/sku/top        {"id", "type_id", "group_id"}: the item first in its group
//   GET    base/std/sku_group  type_id, trade_id → the standard groups of that kind (items with "std_id" only)
namespace sandbox_sku {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::textOf;

// Compared with QString::size(), which counts UTF-16 units, so a character outside the basic plane
// uses two of the twenty.
constexpr int kMaxItemName = 20;

// A group as the list answers it: without its kind, with its names joined.
Json groupRecord(const Json &g) {
    // Items named S, M and L give the text "S,M,L", and a group without items gives an empty text.
    QStringList names;
    Json items = Json::array();
    for (const auto &i : g.value("sku_list", Json::array())) {
        names.append(textOf(i, "name"));
        items.push_back(i);
    }
    return {{"group_id", g.value("group_id", 0)},
            {"group_name", g.value("group_name", std::string())},
            {"sku_list", std::move(items)},
            {"sku_str", names.join(QLatin1Char(',')).toStdString()}};
}

// Both kind and id must match, so a right id sent with the wrong kind finds nothing. The pointer
// leads into the store itself: callers change the group through it and must not hold it across
// adding or erasing groups.
Json *groupOf(SandboxGoods &store, int typeId, int groupId) {
    for (auto &g : store.skuGroups())
        if (intOf(g, "type_id") == typeId && intOf(g, "group_id") == groupId)
            return &g;
    return nullptr;
}

// A missing or non-numeric query value becomes 0 through toInt() and so fails here too.
bool knownKind(int typeId) { return typeId == 1 || typeId == 2; }

// The item list a save sends, with ids for the new items; or the refusal's message.
std::variant<Json, QString> itemsOf(SandboxGoods &store, const Json &sent, const Json &before) {
    // A body without "sku_list" arrives here as null and is refused, while an empty array passes
    // and leaves the group without items.
    if (!sent.is_array())
        return QStringLiteral("明细格式不正确");
    Json out = Json::array();
    QSet<QString> names;
    // Read once and counted on locally, because the new items are not in the store until the
    // caller saves them. Starting from 41, two new items get 41 and 42.
    int nextId = store.newSkuItemId();
    for (const auto &item : sent) {
        // The object test has to come first, since value() throws on anything that is not an
        // object.
        if (!item.is_object() || !item.value("name", Json()).is_string())
            return QStringLiteral("明细格式不正确");
        // Trimmed before the checks, so "M" and " M " count as duplicates and a name of blanks
        // counts as empty. The comparison is case-sensitive.
        const QString name = textOf(item, "name").trimmed();
        if (name.isEmpty())
            return QStringLiteral("明细名称不能为空");
        if (names.contains(name))
            return QStringLiteral("明细【%1】重复").arg(name);
        names.insert(name);
        const Json id = item.value("id", Json());
        // An item already in the group is carried over whole and just its name is replaced, so
        // further fields it holds survive the save.
        Json kept = id.is_number_integer() ? sandboxFind(before, "id", id.get<int>()) : Json();
        // A null id, or one this group does not hold, makes a new item with a fresh number; the
        // sent id is dropped.
        if (kept.is_null())
            kept = Json{{"id", nextId++}};
        kept["name"] = name.toStdString();
        out.push_back(std::move(kept));
    }
    return out;
}

SandboxReply saveGroup(SandboxGoods &store, const SandboxRequest &r, bool adding) {
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("请求参数格式不正确"));
    const int typeId = intOf(body, "type_id");
    if (!knownKind(typeId))
        return SandboxReply::refusal(QStringLiteral("属性类型不存在"));
    // Stays null when adding, and the later steps use that to tell a new group from an existing
    // one.
    Json *group = nullptr;
    if (!adding) {
        group = groupOf(store, typeId, intOf(body, "group_id"));
        if (!group)
            return SandboxReply::refusal(QStringLiteral("分组不存在"));
    }
    // Runs before a new group is appended, so a refused item list does not leave an empty group
    // behind.
    auto items = itemsOf(store, body.value("sku_list", Json()), group ? (*group)["sku_list"] : Json::array());
    if (auto *refused = std::get_if<QString>(&items))
        return SandboxReply::refusal(*refused);
    // The highest id is sought over both kinds, so a new group does not share its number with one
    // of the other kind. With ids 3 and 7 stored the next is 8; the first group of an empty store
    // gets 1.
    if (!group) {
        int last = 0;
        for (const auto &g : store.skuGroups())
            last = std::max(last, intOf(g, "group_id"));
        store.skuGroups().push_back({{"type_id", typeId}, {"group_id", last + 1}, {"group_name", ""}, {"sku_list", Json::array()}});
        // Taken after the append, as growing the container may move the groups.
        group = &store.skuGroups().back();
    }
    (*group)["group_name"] = textOf(body, "group_name").toStdString();
    (*group)["sku_list"] = std::get<Json>(std::move(items));
    return SandboxReply::ok(Json{{"id", (*group)["group_id"]}});
}

} // namespace
} // namespace sandbox_sku

void register_sku(SandboxServer &server) {
    namespace ss = sandbox_sku;
    using Json = ss::Json;
    // The handlers copy this pointer, so the store has to outlive the server's routes.
    SandboxGoods *store = &SandboxGoods::of(server);
    const QString list = QStringLiteral("base/sku/list");

    server.route(QStringLiteral("GET"), list, [store](const SandboxRequest &r) {
        const int page = r.queryValue(QStringLiteral("page")).toInt();
        const int size = r.queryValue(QStringLiteral("page_size")).toInt();
        const int typeId = r.queryValue(QStringLiteral("type_id")).toInt();
        if (page < 1 || size < 1 || !ss::knownKind(typeId))
            return SandboxReply::refusal(QStringLiteral("分页参数不正确"));
        // The presence of group_id switches the filter on, not its value: an empty one is read as
        // 0 and looks for group 0.
        const bool one = r.hasQuery(QStringLiteral("group_id"));
        const int groupId = r.queryValue(QStringLiteral("group_id")).toInt();
        Json all = Json::array();
        for (const auto &g : store->skuGroups())
            if (ss::intOf(g, "type_id") == typeId && (!one || ss::intOf(g, "group_id") == groupId))
                all.push_back(ss::groupRecord(g));
        Json out = Json::array();
        // Page 2 with size 20 covers indexes 20 to 39, and a page past the end answers an empty
        // array. Widening before the multiplication keeps large page numbers from overflowing int.
        for (qsizetype i = qsizetype(page - 1) * size; i < qsizetype(all.size()) && i < qsizetype(page) * size; ++i)
            out.push_back(all[size_t(i)]);
        return SandboxReply::ok(out);
    });
    server.route(QStringLiteral("POST"), list, [store](const SandboxRequest &r) { return ss::saveGroup(*store, r, true); });
    server.route(QStringLiteral("PUT"), list, [store](const SandboxRequest &r) { return ss::saveGroup(*store, r, false); });
    server.route(QStringLiteral("DELETE"), list, [store](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        // A body that is not an object falls back to kind 0, which saveGroup does not store.
        const int typeId = body.is_object() ? ss::intOf(body, "type_id") : 0;
        const int groupId = body.is_object() ? ss::intOf(body, "group_id") : 0;
        // Looked up first so that deleting an unknown group is refused instead of passing as a
        // success.
        if (!ss::groupOf(*store, typeId, groupId))
            return SandboxReply::refusal(QStringLiteral("分组不存在"));
        sandboxEraseIf(store->skuGroups(), [&](const Json &g) {
            return ss::intOf(g, "type_id") == typeId && ss::intOf(g, "group_id") == groupId;
        });
        return SandboxReply::ok();
    });
    server.route(QStringLiteral("POST"), QStringLiteral("base/sku"), [store](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        if (!body.is_object())
            return SandboxReply::refusal(QStringLiteral("请求参数格式不正确"));
        Json *group = ss::groupOf(*store, ss::intOf(body, "type_id"), ss::intOf(body, "group_id"));
        if (!group)
            return SandboxReply::refusal(QStringLiteral("分组不存在"));
        // The length limit applies to the trimmed name, and the trimmed form is also what gets
        // compared and stored.
        const QString name = ss::textOf(body, "name").trimmed();
        if (name.isEmpty() || name.size() > ss::kMaxItemName)
            return SandboxReply::refusal(QStringLiteral("名称不能为空，且不超过%1个字").arg(ss::kMaxItemName));
        for (const auto &i : (*group)["sku_list"])
            if (ss::textOf(i, "name") == name)
                return SandboxReply::refusal(QStringLiteral("【%1】已存在").arg(name));
        const int id = store->newSkuItemId();
        (*group)["sku_list"].push_back({{"id", id}, {"name", name.toStdString()}});
        return SandboxReply::ok(Json{{"id", id}});
    });
    server.route(QStringLiteral("POST"), QStringLiteral("base/sku/top"), [store](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        // A malformed body leaves the group null and so gets the same refusal as an unknown group.
        Json *group = body.is_object() ? ss::groupOf(*store, ss::intOf(body, "type_id"), ss::intOf(body, "group_id")) : nullptr;
        const int id = body.is_object() ? ss::intOf(body, "id") : 0;
        if (!group)
            return SandboxReply::refusal(QStringLiteral("分组不存在"));
        Json &items = (*group)["sku_list"];
        const auto it = std::find_if(items.begin(), items.end(), [id](const Json &i) { return ss::intOf(i, "id") == id; });
        if (it == items.end())
            return SandboxReply::refusal(QStringLiteral("明细不存在"));
        // Copied out before the erase, which destroys the element and invalidates the iterator.
        // Moving c to the top of a, b, c gives c, a, b; the others keep their order.
        Json item = *it;
        items.erase(it);
        items.insert(items.begin(), std::move(item));
        return SandboxReply::ok();
    });
    server.route(QStringLiteral("GET"), QStringLiteral("base/std/sku_group"), [store](const SandboxRequest &r) {
        if (r.queryValue(QStringLiteral("type_id")).isEmpty() || r.queryValue(QStringLiteral("trade_id")).isEmpty())
            return SandboxReply::refusal(QStringLiteral("缺少属性类型"));
        // Unlike the firm's own list, an unknown kind is not refused here but answers an empty
        // array.
        const int typeId = r.queryValue(QStringLiteral("type_id")).toInt();
        Json out = Json::array();
        for (const auto &g : store->stdSkuGroups())
            if (ss::intOf(g, "type_id") == typeId)
                out.push_back(ss::groupRecord(g));
        return SandboxReply::ok(out);
    });
}
