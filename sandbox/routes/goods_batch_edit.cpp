/*
 * Runs each bulk edit in the same three steps: targetsOf turns the request into pointers to the
 * goods, the values sent are checked, and a last loop writes through those pointers. The pointers
 * lead straight into the SandboxWorld's goods, which all handlers share, so a write is the change
 * itself and nothing has to be stored back. This is why a refusal has to come before the first
 * write: there is no undo. The pointers serve one request and must not be used after goods are
 * removed. The price list only reads, and copies what it needs into its reply.
 */
#include "sandbox_goods_query.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

// Bulk edits of the catalogue (SandboxGoods). Each takes the goods list's query
// and {"edit_all", "id_list", …}: with "edit_all" true it changes every goods
// the query selects (as base/goods/list selects them), else the listed ones.
// Every edit is checked whole before anything changes. Replies {"count"}.
//   POST base/goods/batch_edit_name   "edit_type" code | name | comment, "head_str", "tail_str",
//                                     "replace_src", "replace_dst" (replaced where both are given)
//   POST base/goods/batch_edit_status "dst_status" 1, 0 or -1 (deletes; refused for goods on bills);
//                                     without it nothing changes
//   POST base/goods/batch_edit_class  "dst_class_id" of a class of the tree
//   POST base/goods/batch_edit_attr   "goods_attr" (value maps: the types sent replace theirs),
//                                     "color_list", "std_color_list", "size_list", "std_size_list"
//   POST base/goods/batch_edit_price  "default_price_level", "price_data" [{"level_id", "calc_type"
//                                     0 + 1 − 2 × 3 ÷ 4 =, "calc_value"}], rounded to the firm's price decimals
//   POST base/goods/batch_edit_trade_state  the switches and limits, stored as sent
//   GET  base/price/list  id_list "1,2" → per goods {"id", "name", "def_price", "price": [{"price",
//                         "price_level_id", "spec_id"}]}, the default spec's first
namespace goods_batch_edit {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::textOf;

SandboxReply badBody() { return SandboxReply::refusal(QStringLiteral("请求参数格式不正确")); }

// The goods an edit applies to, or its refusal.
std::variant<std::vector<Json *>, SandboxReply> targetsOf(const SandboxRequest &r, const Json &body, SandboxWorld &world) {
    // edit_all has to be a real boolean; a missing key reads as null and is refused, so an
    // incomplete request can't be taken for "all" or for "listed". The object test comes first
    // because value() throws on anything else.
    if (!body.is_object() || !body.value("edit_all", Json()).is_boolean())
        return badBody();
    // Read in both modes, so a malformed id_list is refused even when edit_all is true and the
    // list goes unused.
    const auto ids = sandboxIdList(body, "id_list");
    if (!ids)
        return badBody();
    std::vector<Json *> out;
    SandboxGoods &goods = world.goods();
    if (body["edit_all"].get<bool>()) {
        QString bad;
        // A query problem is reported through bad, so test it before using the ids found.
        const std::vector<int> found = sandboxGoodsOfQuery(r, goods, world.stock(), bad);
        if (!bad.isEmpty())
            return SandboxReply::refusal(QStringLiteral("查询参数不正确：") + bad);
        for (int id : found)
            out.push_back(goods.find(id));
    } else {
        // An empty list is refused here, whereas an edit_all query that matches nothing goes on
        // with no targets and ends in a count of 0.
        if (ids->isEmpty())
            return SandboxReply::refusal(QStringLiteral("请选择货品"));
        for (int id : *ids) {
            Json *g = goods.find(id);
            if (!g)
                return SandboxReply::refusal(QStringLiteral("货品不存在：%1").arg(id));
            // A goods listed twice is taken once. With id_list [7, 7] a price step of + 5 would
            // otherwise add 10, and the count would be 2 instead of 1.
            if (std::find(out.begin(), out.end(), g) == out.end())
                out.push_back(g);
        }
    }
    return out;
}

// Callers pass the number of goods selected, so goods whose values came out the same as before are
// counted too.
SandboxReply done(size_t count) { return SandboxReply::ok(Json{{"count", count}}); }

// A text key: "" when missing; none when it holds anything but a text.
std::optional<QString> textKey(const Json &body, const char *key) {
    // Null is treated like a missing key. Callers must test the optional itself for a bad type,
    // and the text inside it for emptiness.
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return QString();
    if (!it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The new texts are first built in made, where entry i belongs to goods[i]; they are checked there
// and written only at the end. Keep both lists in the same order.
SandboxReply editName(const SandboxRequest &r, SandboxWorld &world) {
    const Json body = r.jsonBody();
    auto targets = targetsOf(r, body, world);
    if (auto *refused = std::get_if<SandboxReply>(&targets))
        return *refused;
    const auto &goods = std::get<std::vector<Json *>>(targets);
    const QString type = textOf(body, "edit_type");
    // The type is used below as the JSON key to read and write, so this test also keeps a request
    // from writing to any other key.
    if (type != QLatin1String("code") && type != QLatin1String("name") && type != QLatin1String("comment"))
        return SandboxReply::refusal(QStringLiteral("修改目标不正确"));
    const auto head = textKey(body, "head_str"), tail = textKey(body, "tail_str");
    const auto src = textKey(body, "replace_src"), dst = textKey(body, "replace_dst");
    if (!head || !tail || !src || !dst)
        return badBody();
    const std::string key = type.toStdString();
    QList<QString> made;
    for (const Json *g : goods) {
        QString text = textOf(*g, key.c_str());
        // Every occurrence is replaced, and before head and tail are added, so those two are never
        // searched. "Red cap" with "Red" → "Blue" and head "A-" gives "A-Blue cap". An empty
        // replace_dst means no replacement, so this can't delete text.
        if (!src->isEmpty() && !dst->isEmpty())
            text.replace(*src, *dst);
        made.append(*head + text + *tail);
    }
    if (type == QLatin1String("name")) {
        // The trimmed text is tested, so a name of spaces alone is refused, but the name is stored
        // untrimmed.
        for (const QString &n : made)
            if (n.trimmed().isEmpty())
                return SandboxReply::refusal(QStringLiteral("货品名称不能为空"));
    }
    if (type == QLatin1String("code")) {
        // Codes stay unique within the firm.
        QHash<QString, const Json *> holder;
        // Goods in the batch are left out of holder because their old codes are about to go. With
        // codes "1" and "11" and head "1", the results "11" and "111" are fine although "11" is
        // still in use at this point. The match is by address, so all() has to yield the same
        // objects that find() points to.
        QSet<const Json *> edited(goods.begin(), goods.end());
        for (const auto &g : world.goods().all())
            if (!edited.contains(&g) && !textOf(g, "code").isEmpty())
                holder.insert(textOf(g, "code"), &g);
        for (size_t i = 0; i < goods.size(); ++i) {
            const QString &code = made[qsizetype(i)];
            // Goods without a code don't clash, so any number of them may have none.
            if (code.isEmpty())
                continue;
            if (const Json *other = holder.value(code))
                return SandboxReply::refusal(QStringLiteral("货号【%1】已被货品【%2】使用").arg(code, textOf(*other, "name")));
            // Adding each accepted code makes the batch check itself as well: "A1" and "B1" with
            // "A" → "B" both give "B1", and the second is refused.
            holder.insert(code, goods[i]);
        }
    }
    for (size_t i = 0; i < goods.size(); ++i)
        (*goods[i])[key] = made[qsizetype(i)].toStdString();
    return done(goods.size());
}

SandboxReply editStatus(const SandboxRequest &r, SandboxWorld &world) {
    const Json body = r.jsonBody();
    auto targets = targetsOf(r, body, world);
    if (auto *refused = std::get_if<SandboxReply>(&targets))
        return *refused;
    const auto &goods = std::get<std::vector<Json *>>(targets);
    // Comes after targetsOf, so a bad selection is still refused even when no status is sent.
    if (!body.contains("dst_status"))
        return done(0);
    const Json &status = body["dst_status"];
    if (!status.is_number_integer() || status.get<int>() < -1 || status.get<int>() > 1)
        return SandboxReply::refusal(QStringLiteral("货品状态不正确"));
    if (status.get<int>() == -1) {
        // All goods are tested before the first removal, so a single one held by a bill refuses
        // the whole batch and nothing is deleted.
        for (const Json *g : goods)
            if (world.bills().holdsGoods(g->value("id", 0)))
                return SandboxReply::refusal(QStringLiteral("货品【%1】已经做单且未结存，不能删除，只能停用").arg(textOf(*g, "name")));
        // The ids are read out first because remove() changes the store that the pointers in goods
        // lead into; after the first removal only ids are used.
        QList<int> ids;
        for (const Json *g : goods)
            ids.append(g->value("id", 0));
        for (int id : ids)
            world.goods().remove(id);
        return done(size_t(ids.size()));
    }
    for (Json *g : goods)
        (*g)["status"] = status.get<int>();
    return done(goods.size());
}

SandboxReply editClass(const SandboxRequest &r, SandboxWorld &world) {
    const Json body = r.jsonBody();
    auto targets = targetsOf(r, body, world);
    if (auto *refused = std::get_if<SandboxReply>(&targets))
        return *refused;
    const auto &goods = std::get<std::vector<Json *>>(targets);
    const auto id = body.find("dst_class_id");
    if (id == body.end() || !id->is_number_integer())
        return SandboxReply::refusal(QStringLiteral("请选择分类"));
    const Json cls = SandboxWorld::findIn(world.goodsClasses, id->get<int>());
    if (cls.is_null())
        return SandboxReply::refusal(QStringLiteral("货品分类不存在：%1").arg(id->get<int>()));
    // Goods carry the parent's id next to their class id, so both are written together or they
    // would name different branches. A class without par_id gives 0.
    for (Json *g : goods) {
        (*g)["class_id"] = cls["id"];
        (*g)["class_par_id"] = cls.value("par_id", 0);
    }
    return done(goods.size());
}

// The items of one kind named by own ids and standard ids; none when one is unknown.
std::optional<Json> skuItems(SandboxGoods &store, int typeId, const QList<int> &own, const QList<int> &standard) {
    // Both lists end up as the firm's own items: own ids are looked up by name, standard ids are
    // mapped through ownItemOf. Duplicates are dropped after the mapping, so own 12 together with
    // a standard id that maps to 12 gives one item. Order is own ids first, then standard ones,
    // each as sent.
    Json out = Json::array();
    const auto add = [&out](Json item) {
        for (const auto &o : out)
            if (o.value("id", 0) == item.value("id", 0))
                return;
        out.push_back(std::move(item));
    };
    for (int id : own) {
        const std::string name = store.itemName(typeId, id);
        if (name.empty())
            return std::nullopt;
        add(Json{{"id", id}, {"name", name}});
    }
    for (int stdId : standard) {
        const Json item = store.ownItemOf(typeId, stdId);
        if (item.is_null())
            return std::nullopt;
        add(Json{{"id", item["id"]}, {"name", item["name"]}});
    }
    return out;
}

SandboxReply editAttr(const SandboxRequest &r, SandboxWorld &world) {
    const Json body = r.jsonBody();
    auto targets = targetsOf(r, body, world);
    if (auto *refused = std::get_if<SandboxReply>(&targets))
        return *refused;
    const auto &goods = std::get<std::vector<Json *>>(targets);
    SandboxGoods &store = world.goods();
    // The values sent, grouped by type in the order their types first came.
    Json groups = Json::array();
    const Json values = body.value("goods_attr", Json::array());
    if (!values.is_array())
        return badBody();
    for (const auto &v : values) {
        // Only the id is taken from what was sent; type and name come from the store, so a wrong
        // name in the request has no effect.
        const Json *known = v.is_object() && v.value("id", Json()).is_number_integer()
                                ? sandboxAt(store.attrValues(), v["id"].get<int>())
                                : nullptr;
        if (!known)
            return SandboxReply::refusal(QStringLiteral("辅助属性不存在"));
        const int typeId = known->value("type_id", 0);
        // Points into groups, and push_back may move the array's elements. It is therefore looked
        // up anew for each value and set again after an append; don't keep it across iterations.
        Json *group = nullptr;
        for (auto &g : groups)
            if (g.value("type_id", 0) == typeId)
                group = &g;
        if (!group) {
            const Json *type = sandboxAt(store.attrTypes(), typeId);
            groups.push_back({{"type_id", typeId},
                              {"type_name", type ? type->value("name", std::string()) : std::string()},
                              {"attr_list", Json::array()}});
            group = &groups.back();
        }
        bool twice = false;
        // A value sent twice is listed once in its group.
        for (const auto &a : (*group)["attr_list"])
            twice = twice || a.value("id", 0) == known->value("id", 0);
        if (!twice)
            (*group)["attr_list"].push_back({{"id", (*known)["id"]}, {"name", (*known)["name"]}});
    }
    const auto colors = sandboxIdList(body, "color_list"), stdColors = sandboxIdList(body, "std_color_list");
    const auto sizes = sandboxIdList(body, "size_list"), stdSizes = sandboxIdList(body, "std_size_list");
    if (!colors || !stdColors || !sizes || !stdSizes)
        return SandboxReply::refusal(QStringLiteral("颜色尺码格式不正确"));
    // Tells "not sent" from "sent empty": a kind with neither key is left alone, while a kind
    // whose lists both come out empty is set to an empty array.
    const bool setColors = body.contains("color_list") || body.contains("std_color_list");
    const bool setSizes = body.contains("size_list") || body.contains("std_size_list");
    std::optional<Json> colorItems, sizeItems;
    // Assigns and tests in one step: the lookup runs only for a kind that was sent, and an unknown
    // id refuses the edit. Type 2 is colours, type 1 below is sizes.
    if (setColors && !(colorItems = skuItems(store, 2, *colors, *stdColors)))
        return SandboxReply::refusal(QStringLiteral("颜色尺码不存在"));
    if (setSizes && !(sizeItems = skuItems(store, 1, *sizes, *stdSizes)))
        return SandboxReply::refusal(QStringLiteral("颜色尺码不存在"));
    for (Json *g : goods) {
        // Types are replaced one by one, not the whole attribute list. A goods with types 3 and 4
        // that is sent 4 and 5 keeps 3, gets the new 4 in the old one's place, and has 5 added at
        // the end.
        Json attrs = g->value("attr", Json::array());
        for (const auto &group : groups) {
            bool replaced = false;
            for (auto &a : attrs)
                if (a.value("type_id", 0) == group.value("type_id", 0)) {
                    a = group;
                    replaced = true;
                }
            if (!replaced)
                attrs.push_back(group);
        }
        (*g)["attr"] = std::move(attrs);
        if (colorItems)
            (*g)["color"] = *colorItems;
        if (sizeItems)
            (*g)["size"] = *sizeItems;
    }
    return done(goods.size());
}

// Half away from zero to `places` decimals, on the value's decimal text.
double roundPrice(double v, int places) {
    // The sign is taken off first and put back last, so the rounding below needs only the positive
    // case and -1.005 mirrors 1.005.
    const bool negative = v < 0;
    // Twelve decimals drop the binary noise of a product (9.879999999999999 → 9.88).
    QString text = QString::number(std::abs(v), 'f', 12);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Without the point the text is one run of digits, which can be cut at any decimal place.
    text.remove(point, 1);
    // Keeps one digit more than wanted, then rounds in integers. For 1.005 to 2 places the text is
    // "1.005000000000", the cut gives 1005, (1005 + 5) / 10 is 101, and the result is 1.01.
    // Rounding the double itself would give 1.00, as 1.005 is stored slightly too low. places must
    // stay below 12 or there is no extra digit to cut.
    const qint64 scaled = text.left(point + places + 1).toLongLong();
    const double out = double((scaled + 5) / 10) / std::pow(10.0, places);
    return negative ? -out : out;
}

// One checked entry of price_data. level is the id as text because a spec's prices are keyed that
// way; value is finite and not negative, and not 0 when type is 3.
struct PriceStep {
    std::string level;
    int type = 0;
    double value = 0;
};

SandboxReply editPrice(const SandboxRequest &r, SandboxWorld &world) {
    const Json body = r.jsonBody();
    auto targets = targetsOf(r, body, world);
    if (auto *refused = std::get_if<SandboxReply>(&targets))
        return *refused;
    const auto &goods = std::get<std::vector<Json *>>(targets);
    const Json data = body.value("price_data", Json());
    if (!data.is_array() || !body.value("default_price_level", Json()).is_number_integer())
        return badBody();
    std::vector<PriceStep> steps;
    for (const auto &d : data) {
        // The types are tested before any get(), which would throw on a wrong one.
        if (!d.is_object() || !d.value("level_id", Json()).is_number_integer()
            || !d.value("calc_type", Json()).is_number_integer() || !d.value("calc_value", Json()).is_number())
            return badBody();
        const int level = d["level_id"].get<int>();
        if (SandboxWorld::findIn(world.priceLevels, level).is_null())
            return SandboxReply::refusal(QStringLiteral("报价类型不存在：%1").arg(level));
        const int type = d["calc_type"].get<int>();
        const double value = d["calc_value"].get<double>();
        if (type < 0 || type > 4)
            return SandboxReply::refusal(QStringLiteral("计算方式不正确"));
        if (value < 0 || !std::isfinite(value))
            return SandboxReply::refusal(QStringLiteral("价格不能为负数"));
        // Zero is refused for division only; with the other types it is a valid amount, and × 0 or
        // = 0 sets the price to 0.
        if (type == 3 && value == 0)
            return SandboxReply::refusal(QStringLiteral("除数不能为0"));
        steps.push_back({std::to_string(level), type, value});
    }
    // The upper bound of 6 keeps the precision well within the twelve decimals roundPrice works
    // on.
    const int places = std::clamp(world.systemConfig.value("decimal_price", 2), 0, 6);
    const std::string defaultLevel = std::to_string(body["default_price_level"].get<int>());
    const auto calc = [places](double current, const PriceStep &s) {
        double v = current;
        switch (s.type) {
        case 0: v = current + s.value; break;
        // A reduction stops at 0, so 3 less 5 gives 0 and not a negative price.
        case 1: v = std::max(current - s.value, 0.0); break;
        case 2: v = current * s.value; break;
        case 3: v = current / s.value; break;
        default: v = s.value; break;
        }
        return roundPrice(v, places);
    };
    for (Json *g : goods) {
        const int defaultSpec = g->value("default_spec_id", 0);
        for (auto &spec : (*g)["specs"]) {
            Json &prices = spec["prices"];
            if (!prices.is_object())
                prices = Json::object();
            const bool isDefault = spec.value("id", 0) == defaultSpec;
            // Steps run in the order sent and each starts from the rounded result of the one
            // before. For one level, + 5 and then × 2 turns 10 into 30; the other way round gives
            // 25.
            for (const auto &s : steps) {
                // A level the goods has no price at starts from its default price (default spec only).
                if (!prices.contains(s.level) && !isDefault)
                    continue;
                // def_price may have been changed by an earlier step, so order matters across
                // levels too. With level 1 as default at 10 and no price at level 2, the steps "1
                // × 2" and "2 − 3" give 20 and 17; in reverse order level 2 gets 7.
                const double current = prices.contains(s.level) ? prices[s.level].get<double>() : g->value("def_price", 0.0);
                prices[s.level] = calc(current, s);
                // def_price repeats the default spec's price at the default level, so it is
                // updated with it. It stays as it is when no step names that level.
                if (isDefault && s.level == defaultLevel)
                    (*g)["def_price"] = prices[s.level];
            }
        }
    }
    return done(goods.size());
}

SandboxReply editTradeState(const SandboxRequest &r, SandboxWorld &world) {
    const Json body = r.jsonBody();
    auto targets = targetsOf(r, body, world);
    if (auto *refused = std::get_if<SandboxReply>(&targets))
        return *refused;
    const auto &goods = std::get<std::vector<Json *>>(targets);
    // These keys are all required: a missing one reads as null and fails its test, so a client has
    // to send the full set of switches and day counts, not just the changed ones.
    for (const char *key : {"batch_state", "exp_state", "sn_state", "stock_warn"})
        if (!body.value(key, Json()).is_boolean())
            return badBody();
    for (const char *key : {"exp_days", "warn_days"})
        if (!body.value(key, Json()).is_number_integer() || body[key].get<int>() < 0)
            return SandboxReply::refusal(QStringLiteral("天数须为0或以上的整数"));
    for (const char *key : {"upper_limit", "lower_limit"}) {
        const Json v = body.value(key, Json());
        // Null is allowed for a limit, unlike for the day counts, and is stored as null.
        if (!v.is_null() && (!v.is_number_integer() || v.get<int>() < 0))
            return SandboxReply::refusal(QStringLiteral("库存上下限须为0或以上的整数"));
    }
    for (Json *g : goods)
        for (const char *key : {"batch_state", "exp_state", "sn_state", "exp_days", "warn_days", "stock_warn",
                                "upper_limit", "lower_limit"})
            (*g)[key] = body[key];
    return done(goods.size());
}

SandboxReply priceList(const SandboxRequest &r, SandboxWorld &world) {
    Json out = Json::array();
    // Empty pieces are skipped, so "1,,2" reads as 1 and 2, but a piece that isn't a number
    // refuses the whole request.
    for (const QString &piece : r.queryValue(QStringLiteral("id_list")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = piece.trimmed().toInt(&ok);
        if (!ok)
            return SandboxReply::refusal(QStringLiteral("查询参数不正确：id_list"));
        const Json *g = world.goods().find(id);
        // An unknown id is left out without an error, so the reply may be shorter than the list
        // asked for; match its entries by "id", not by position.
        if (!g)
            continue;
        Json prices = Json::array();
        const int defaultSpec = g->value("default_spec_id", 0);
        // Two passes over the specs, first taking the default one and then the rest in stored
        // order: with specs 7, 8, 9 and default 8 the prices come as 8, 7, 9.
        for (bool defaults : {true, false})
            for (const auto &spec : g->value("specs", Json::array())) {
                if ((spec.value("id", 0) == defaultSpec) != defaults)
                    continue;
                // Held in a variable because items() only refers to the object it walks, which has
                // to outlive the loop.
                const Json levels = spec.value("prices", Json::object());
                // Price keys are level ids written as text, as editPrice does with to_string. stoi
                // throws on a key that doesn't start with a number, so keep other keys out of
                // "prices".
                for (const auto &[level, price] : levels.items())
                    prices.push_back({{"price", price}, {"price_level_id", std::stoi(level)}, {"spec_id", spec.value("id", 0)}});
            }
        out.push_back({{"id", id}, {"name", g->value("name", std::string())}, {"def_price", g->value("def_price", 0.0)}, {"price", prices}});
    }
    return SandboxReply::ok(out);
}

} // namespace
} // namespace goods_batch_edit

void register_goods_batch_edit(SandboxServer &server) {
    namespace gbe = goods_batch_edit;
    SandboxWorld *world = &SandboxWorld::of(server);
    // The edits share one signature, so a plain function pointer is enough to register them. The
    // handlers keep the world's address, not a copy, so an edit through one route is seen by the
    // others.
    const auto post = [&server, world](const char *name, SandboxReply (*edit)(const SandboxRequest &, SandboxWorld &)) {
        server.route(QStringLiteral("POST"), QStringLiteral("base/goods/") + QLatin1String(name),
                     [world, edit](const SandboxRequest &r) { return edit(r, *world); });
    };
    post("batch_edit_name", gbe::editName);
    post("batch_edit_status", gbe::editStatus);
    post("batch_edit_class", gbe::editClass);
    post("batch_edit_attr", gbe::editAttr);
    post("batch_edit_price", gbe::editPrice);
    post("batch_edit_trade_state", gbe::editTradeState);
    server.route(QStringLiteral("GET"), QStringLiteral("base/price/list"),
                 [world](const SandboxRequest &r) { return gbe::priceList(r, *world); });
}
