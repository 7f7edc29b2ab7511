/*
 * Serves the attribute types and values from two JSON arrays in SandboxGoods, which the handlers
 * share through one captured pointer. A value points to its type by type_id, while goods carry
 * their own attribute groups with the values' ids and names. Renaming a value or deleting a type
 * therefore has to go through the goods as well. Each changing handler finishes its checks before
 * its first write, so a refused request leaves the store as it was. The listing handlers build new
 * arrays, which the two paged routes then pass through page().
 */
#include "sandbox_values.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

// Auxiliary attribute types and their values, kept in the catalogue (SandboxGoods):
//   GET    base/attr/type     page, page_size (none: all), type_id
//   POST   base/attr/type     {"type_id" (null: a new type), "type_name", "multi"} → {"id"}
//   DELETE base/attr/type     {"id", "force"}: refused with -2 while goods use its values, unless forced
//   GET    base/attr/list     page, page_size, type_id, id_list
//   POST   base/attr/list     {"id": null, "name", "type_id"} → {"id"} of the new value
//   PUT    base/attr/list     {"id", "name", "type_id"} → {"id"}
//   DELETE base/attr/list     {"id"}: refused while goods use the value
//   GET    base/attr/package  every type with all its values
//   POST   base/attr/top      {"id", "type_id"}: the value first among its type's
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::trimmedOf;
using sandbox_json::wholeOf;

// Counted in UTF-16 units after trimming: 20 pass and 21 are refused.
constexpr int kMaxName = 20;
// Sent with both "in use" refusals, so that a client can tell them from the other refusals.
constexpr int kUsedCode = -2;

// The values of a type in their order.
std::vector<Json *> valuesOf(SandboxGoods &store, int typeId) {
    // The pointers lead into the store's own array, so callers can write through them, but they
    // must not be kept across an insertion or removal there.
    std::vector<Json *> out;
    for (auto &v : store.attrValues())
        if (v.value("type_id", 0) == typeId)
            out.push_back(&v);
    // The stable sort keeps store order among equal numbers, and a missing sort_id counts as 0.
    // Values numbered 1, 0, 0 come out as second, third, first.
    std::stable_sort(out.begin(), out.end(),
                     [](const Json *a, const Json *b) { return a->value("sort_id", 0) < b->value("sort_id", 0); });
    return out;
}

// Works on a copy and fills attr_names from the current values, for example "S,M,L". The stored
// attr_names is overwritten in the answer, so adding or renaming a value need not update it.
Json typeRecord(SandboxGoods &store, const Json &type) {
    QStringList names;
    for (const Json *v : valuesOf(store, type.value("id", 0)))
        names.append(trimmedOf(*v, "name"));
    Json out = type;
    out["attr_names"] = names.join(QLatin1Char(',')).toStdString();
    return out;
}

// Returns a pointer into the store, or null when no type has the id. It holds only until the array
// of types next grows or shrinks.
Json *typeOf(SandboxGoods &store, int id) {
    for (auto &t : store.attrTypes())
        if (t.value("id", 0) == id)
            return &t;
    return nullptr;
}

// The search needs no type, because newValueId() numbers values across all types together. The
// pointer is subject to the same limit as the one from typeOf().
Json *valueOf(SandboxGoods &store, int id) {
    for (auto &v : store.attrValues())
        if (v.value("id", 0) == id)
            return &v;
    return nullptr;
}

// Do goods hold any of these values?
bool used(const SandboxGoods &store, const QSet<int> &values) {
    // Goods without attr and groups without attr_list count as empty. An empty set of values finds
    // nothing, so a type that has no values can be deleted without force.
    for (const auto &g : store.all())
        for (const auto &group : g.value("attr", Json::array()))
            for (const auto &v : group.value("attr_list", Json::array()))
                if (values.contains(v.value("id", 0)))
                    return true;
    return false;
}

// One more than the highest id in use: 3 and 7 give 8, and an empty store gives 1. Once the value
// with the highest id is deleted, its number is given out again. The cast is there only to reach
// attrValues(), which is just read here.
int newValueId(const SandboxGoods &store) {
    int last = 0;
    for (const auto &v : const_cast<SandboxGoods &>(store).attrValues())
        last = std::max(last, v.value("id", 0));
    return last + 1;
}

// Without a page parameter the whole list is returned. Pages count from 1: page 2 of size 10
// covers indexes 10 to 19, and with 13 entries it returns the last three. A page or size that is
// missing, not a number or below 1 gives an empty list.
Json page(const Json &all, const SandboxRequest &r) {
    if (!r.hasQuery(QStringLiteral("page")))
        return all;
    const int page = r.queryValue(QStringLiteral("page")).toInt();
    const int size = r.queryValue(QStringLiteral("page_size")).toInt();
    Json out = Json::array();
    // The multiplication is done in qsizetype, so a large page times a large size does not
    // overflow int.
    for (qsizetype i = qsizetype(page - 1) * size; page > 0 && size > 0 && i < qsizetype(all.size()) && i < qsizetype(page) * size; ++i)
        out.push_back(all[i]);
    return out;
}

// Serves both POST and PUT. The adding flag decides whether the body's id is looked up or ignored,
// and the name and type checks are common to both.
SandboxReply saveValue(SandboxGoods &store, const SandboxRequest &r, bool adding) {
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("请求参数格式不正确"));
    const QString name = trimmedOf(body, "name");
    if (name.isEmpty() || name.size() > kMaxName)
        return SandboxReply::refusal(QStringLiteral("属性名称不能为空，且不超过%1个字").arg(kMaxName));
    const auto typeId = wholeOf(body, "type_id");
    if (!typeId || !typeOf(store, *typeId))
        return SandboxReply::refusal(QStringLiteral("属性类型不存在"));
    Json *target = nullptr;
    if (!adding) {
        const auto id = wholeOf(body, "id");
        target = id ? valueOf(store, *id) : nullptr;
        if (!target)
            return SandboxReply::refusal(QStringLiteral("属性不存在"));
    }
    // Names must differ only within one type, so two types may each have a value of the same name.
    // The value being renamed is skipped, which lets it be saved again under its present name.
    for (const Json *v : valuesOf(store, *typeId))
        if (v != target && trimmedOf(*v, "name") == name)
            return SandboxReply::refusal(QStringLiteral("属性【%1】已存在").arg(name));
    if (target) {
        (*target)["name"] = name.toStdString();
        // Goods show the value's new name.
        for (const auto &g : store.all()) {
            // all() is walked read-only, so the record to change is fetched again by its id. Goods
            // whose attr is missing or not an array have nothing to rename.
            Json *goods = store.find(g.value("id", 0));
            if (!goods->contains("attr") || !(*goods)["attr"].is_array())
                continue;
            for (auto &group : (*goods)["attr"])
                for (auto &v : group["attr_list"])
                    if (v.value("id", 0) == target->value("id", 0))
                        v["name"] = name.toStdString();
        }
        return SandboxReply::ok(Json{{"id", (*target)["id"]}});
    }
    const int id = newValueId(store);
    // The values are counted before the new one is inserted, so with three values numbered 0, 1
    // and 2 it gets sort_id 3 and comes last.
    store.attrValues().push_back({{"id", id},
                                  {"name", name.toStdString()},
                                  {"sort_id", int(valuesOf(store, *typeId).size())},
                                  {"sys", false},
                                  {"type_id", *typeId},
                                  {"std", false}});
    return SandboxReply::ok(Json{{"id", id}});
}

} // namespace

void register_attr(SandboxServer &server) {
    // The handlers keep this plain pointer, so the store has to live as long as the routes can be
    // called.
    SandboxGoods *store = &SandboxGoods::of(server);
    const QString types = QStringLiteral("base/attr/type"), values = QStringLiteral("base/attr/list");

    server.route(QStringLiteral("GET"), types, [store](const SandboxRequest &r) {
        // An absent type_id means no filter. One that is present but not a number becomes 0 and
        // still filters, rather than listing everything.
        const auto typeId = r.hasQuery(QStringLiteral("type_id"))
                              ? std::optional<int>(r.queryValue(QStringLiteral("type_id")).toInt())
                              : std::nullopt;
        Json all = Json::array();
        for (const auto &t : store->attrTypes())
            if (!typeId || t.value("id", 0) == *typeId)
                all.push_back(typeRecord(*store, t));
        return SandboxReply::ok(page(all, r));
    });
    server.route(QStringLiteral("POST"), types, [store](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        // The object test has to come first, because value() throws on JSON that is not an object.
        // A multi that is missing, or sent as 0 or 1, is refused.
        if (!body.is_object() || !body.value("multi", Json()).is_boolean())
            return SandboxReply::refusal(QStringLiteral("请求参数格式不正确"));
        const QString name = trimmedOf(body, "type_name");
        if (name.isEmpty() || name.size() > kMaxName)
            return SandboxReply::refusal(QStringLiteral("属性类型名称不能为空，且不超过%1个字").arg(kMaxName));
        // A missing type_id is treated like null and creates a type. An integer must match an
        // existing type, and anything else is answered as an unknown type.
        const Json id = body.value("type_id", Json());
        Json *target = nullptr;
        if (!id.is_null()) {
            target = id.is_number_integer() ? typeOf(*store, id.get<int>()) : nullptr;
            if (!target)
                return SandboxReply::refusal(QStringLiteral("属性类型不存在"));
        }
        // Comparing addresses works because target points into the same array this loop walks. For
        // a new type target is null, so no entry is skipped.
        for (const auto &t : store->attrTypes())
            if (&t != target && trimmedOf(t, "name") == name)
                return SandboxReply::refusal(QStringLiteral("属性类型【%1】已存在").arg(name));
        if (!target) {
            int last = 0;
            for (const auto &t : store->attrTypes())
                last = std::max(last, t.value("id", 0));
            // The record starts with a blank name, as name and multi are written below for new and
            // existing types alike. The pointer is taken after the insertion, which may move the
            // array's elements.
            store->attrTypes().push_back(
                {{"attr_names", ""}, {"class_id", 1}, {"id", last + 1}, {"name", ""}, {"valid", true}, {"std_id", 0}, {"multi", false}});
            target = &store->attrTypes().back();
        }
        (*target)["name"] = name.toStdString();
        (*target)["multi"] = body["multi"];
        return SandboxReply::ok(Json{{"id", (*target)["id"]}});
    });
    server.route(QStringLiteral("DELETE"), types, [store](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        const auto id = body.is_object() ? wholeOf(body, "id") : std::nullopt;
        if (!id || !typeOf(*store, *id))
            return SandboxReply::refusal(QStringLiteral("属性类型不存在"));
        QSet<int> ids;
        for (const Json *v : valuesOf(*store, *id))
            ids.insert(v->value("id", 0));
        // Only the JSON value true forces the deletion; 1, "true" or a missing key does not.
        const bool force = body.value("force", Json()) == Json(true);
        if (!force && used(*store, ids))
            return SandboxReply::refusal(QStringLiteral("有货品正在使用此属性"), kUsedCode);
        // Groups are matched by the type's id rather than by their values, so this also removes a
        // group whose attr_list is empty, which used() does not notice.
        for (const auto &g : store->all()) {
            Json *goods = store->find(g.value("id", 0));
            if (goods->contains("attr") && (*goods)["attr"].is_array())
                std::erase_if((*goods)["attr"].get_ref<Json::array_t &>(),
                              [&](const Json &group) { return group.value("type_id", 0) == *id; });
        }
        // The values go along with their type; left behind, they would no longer appear in the
        // listings, which go type by type, yet newValueId() would still count them.
        sandboxEraseIf(store->attrValues(), [&](const Json &v) { return v.value("type_id", 0) == *id; });
        sandboxEraseIf(store->attrTypes(), [&](const Json &t) { return t.value("id", 0) == *id; });
        return SandboxReply::ok();
    });

    server.route(QStringLiteral("GET"), values, [store](const SandboxRequest &r) {
        const auto typeId = r.hasQuery(QStringLiteral("type_id"))
                              ? std::optional<int>(r.queryValue(QStringLiteral("type_id")).toInt())
                              : std::nullopt;
        // No id_list means no filter, whereas one that is present but empty makes an empty set and
        // so an empty answer. For "3,,5" the empty piece is skipped, leaving 3 and 5.
        std::optional<QSet<int>> ids;
        if (r.hasQuery(QStringLiteral("id_list"))) {
            ids = QSet<int>();
            for (const QString &piece : r.queryValue(QStringLiteral("id_list")).split(QLatin1Char(','), Qt::SkipEmptyParts))
                ids->insert(piece.toInt());
        }
        // The answer follows the order of the types and then the order within each type, not the
        // order of id_list.
        Json all = Json::array();
        for (const auto &t : store->attrTypes())
            if (!typeId || t.value("id", 0) == *typeId)
                for (const Json *v : valuesOf(*store, t.value("id", 0)))
                    if (!ids || ids->contains(v->value("id", 0)))
                        all.push_back(*v);
        return SandboxReply::ok(page(all, r));
    });
    server.route(QStringLiteral("POST"), values, [store](const SandboxRequest &r) { return saveValue(*store, r, true); });
    server.route(QStringLiteral("PUT"), values, [store](const SandboxRequest &r) { return saveValue(*store, r, false); });
    server.route(QStringLiteral("DELETE"), values, [store](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        const auto id = body.is_object() ? wholeOf(body, "id") : std::nullopt;
        if (!id || !valueOf(*store, *id))
            return SandboxReply::refusal(QStringLiteral("属性不存在"));
        // There is no force for a single value: while goods use it, it cannot be deleted here.
        if (used(*store, {*id}))
            return SandboxReply::refusal(QStringLiteral("有货品正在使用此属性"), kUsedCode);
        sandboxEraseIf(store->attrValues(), [&](const Json &v) { return v.value("id", 0) == *id; });
        return SandboxReply::ok();
    });
    server.route(QStringLiteral("GET"), QStringLiteral("base/attr/package"), [store](const SandboxRequest &) {
        Json out = Json::array();
        for (const auto &t : store->attrTypes()) {
            Json list = Json::array();
            // Only id and name are passed on, in the type's order. A type without values still
            // appears, with an empty list.
            for (const Json *v : valuesOf(*store, t.value("id", 0)))
                list.push_back({{"id", (*v)["id"]}, {"name", (*v)["name"]}});
            out.push_back({{"attr_list", std::move(list)}, {"type_id", t["id"]}, {"type_name", t["name"]}});
        }
        return SandboxReply::ok(out);
    });
    server.route(QStringLiteral("POST"), QStringLiteral("base/attr/top"), [store](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        const auto id = body.is_object() ? wholeOf(body, "id") : std::nullopt;
        const auto typeId = body.is_object() ? wholeOf(body, "type_id") : std::nullopt;
        Json *value = id ? valueOf(*store, *id) : nullptr;
        // The null test guards the lookup after it. The type sent must be the value's own, since
        // the renumbering below runs over that type's values.
        if (!value || !typeId || value->value("type_id", 0) != *typeId)
            return SandboxReply::refusal(QStringLiteral("属性不存在"));
        // The chosen value gets 0 and the others count up from 1 in their present order: with A,
        // B, C and C chosen, C becomes 0, A 1 and B 2. The list was sorted before the loop began,
        // so writing the new numbers does not disturb the walk.
        int n = 1;
        for (Json *v : valuesOf(*store, *typeId))
            (*v)["sort_id"] = v == value ? 0 : n++;
        return SandboxReply::ok();
    });
}
