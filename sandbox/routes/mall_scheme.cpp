#include "sandbox_mall.h"
#include "clock/clock.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <QSet>

// One promotion scheme in full, kept in the world's SandboxMall:
//   GET  mall/{limit,reach,special}/info   id → the stored record
//   POST mall/{limit,reach,special}/info   {"id": null, "limit"|"reach"|"special": the record,
//                                          "goods_id_list" | "goods_list"} → the new scheme's id
//   PUT  mall/{limit,reach,special}/info   the same with the scheme's id → success without data
// A limited-time or reduction scheme lists its goods beside the record (kept only with a goods
// scope); a special-price scheme keeps them in its record and its prices ({"id", "spec_id",
// "price"} as typed) beside it. Refused: goods the firm lacks, more than 999, a discount for a
// level the firm lacks or not in (0, 1], a special price for a spec the goods lacks or that is
// not a number above 0.
//   POST mall/special/raw_goods_list {"price_level_id", "goods_id_list", "promote_id"} → per
//        asked goods of the world, in the asked order: code, def_price, default_spec_id, id, name,
//        photo and per spec its price at the level (absent where it has none), spec_id, spec_name
//        and the special price the scheme holds for it.
namespace mall_scheme_routes {

using Json = nlohmann::ordered_json;
using Kind = SandboxMall::Kind;
using sandbox_json::intOf;
using sandbox_json::textOf;

constexpr int kMaxGoods = 999;

const char *keyOf(Kind kind) {
    switch (kind) {
    case Kind::limit: return "limit";
    case Kind::reach: return "reach";
    case Kind::special: return "special";
    case Kind::coupon: break;
    }
    return "coupon";
}

// The stored record as answered: the special prices stay with the store.
Json answered(const Json &stored) {
    Json out = stored;
    out.erase("goods_list");
    return out;
}

SandboxReply info(SandboxWorld &world, Kind kind, const SandboxRequest &r) {
    const std::optional<int> id = sandbox_query::intOf(r, "id");
    if (!id)
        return SandboxReply::refusal(QStringLiteral("缺少活动id"));
    const Json *s = world.mall().scheme(kind, *id);
    if (!s)
        return SandboxReply::refusal(QStringLiteral("活动不存在"));
    return SandboxReply::ok(answered(*s));
}

// The goods of a list that the firm has not, as the refusal names them; none when all are there.
std::optional<QString> lackingGoods(const SandboxWorld &world, const QList<int> &ids) {
    if (ids.size() > kMaxGoods)
        return QStringLiteral("货品不能超过999个");
    for (int id : ids)
        if (!world.goods().find(id))
            return QStringLiteral("货品不存在：%1").arg(id);
    return std::nullopt;
}

bool hasLevel(const SandboxWorld &world, int id) {
    for (const Json &level : world.priceLevels)
        if (intOf(level, "id") == id)
            return true;
    return false;
}

std::optional<QString> badDiscounts(const SandboxWorld &world, const Json &record) {
    const Json list = record.value("discount", Json());
    if (list.is_null())
        return std::nullopt;
    if (!list.is_array())
        return QStringLiteral("折扣格式不正确");
    for (const Json &d : list) {
        if (!d.is_object() || !d.value("level_id", Json()).is_number_integer() || !hasLevel(world, intOf(d, "level_id")))
            return QStringLiteral("报价类型不存在：") + textOf(d, "level_name");
        const Json v = d.value("discount", Json());
        if (!v.is_number() || v.get<double>() <= 0 || v.get<double>() > 1)
            return QStringLiteral("【%1】折扣不正确").arg(textOf(d, "level_name"));
    }
    return std::nullopt;
}

const Json *specOf(const Json &goods, int specId) {
    for (const Json &s : sandbox_json::listOf(goods, "specs"))
        if (intOf(s, "id") == specId)
            return &s;
    return nullptr;
}

// The special prices as stored, or the refusal.
std::variant<Json, QString> specialPrices(const SandboxWorld &world, const Json &body, const QSet<int> &listed) {
    const Json list = body.value("goods_list", Json::array());
    if (!list.is_array())
        return QStringLiteral("goods_list 格式不正确");
    Json out = Json::array();
    for (const Json &g : list) {
        if (!g.is_object() || !g.value("id", Json()).is_number_integer() || !g.value("spec_id", Json()).is_number_integer())
            return QStringLiteral("goods_list 格式不正确");
        const int id = intOf(g, "id"), specId = intOf(g, "spec_id");
        const Json *goods = world.goods().find(id);
        if (!goods || !listed.contains(id))
            return QStringLiteral("货品不存在：%1").arg(id);
        if (!specOf(*goods, specId))
            return QStringLiteral("货品【%1】没有这个规格").arg(textOf(*goods, "name"));
        const std::optional<double> price = sandboxPrice(g.value("price", Json()));
        if (!price || !(*price > 0))
            return QStringLiteral("货品【%1】的特价必须是大于0的数字").arg(textOf(*goods, "name"));
        out.push_back({{"id", id}, {"spec_id", specId}, {"price", g["price"]}});
    }
    return out;
}

SandboxReply save(SandboxWorld &world, Kind kind, const SandboxRequest &r, bool create) {
    const Json body = r.jsonBody();
    const char *key = keyOf(kind);
    if (!body.is_object() || !body.value(key, Json()).is_object())
        return SandboxReply::refusal(QStringLiteral("缺少 %1").arg(QLatin1String(key)));
    Json record = body[key];
    SandboxMall &mall = world.mall();
    Json *stored = nullptr;
    if (!create) {
        const std::optional<int> id = sandbox_json::wholeOf(body, "id");
        if (!id || !(stored = mall.scheme(kind, *id)))
            return SandboxReply::refusal(QStringLiteral("活动不存在"));
    }

    QList<int> goods;
    Json prices;
    if (kind == Kind::special) {
        const auto ids = sandboxIdList(record, "goods_id_list");
        if (!ids)
            return SandboxReply::refusal(QStringLiteral("goods_id_list 只能是整数"));
        goods = *ids;
        if (const auto lacking = lackingGoods(world, goods))
            return SandboxReply::refusal(*lacking);
        auto got = specialPrices(world, body, QSet<int>(goods.begin(), goods.end()));
        if (const QString *refusal = std::get_if<QString>(&got))
            return SandboxReply::refusal(*refusal);
        prices = std::get<Json>(std::move(got));
    } else {
        const auto ids = sandboxIdList(body, "goods_id_list");
        if (!ids)
            return SandboxReply::refusal(QStringLiteral("goods_id_list 只能是整数"));
        if (const auto lacking = lackingGoods(world, *ids))
            return SandboxReply::refusal(*lacking);
        // Without a goods scope the scheme lists none.
        if (intOf(record, "select_goods_type") != 0)
            goods = *ids;
        if (kind == Kind::limit)
            if (const auto bad = badDiscounts(world, record))
                return SandboxReply::refusal(*bad);
    }

    record["firm_id"] = world.firmId;
    int id = 0;
    if (create) {
        for (const Json &s : mall.schemes(kind))
            id = std::max(id, intOf(s, "id"));
        ++id;
        record["id"] = id;
        record["create_time"] = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    } else {
        id = intOf(*stored, "id");
        record["id"] = id;
        record["create_time"] = stored->value("create_time", Json());
        record["user_id"] = stored->value("user_id", Json());
    }
    if (kind == Kind::special)
        record["goods_list"] = prices;
    if (create)
        mall.schemes(kind).push_back(std::move(record));
    else
        *stored = std::move(record);
    if (kind != Kind::special)
        mall.setSchemeGoods(kind, id, goods);
    return create ? SandboxReply::ok(id) : SandboxReply::ok();
}

SandboxReply specialGoods(const SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    const auto ids = sandboxIdList(body, "goods_id_list");
    if (!ids)
        return SandboxReply::refusal(QStringLiteral("goods_id_list 只能是整数"));
    const std::string level = std::to_string(intOf(body, "price_level_id"));
    // The prices the scheme holds, by goods and spec.
    QHash<QString, Json> held;
    if (const auto promote = sandbox_json::wholeOf(body, "promote_id"))
        for (const Json &s : world.mall().schemes(Kind::special))
            if (intOf(s, "id") == *promote)
                for (const Json &p : sandbox_json::listOf(s, "goods_list"))
                    held.insert(QStringLiteral("%1-%2").arg(intOf(p, "id")).arg(intOf(p, "spec_id")), p.value("price", Json()));
    Json rows = Json::array();
    QSet<int> seen;
    for (int id : *ids) {
        const Json *g = world.goods().find(id);
        if (!g || seen.contains(id))
            continue;
        seen.insert(id);
        Json specs = Json::array();
        for (const Json &s : sandbox_json::listOf(*g, "specs")) {
            Json entry = Json::object();
            const Json prices = s.value("prices", Json::object());
            if (prices.is_object() && prices.contains(level) && prices[level].is_number())
                entry["price"] = prices[level];
            entry["spec_id"] = intOf(s, "id");
            entry["spec_name"] = s.value("name", Json(""));
            if (const auto it = held.constFind(QStringLiteral("%1-%2").arg(id).arg(intOf(s, "id"))); it != held.constEnd())
                if (const auto price = sandboxPrice(*it))
                    entry["special_price"] = *price;
            specs.push_back(std::move(entry));
        }
        rows.push_back({{"code", g->value("code", Json(""))},
                        {"def_price", g->value("def_price", Json())},
                        {"default_spec_id", g->value("default_spec_id", Json())},
                        {"id", id},
                        {"name", g->value("name", Json(""))},
                        {"photo", g->value("photo", Json(""))},
                        {"price_list", std::move(specs)}});
    }
    return SandboxReply::ok(rows);
}

} // namespace mall_scheme_routes

void register_mall_scheme(SandboxServer &server) {
    using namespace mall_scheme_routes;
    SandboxWorld *world = &SandboxWorld::of(server);
    for (Kind kind : {Kind::limit, Kind::reach, Kind::special}) {
        const QString path = QStringLiteral("mall/%1/info").arg(QLatin1String(keyOf(kind)));
        server.route(QStringLiteral("GET"), path, [world, kind](const SandboxRequest &r) { return info(*world, kind, r); });
        server.route(QStringLiteral("POST"), path,
                     [world, kind](const SandboxRequest &r) { return save(*world, kind, r, true); });
        server.route(QStringLiteral("PUT"), path,
                     [world, kind](const SandboxRequest &r) { return save(*world, kind, r, false); });
    }
    server.route(QStringLiteral("POST"), QStringLiteral("mall/special/raw_goods_list"),
                 [world](const SandboxRequest &r) { return specialGoods(*world, r); });
}
