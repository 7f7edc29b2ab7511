/*
 * Keeps goods records and answers lookups over them. A create or update body goes through
 * recordOf, which checks every part and builds the whole catalogue record over the stored one, or
 * returns a refusal; the route puts the record into the shared store only when it was accepted.
 * The reply to a write is the goods' list row, read back from the store. Reading goes the other
 * way: infoOf flattens the stored record into the shape the client edits. The same search that
 * keeps codes and barcodes unique on writing also serves the barcode lookup and the duplicate
 * check.
 */
#include "sandbox_stock.h"
#include "clock/clock.h"
#include "sandbox_goods_row.h"
#include "sandbox_data.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_values.h"

#include <QDateTime>
#include <QSet>
#include <optional>
#include <variant>

// One goods record of the catalogue (SandboxGoods), read and written whole:
//   GET  base/goods/info  id → data: [the goods record] ([] for an unknown id)
//   POST base/goods/info  the record without id → {"id": new id}; the quick creations send only
//                         "name", "code", "unit_id", "class_id", "class_par_id" (and "price",
//                         "barcode", "photo", "price_list")
//   PUT  base/goods/info  the record with its "id" → {"id"}
//   GET  base/goods/barcode  barcode, open_sn, open_batch → {"id"} (null data: no goods)
//   GET  base/goods/code_name  code, name → {"id"} of the goods with exactly that code and name
//                              (an empty one is not compared); null data: none
//   GET  base/goods/duplicate_check  id, name, code, barcode → {"type", "name"} of another goods
//                                    sharing one of them; {} when none does
// Codes and barcodes are unique within the firm, as on the real service; names
// may repeat (the client asks).
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::trimmedOf;
using sandbox_json::wholeOf;

// Bounds on a single request, checked in recordOf before the colours, sizes and attribute values
// are looked up. Photos may number exactly 20; the 21st is refused.
constexpr int kMaxPhotos = 20;
// Counted for colours and sizes separately, own and standard ones together and before duplicates
// fall out: 60 own and 41 standard colours make 101 and are refused.
constexpr int kMaxItems = 100;
constexpr int kMaxAttrValues = 500;

// The result points into the store's unit list and is null for an unknown id, which recordOf turns
// into a refusal.
const Json *unitOf(SandboxGoods &store, int id) {
    for (const auto &u : store.units())
        if (u.value("id", 0) == id)
            return &u;
    return nullptr;
}

// Price lists are JSON objects, so their level ids arrive as text. Comparing text with text means
// that "1" matches level 1 but "01" or "x" matches none, which lets infoOf turn the saved keys
// back into numbers.
bool knownLevel(const Json &levels, const std::string &id) {
    for (const auto &l : levels)
        if (std::to_string(l.value("id", 0)) == id)
            return true;
    return false;
}

// The goods other than `self` whose `key` reads `value`; null when none (or `value` is empty).
const Json *holding(const SandboxGoods &store, const char *key, const QString &value, int self) {
    // Goods without a code or barcode do not clash with each other, so an empty value must not be
    // searched for.
    if (value.isEmpty())
        return nullptr;
    // Both sides are compared trimmed and case counts: " A1" in the record equals "A1", while "a1"
    // does not. Skipping `self` lets a goods be saved again with its own code.
    for (const auto &g : store.all())
        if (g.value("id", 0) != self && trimmedOf(g, key) == value)
            return &g;
    return nullptr;
}

// For code A1 held by the goods 衬衫 the text reads 货号【A1】已被货品【衬衫】使用.
SandboxReply usedBy(const QString &what, const QString &value, const Json &goods) {
    return SandboxReply::refusal(what + QStringLiteral("【") + value + QStringLiteral("】已被货品【") + trimmedOf(goods, "name")
                                 + QStringLiteral("】使用"));
}

// A refusal for a price list that does not fit the unit; none when it does.
std::optional<SandboxReply> checkPrices(const Json &list, const QSet<int> &specs, const Json &firmLevels) {
    if (!list.is_object())
        return SandboxReply::refusal(QStringLiteral("价格列表格式不正确"));
    // The list maps spec id to level id to price: {"11": {"1": 9.5}} gives spec 11 the price 9.5
    // at level 1. The first entry that does not fit refuses the whole list.
    for (const auto &[spec, levels] : list.items()) {
        bool digits = false;
        const int specId = QString::fromStdString(spec).toInt(&digits);
        if (!digits || !specs.contains(specId))
            return SandboxReply::refusal(QStringLiteral("规格不属于货品的计量单位：") + QString::fromStdString(spec));
        if (!levels.is_object())
            return SandboxReply::refusal(QStringLiteral("价格列表格式不正确"));
        for (const auto &[level, price] : levels.items()) {
            if (!knownLevel(firmLevels, level))
                return SandboxReply::refusal(QStringLiteral("价格等级不存在：") + QString::fromStdString(level));
            // An empty string is a price field left blank: it passes here, while other text that
            // is no price is refused.
            if (!sandboxPrice(price) && !(price.is_string() && price.get<std::string>().empty()))
                return SandboxReply::refusal(QStringLiteral("价格格式不正确"));
        }
    }
    return std::nullopt;
}

// The chosen items of one kind (2 colours, 1 sizes): the goods' own ones it
// had, the firm's others by their names; a standard item becomes an own item
// of the firm (the one taken from it before, else a new one).
std::optional<Json> itemsOf(SandboxGoods &store, int typeId, const QList<int> &own, const QList<int> &standard,
                            const Json &before) {
    Json out = Json::array();
    // The first item with an id wins. With own colour 5 chosen and a standard colour that resolves
    // to own item 5 as well, the goods gets colour 5 once.
    const auto add = [&out](Json item) {
        for (const auto &o : out)
            if (o.value("id", 0) == item.value("id", 0))
                return;
        out.push_back(std::move(item));
    };
    for (int id : own) {
        // An item the goods already had is taken over whole, with its stored name and other
        // fields, even if the firm's item list no longer gives a name for it.
        Json item = sandboxFind(before, "id", id);
        if (item.is_null()) {
            const std::string name = store.itemName(typeId, id);
            // An empty name means the firm has no such item of this kind; the missing result makes
            // recordOf refuse the request.
            if (name.empty())
                return std::nullopt;
            item = Json{{"id", id}, {"name", name}};
        }
        add(std::move(item));
    }
    for (int stdId : standard) {
        Json item = store.ownItemOf(typeId, stdId);
        if (item.is_null())
            return std::nullopt;
        add(Json{{"id", item["id"]}, {"name", item["name"]}});
    }
    return out;
}

std::optional<int> limitOf(const Json &body, const char *key, bool &bad) {
    // An absent key and a null both mean no limit. `bad` is only ever set, not cleared, so one
    // flag can gather the outcome of several checks.
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number_integer())
        bad = true;
    return it->is_number_integer() ? std::optional<int>(it->get<int>()) : std::nullopt;
}

// The catalogue record the body describes, over `before` (the stored goods, or
// an empty object); or the refusal.
std::variant<Json, SandboxReply> recordOf(SandboxGoods &store, const Json &body, int id, Json before) {
    const QString name = trimmedOf(body, "name");
    if (name.isEmpty())
        return SandboxReply::refusal(QStringLiteral("货品名称不能为空"));
    const QString code = trimmedOf(body, "code");
    const QString barcode = trimmedOf(body, "barcode");
    // `id` is the record being written, already given out for a new goods, so an unchanged code or
    // barcode on an update does not clash with itself.
    if (const Json *g = holding(store, "code", code, id))
        return usedBy(QStringLiteral("货号"), code, *g);
    if (const Json *g = holding(store, "barcode", barcode, id))
        return usedBy(QStringLiteral("条码"), barcode, *g);
    const auto unitId = wholeOf(body, "unit_id");
    const Json *unit = unitId ? unitOf(store, *unitId) : nullptr;
    if (!unit)
        return SandboxReply::refusal(QStringLiteral("计量单位不存在"));
    const auto classId = wholeOf(body, "class_id");
    if (!classId || *classId < 1)
        return SandboxReply::refusal(QStringLiteral("请选择货品分类"));
    const auto price = body.find("price");
    if (price != body.end() && !price->is_null() && !price->is_number())
        return SandboxReply::refusal(QStringLiteral("价格格式不正确"));
    // A goods kept in its unit keeps its own specs (the hand-written goods
    // number theirs apart from the unit's); a new unit brings the unit's.
    const bool sameUnit = before.is_object() && before.value("unit_id", 0) == *unitId
                          && !before.value("specs", Json::array()).empty();
    // Prices may only name specs from this source. If the stored goods has unit 3 with spec 11 and
    // the body sends unit 3 again, "11" is accepted; with unit 4 only the specs of unit 4 are.
    const Json specSource = sameUnit ? before["specs"] : unit->value("spec_list", Json::array());
    QSet<int> specIds;
    for (const auto &s : specSource)
        specIds.insert(s.value("id", 0));
    // An absent or null price list counts as an empty one, which passes the check and leaves the
    // goods without level prices.
    const Json prices = body.contains("price_list") && !body["price_list"].is_null() ? body["price_list"] : Json::object();
    if (auto refused = checkPrices(prices, specIds, store.priceLevels()))
        return *refused;
    const auto colors = sandboxIdList(body, "color_list"), sizes = sandboxIdList(body, "size_list");
    const auto stdColors = sandboxIdList(body, "std_color_list"), stdSizes = sandboxIdList(body, "std_size_list");
    if (!colors || !sizes || !stdColors || !stdSizes)
        return SandboxReply::refusal(QStringLiteral("颜色尺码格式不正确"));
    if (colors->size() + stdColors->size() > kMaxItems || sizes->size() + stdSizes->size() > kMaxItems)
        return SandboxReply::refusal(QStringLiteral("颜色尺码太多"));
    // Only an absent key stands for no photos; an explicit null is not an array and is refused.
    const Json photos = body.value("photo_list", Json::array());
    if (!photos.is_array() || photos.size() > kMaxPhotos)
        return SandboxReply::refusal(QStringLiteral("详情图片格式不正确"));
    for (const auto &p : photos)
        if (!p.is_string())
            return SandboxReply::refusal(QStringLiteral("详情图片格式不正确"));
    const Json attrs = body.value("attr_list", Json::array());
    if (!attrs.is_array() || attrs.size() > kMaxAttrValues)
        return SandboxReply::refusal(QStringLiteral("辅助属性格式不正确"));
    // Collects the outcome of all number checks below, so that they share one refusal.
    bool bad = false;
    const auto upper = limitOf(body, "upper_limit", bad), lower = limitOf(body, "lower_limit", bad);
    for (const char *key : {"exp_days", "warn_days", "status"})
        if (body.contains(key) && !body[key].is_number_integer())
            bad = true;
    // Unlike the three fields above, a null is allowed here: `keep` then falls back to the stored
    // value. Fractions are allowed too.
    if (body.contains("moq") && !body["moq"].is_number() && !body["moq"].is_null())
        bad = true;
    if (bad)
        return SandboxReply::refusal(QStringLiteral("数字格式不正确"));

    // The chosen attribute values grouped by type, in the order sent.
    Json attrGroups = Json::array();
    for (const auto &a : attrs) {
        // An entry that is no object ends up as null, like an unknown id, and gets the same
        // refusal.
        const Json value = a.is_object() ? sandboxFind(Json(store.attrValues()), "id", a.value("id", Json())) : Json();
        if (value.is_null())
            return SandboxReply::refusal(QStringLiteral("辅助属性不存在"));
        const int typeId = value.value("type_id", 0);
        // Searched anew for every value, because adding a group can move the ones before it.
        // Values of the types 4, 7, 4 give two groups: type 4 with two values, then type 7 with
        // one.
        Json *group = nullptr;
        for (auto &g : attrGroups)
            if (g.value("type_id", 0) == typeId)
                group = &g;
        if (!group) {
            const Json type = sandboxFind(Json(store.attrTypes()), "id", typeId);
            attrGroups.push_back({{"type_id", typeId},
                                  {"type_name", type.is_null() ? std::string() : type.value("name", std::string())},
                                  {"attr_list", Json::array()}});
            // Taken only after the insertion, and used before the next one.
            group = &attrGroups.back();
        }
        (*group)["attr_list"].push_back({{"id", value["id"]}, {"name", value["name"]}});
    }

    // Must come from the same source as the specs, since its name is looked up among them by id.
    const int defaultSpecId = sameUnit ? before.value("default_spec_id", 0) : unit->value("default_spec_id", 0);
    Json specs = Json::array();
    std::string defaultSpecName;
    for (const auto &s : specSource) {
        const int specId = s.value("id", 0);
        // Starts empty instead of from the stored prices: a level that the request leaves out or
        // sends blank has no price afterwards, also on an update.
        Json levels = Json::object();
        if (const auto typed = prices.find(std::to_string(specId)); typed != prices.end())
            for (const auto &[level, value] : typed->items())
                if (const auto p = sandboxPrice(value))
                    levels[level] = *p;
        if (specId == defaultSpecId)
            defaultSpecName = s.value("name", std::string());
        specs.push_back({{"id", specId},
                         {"name", s.value("name", std::string())},
                         {"unit_rate", s.value("unit_rate", 1.0)},
                         {"prices", std::move(levels)}});
    }
    const bool quick = !body.contains("status"); // the quick creations send only the main keys
    // Starting from the stored record carries over the fields not written below, such as
    // "create_time" and "shelves_tp_names".
    Json g = before.is_object() ? before : Json::object();
    // Takes the request's value, else the stored one, else the fallback. It reads `g` itself, so
    // each key must be asked for before it is overwritten. Fields set without it, such as the
    // photo, the comment and the limits, come from the request alone.
    const auto keep = [&](const char *key, const Json &fallback) {
        return body.contains(key) && !body[key].is_null() ? body[key] : g.value(key, fallback);
    };
    g["id"] = id;
    g["code"] = code.toStdString();
    g["name"] = name.toStdString();
    g["barcode"] = barcode.toStdString();
    g["photo"] = trimmedOf(body, "photo").toStdString();
    g["class_id"] = *classId;
    g["class_par_id"] = wholeOf(body, "class_par_id").value_or(0);
    g["unit_id"] = *unitId;
    g["unit_name"] = unit->value("name", std::string());
    g["unit_type"] = unit->value("unit_type", 0);
    // An absent or null price becomes 0 and does not fall back to the stored one.
    g["def_price"] = price != body.end() && price->is_number() ? price->get<double>() : 0.0;
    g["default_spec_id"] = defaultSpecId;
    g["default_spec_name"] = defaultSpecName;
    g["specs"] = std::move(specs);
    // `g` still holds the goods' former colours here, so this has to run before they are replaced
    // below. It also comes after the other checks because a standard item may be added to the
    // firm's own items on the way, which a request refused earlier should not cause.
    const auto colorItems = itemsOf(store, 2, *colors, *stdColors, g.value("color", Json::array()));
    const auto sizeItems = itemsOf(store, 1, *sizes, *stdSizes, g.value("size", Json::array()));
    if (!colorItems || !sizeItems)
        return SandboxReply::refusal(QStringLiteral("颜色尺码不存在"));
    g["color"] = *colorItems;
    g["size"] = *sizeItems;
    g["batch_state"] = keep("batch_state", false);
    g["exp_state"] = keep("exp_state", false);
    g["sn_state"] = keep("sn_state", false);
    g["exp_days"] = keep("exp_days", 0);
    g["warn_days"] = keep("warn_days", 0);
    // A quick creation does not say whether the goods is on the shelves: a stored value stays, and
    // a new goods starts on them.
    g["on_shelves"] = quick ? Json(g.value("on_shelves", true)) : keep("shelves", false);
    g["comment"] = trimmedOf(body, "comment").toStdString();
    g["status"] = keep("status", 1);
    g["stock_warn"] = keep("stock_warn", false);
    // No limit is stored as null, so leaving the key out of an update removes the limit.
    g["upper_limit"] = upper ? Json(*upper) : Json();
    g["lower_limit"] = lower ? Json(*lower) : Json();
    g["moq"] = keep("moq", 0);
    g["photo_list"] = photos;
    g["video"] = trimmedOf(body, "video").toStdString();
    g["video_thumbnail"] = trimmedOf(body, "video_thumbnail").toStdString();
    g["attr"] = std::move(attrGroups);
    // Set once: on an update the time comes along with the stored record.
    if (!g.contains("create_time"))
        g["create_time"] = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    return g;
}

// The goods as base/goods/info gives it.
Json infoOf(const SandboxGoods &store, const Json &g) {
    // The prices nested in each spec become one flat list. Spec 11 with {"1": 9.5, "2": 8} gives
    // two entries, both with "spec_id" 11, for the price levels 1 and 2.
    Json specs = Json::array(), prices = Json::array();
    for (const auto &s : g.value("specs", Json::array())) {
        specs.push_back({{"id", s["id"]}, {"name", s["name"]}, {"unit_rate", s["unit_rate"]}});
        // Needs to be a named copy: items() only refers to its object, and a temporary would be
        // gone before the loop reads it.
        const Json levels = s.value("prices", Json::object());
        for (const auto &[level, price] : levels.items())
            prices.push_back({{"price", price}, {"price_level_id", std::stoi(level)}, {"spec_id", s["id"]}});
    }
    // Stored colours and sizes may carry more fields than the client is given; only id and name go
    // out.
    const auto strip = [](const Json &items) {
        Json out = Json::array();
        for (const auto &i : items)
            out.push_back({{"id", i.value("id", 0)}, {"name", i.value("name", std::string())}});
        return out;
    };
    // Name and parent come from the class list as it is now, not from the record. If the class is
    // not found, the name is empty and the parent id saved with the goods is used.
    QString className;
    int classParId = g.value("class_par_id", 0);
    for (const auto &c : store.classes())
        if (c.value("id", 0) == g.value("class_id", 0)) {
            className = trimmedOf(c, "name");
            classParId = c.value("par_id", 0);
        }
    // The JSON type keeps insertion order, so the order of these assignments is the order of the
    // fields in the reply.
    Json info;
    info["id"] = g["id"];
    info["code"] = g.value("code", std::string());
    info["name"] = g.value("name", std::string());
    info["barcode"] = g.value("barcode", std::string());
    info["class_id"] = g.value("class_id", 0);
    info["class_name"] = className.toStdString();
    info["class_par_id"] = classParId;
    info["unit_id"] = g.value("unit_id", 0);
    info["unit_name"] = g.value("unit_name", std::string());
    info["unit_type"] = g.value("unit_type", 0);
    info["unit_default_spec_id"] = g.value("default_spec_id", 0);
    // The keys differ from the record's: "specs" goes out as "spec", and "price" is the flat list
    // by level, while the single price is "def_price".
    info["spec"] = std::move(specs);
    info["price"] = std::move(prices);
    info["def_price"] = g.value("def_price", 0.0);
    info["attr"] = g.value("attr", Json::array());
    info["color"] = strip(g.value("color", Json::array()));
    info["color_count"] = g.value("color", Json::array()).size();
    info["size"] = strip(g.value("size", Json::array()));
    info["size_count"] = g.value("size", Json::array()).size();
    info["comment"] = g.value("comment", std::string());
    info["status"] = g.value("status", 1);
    for (const char *key : {"stock_warn", "batch_state", "exp_state", "sn_state", "on_shelves"})
        info[key] = g.value(key, false);
    // The fallback is a JSON null and not a number, because a stored null could not be read as an
    // int.
    for (const char *key : {"upper_limit", "lower_limit"})
        info[key] = g.value(key, Json());
    info["exp_days"] = g.value("exp_days", 0);
    info["warn_days"] = g.value("warn_days", 0);
    // Read as JSON to keep the number as it was saved; with a plain 0 as the fallback, 1.5 would
    // be cut to 1.
    info["moq"] = g.value("moq", Json(0));
    info["shelves_tp_names"] = g.value("shelves_tp_names", std::string());
    info["photo"] = g.value("photo", std::string());
    info["photo_list"] = g.value("photo_list", Json::array());
    info["video"] = g.value("video", std::string());
    info["video_thumbnail"] = g.value("video_thumbnail", std::string());
    info["create_time"] = g.value("create_time", std::string());
    (void)store;
    return info;
}

// The saved goods as the list shows it, so the opener can rewrite its row.
Json savedRow(SandboxServer &server, const SandboxGoods &store, int id) {
    const Json *g = store.find(id);
    // Without a record there is nothing to build a row from, so the reply holds only the id.
    if (!g)
        return Json{{"id", id}};
    const int whse = sandboxData(QStringLiteral("other/config_system.json")).at("data").value("default_whse_id", 0);
    return sandboxGoodsListRow(*g, store.classes(), SandboxStock::of(server), whse, true, store.priceLevels());
}

} // namespace

// The handlers keep a pointer to the store and a reference to the server, so both must live as
// long as the routes do.
void register_goods_info(SandboxServer &server) {
    SandboxGoods *store = &SandboxGoods::of(server);
    const QString info = QStringLiteral("base/goods/info");
    server.route(QStringLiteral("GET"), info, [store](const SandboxRequest &r) {
        Json list = Json::array();
        // A missing or malformed id reads as 0 and is looked up like any other; without a match
        // the reply is the empty list.
        if (const Json *g = store->find(r.queryValue(QStringLiteral("id")).toInt()))
            list.push_back(infoOf(*store, *g));
        return SandboxReply::ok(list);
    });
    server.route(QStringLiteral("POST"), info, [store, &server](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        // recordOf reads the body by key, which fails on JSON that is no object, so such a body
        // has to stop here.
        if (!body.is_object())
            return SandboxReply::refusal(QStringLiteral("请求参数格式不正确"));
        // Needed before the checks: recordOf writes the id into the record and leaves it out of
        // the uniqueness search.
        const int id = store->newId();
        auto made = recordOf(*store, body, id, Json::object());
        if (auto *refused = std::get_if<SandboxReply>(&made))
            return *refused;
        store->put(std::get<Json>(std::move(made)));
        return SandboxReply::ok(savedRow(server, *store, id));
    });
    server.route(QStringLiteral("PUT"), info, [store, &server](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        // A body that is no object, a missing id and an unknown id all end in the same refusal.
        const auto id = body.is_object() ? wholeOf(body, "id") : std::nullopt;
        const Json *before = id ? store->find(*id) : nullptr;
        if (!before)
            return SandboxReply::refusal(QStringLiteral("货品不存在"));
        // The stored record is passed by value, so recordOf works on a copy and a refusal leaves
        // the stored goods as it was.
        auto made = recordOf(*store, body, *id, *before);
        if (auto *refused = std::get_if<SandboxReply>(&made))
            return *refused;
        store->put(std::get<Json>(std::move(made)));
        // Looks the goods up again by id: `before` points into the store that put has just changed
        // and still stands for the state before the update.
        return SandboxReply::ok(savedRow(server, *store, *id));
    });

    server.route(QStringLiteral("GET"), QStringLiteral("base/goods/barcode"), [store](const SandboxRequest &r) {
        const QString barcode = r.queryValue(QStringLiteral("barcode")).trimmed();
        // The 0 stands for no goods to leave out, as a lookup has no record of its own.
        const Json *g = holding(*store, "barcode", barcode, 0);
        return SandboxReply::ok(g ? Json{{"id", (*g)["id"]}} : Json());
    });
    server.route(QStringLiteral("GET"), QStringLiteral("base/goods/code_name"), [store](const SandboxRequest &r) {
        const QString code = r.queryValue(QStringLiteral("code")).trimmed();
        const QString name = r.queryValue(QStringLiteral("name")).trimmed();
        // With both empty, neither comparison below would apply and the first goods of the
        // catalogue would be returned.
        if (code.isEmpty() && name.isEmpty())
            return SandboxReply::ok();
        // The first match in the store's order wins. Code "A1" with an empty name finds the first
        // goods with that code, whatever its name.
        for (const auto &g : store->all())
            if ((code.isEmpty() || trimmedOf(g, "code") == code) && (name.isEmpty() || trimmedOf(g, "name") == name))
                return SandboxReply::ok(Json{{"id", g["id"]}});
        return SandboxReply::ok();
    });
    server.route(QStringLiteral("GET"), QStringLiteral("base/goods/duplicate_check"), [store](const SandboxRequest &r) {
        const int self = r.queryValue(QStringLiteral("id")).toInt();
        // Each key is both the query parameter and the record field. The order decides what is
        // reported: if one goods shares the name and another the barcode, the answer is the name.
        const std::pair<const char *, QString> checks[] = {
            {"name", QStringLiteral("名称")}, {"code", QStringLiteral("货号")}, {"barcode", QStringLiteral("条码")}};
        for (const auto &[key, type] : checks)
            if (const Json *g = holding(*store, key, r.queryValue(QString::fromLatin1(key)).trimmed(), self))
                return SandboxReply::ok(Json{{"type", type.toStdString()}, {"name", (*g)["name"]}});
        // An empty object, not null data as in the two lookups above, tells the client that
        // nothing is shared.
        return SandboxReply::ok(Json::object());
    });
}
