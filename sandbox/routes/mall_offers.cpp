/*
 * Saves coupons, the points programme and the blocks that show offers. The two settings saves
 * check the body, build a new object from a fixed list of keys and put it in place of the old one,
 * so keys outside the list aren't kept. The goods an offer is limited to are stored apart from it
 * and set in the same save. The blocks hold just a scheme's id or the look of the coupon list;
 * names, dates and goods are joined in when the home page is read.
 */
#include "sandbox_firm.h"
#include "clock/clock.h"
#include "sandbox_mall.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <algorithm>

// Coupons, the points programme and the promotion blocks, kept in the world's SandboxMall:
//   POST|PUT mall/coupon/info        {"id", "coupon", "goods_id_list"}: POST stores a new coupon and answers
//                                   its id, PUT changes the coupon "id"; the goods are kept when the scope
//                                   lists goods; refused over 999 goods, without them for scope 1 or 2,
//                                   for an unknown coupon or a coupon without its figures
//   GET      mall/points/config      the firm's one programme (null while it has none)
//   POST     mall/points/config      {"points", "goods_id_list"}: the programme, made or replaced
//   POST|PUT mall/coupon/widget_info {"home_id", "coupon"}: a coupon block at the end (POST), or the block's
//                                   colour and "show_all" changed (PUT)
//   POST|PUT mall/limit/widget_info, mall/reach/widget_info, mall/special/widget_info
//                                   {"home_id", "id", "goods_cols", "goods_rows"}: a block of type 10, 11 or 9
//                                   showing the scheme "id" at the end (POST), or the block "home_id" changed
//                                   (PUT); refused for an unknown scheme or block
namespace mall_offers {

using Json = nlohmann::ordered_json;
using Kind = SandboxMall::Kind;
using sandbox_json::intOf;

// A stored coupon has all of these keys, with null for those not sent; a key that isn't here is
// dropped on saving.
const char *const kCouponKeys[] = {"begin_date", "comment", "create_time", "end_date", "firm_id", "id",
                                   "name", "reach", "reduce", "expire", "select_goods_type", "stock",
                                   "tp_count", "tp_limit", "tp_list", "user_id"};
// Unlike a coupon's, these are stored only when sent: a key left out is absent from the programme,
// not null.
const char *const kPointsKeys[] = {"bonus_points", "bonus_total", "bonus_type", "comment", "expire_month",
                                   "firm_id", "pay_money", "pay_permit", "pay_rate", "pay_points",
                                   "remind_days", "remind_permit", "repeat_other_promote", "select_goods_type",
                                   "status", "tp_list"};

// In Qt's format MM is the month and mm the minute, and HH counts to 23; a changed case would
// still give a stamp, but a wrong one.
QString nowStamp() { return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The ids of a body's "goods_id_list"; none when it is no list of whole numbers.
std::optional<QList<int>> goodsOf(const Json &body) {
    // Stricter than idsOf in mall_blocks: one entry that is no whole number spoils the list, so
    // [4, "5"] gives none. An empty array is valid and gives an empty list, which callers must
    // tell apart from none.
    const Json list = body.value("goods_id_list", Json());
    if (!list.is_array())
        return std::nullopt;
    QList<int> ids;
    for (const Json &id : list) {
        if (!id.is_number_integer())
            return std::nullopt;
        ids << id.get<int>();
    }
    return ids;
}

// Only the first ten characters have to be a day; a time after them is ignored. A value that is no
// text fails.
bool isDay(const Json &v) {
    return v.is_string() && QDate::fromString(QString::fromStdString(v.get<std::string>()).left(10), Qt::ISODate).isValid();
}

SandboxReply saveCoupon(SandboxWorld &world, const SandboxRequest &r, bool create) {
    const Json body = r.jsonBody();
    if (!body.is_object() || !body.value("coupon", Json()).is_object())
        return SandboxReply::refusal(QStringLiteral("缺少优惠券"));
    const std::optional<QList<int>> goods = goodsOf(body);
    if (!goods)
        return SandboxReply::refusal(QStringLiteral("缺少商品列表"));
    const Json &sent = body["coupon"];
    // Amounts may have a fraction, such as 99.5, whereas the counts below must be whole numbers:
    // 10.0 is refused there.
    for (const char *key : {"reach", "reduce"})
        if (!sent.value(key, Json()).is_number())
            return SandboxReply::refusal(QStringLiteral("优惠券金额不正确"));
    for (const char *key : {"stock", "tp_limit"})
        if (!sent.value(key, Json()).is_number_integer())
            return SandboxReply::refusal(QStringLiteral("优惠券张数不正确"));
    if (!isDay(sent.value("begin_date", Json())) || !isDay(sent.value("end_date", Json())))
        return SandboxReply::refusal(QStringLiteral("有效期不正确"));
    // A scope that is missing or no whole number counts as 0, a coupon for all goods.
    // "goods_id_list" must be sent even then, though it may be empty.
    const int scope = sent.value("select_goods_type", Json()).is_number_integer() ? sent["select_goods_type"].get<int>() : 0;
    if (scope != 0 && goods->isEmpty())
        return SandboxReply::refusal(QStringLiteral("商品不能为空！"));
    if (goods->size() > 999)
        return SandboxReply::refusal(QStringLiteral("商品限定不能超过999个"));
    SandboxMall &mall = world.mall();
    // On a PUT this points at the coupon in the mall's list. Nothing is added to that list before
    // the pointer is used for the last time, and it must stay so.
    Json *stored = nullptr;
    if (!create) {
        const Json id = body.value("id", Json());
        stored = id.is_number_integer() ? mall.scheme(Kind::coupon, id.get<int>()) : nullptr;
        if (!stored)
            return SandboxReply::refusal(QStringLiteral("优惠券不存在"));
    }
    // Begins empty rather than from the stored coupon, so a PUT has to send the full coupon: a key
    // it leaves out becomes null, apart from those set again below.
    Json coupon = Json::object();
    for (const char *key : kCouponKeys)
        coupon[key] = sent.value(key, Json());
    if (create) {
        // One above the highest id in use: with 2 and 5 stored the new coupon gets 6, and the
        // first one gets 1.
        int top = 0;
        for (const Json &c : mall.schemes(Kind::coupon))
            top = std::max(top, intOf(c, "id"));
        coupon["id"] = top + 1;
        coupon["create_time"] = nowStamp().toStdString();
        // The client's count is ignored: a new coupon starts at 0, and a PUT takes the stored
        // figure.
        coupon["tp_count"] = 0;
        const Json user = sandboxFirmUser(world, r.account);
        // Null when no user is found for the account of the request; the coupon is saved all the
        // same.
        coupon["user_id"] = user.is_object() ? user.value("user_id", Json()) : Json();
    } else {
        // what the service keeps stays its own
        for (const char *key : {"id", "create_time", "tp_count", "user_id"})
            coupon[key] = stored->value(key, Json());
    }
    coupon["firm_id"] = world.firmId;
    // Worked out here, whatever the client sent: a coupon that ended yesterday is expired, one
    // ending today is not. get<std::string>() can't throw, since isDay has already required a
    // text.
    coupon["expire"] = QDate::fromString(QString::fromStdString(coupon["end_date"].get<std::string>()).left(10), Qt::ISODate) < world.today;
    // Read before the move below, which leaves `coupon` without its content.
    const int id = coupon["id"].get<int>();
    if (create)
        mall.schemes(Kind::coupon).push_back(std::move(coupon));
    else
        *stored = std::move(coupon);
    // Scope 0 passes an empty list even if goods were sent, so a coupon for all goods never gets a
    // list from this save.
    mall.setSchemeGoods(Kind::coupon, id, scope != 0 ? *goods : QList<int>{});
    // Only a POST answers the id; the client of a PUT named it itself.
    return create ? SandboxReply::ok(id) : SandboxReply::ok();
}

// Replaces the whole programme: a setting left out of the request is gone afterwards, not kept
// from before.
SandboxReply savePoints(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object() || !body.value("points", Json()).is_object())
        return SandboxReply::refusal(QStringLiteral("缺少积分设置"));
    const std::optional<QList<int>> goods = goodsOf(body);
    if (!goods)
        return SandboxReply::refusal(QStringLiteral("缺少货品列表"));
    if (goods->size() > 999)
        return SandboxReply::refusal(QStringLiteral("货品不能超过999个"));
    const Json &sent = body["points"];
    Json points = Json::object();
    for (const char *key : kPointsKeys)
        if (sent.contains(key))
            points[key] = sent[key];
    points["firm_id"] = world.firmId;
    // Unlike a coupon, a programme with a scope other than 0 is accepted with an empty list.
    const int scope = points.value("select_goods_type", Json()).is_number_integer() ? points["select_goods_type"].get<int>() : 0;
    world.mall().points = std::move(points);
    world.mall().setPointsGoods(scope != 0 ? *goods : QList<int>{});
    return SandboxReply::ok();
}

// Type 12 is the default; the other callers' types come from sandboxMallBlockType for the
// promotion kinds.
QString blockName(int type) {
    switch (type) {
    case 9: return QStringLiteral("特价促销");
    case 10: return QStringLiteral("限时折扣");
    case 11: return QStringLiteral("满减优惠");
    default: return QStringLiteral("优惠券");
    }
}

// A PUT's block: "home_id" of this type; none when it is unknown.
Json *homeBlock(SandboxMall &mall, const Json &body, int type) {
    // The type has to match too, so a coupon request can't overwrite the widget of, say, a
    // brochure that has the given id.
    const Json home = body.value("home_id", Json());
    Json *row = home.is_number_integer() ? mall.block(home.get<int>()) : nullptr;
    return row && intOf(*row, "type_id") == type ? row : nullptr;
}

// The pointer is to the row inside mall.blocks; write through it at once, before the list changes
// again.
Json *appendedBlock(SandboxMall &mall, int type) {
    const int id = mall.nextBlockId();
    mall.blocks.push_back({{"id", id}, {"widget_id", type}, {"show_goods_count", 0}, {"type_id", type},
                           {"status", 1}, {"type_name", blockName(type).toStdString()}, {"goods_cols", 2},
                           {"goods_rows", 1}, {"widget", Json::object()}});
    return &mall.blocks.back();
}

SandboxReply saveCouponBlock(SandboxWorld &world, const SandboxRequest &r, bool create) {
    const Json body = r.jsonBody();
    // A body that is no object is turned into null here, so the one check below covers both it and
    // a missing "coupon".
    const Json coupon = body.is_object() ? body.value("coupon", Json()) : Json();
    if (!coupon.is_object() || !coupon.value("show_all", Json()).is_boolean())
        return SandboxReply::refusal(QStringLiteral("缺少优惠券设置"));
    SandboxMall &mall = world.mall();
    Json *row = create ? nullptr : homeBlock(mall, body, 12);
    if (!create && !row)
        return SandboxReply::refusal(QStringLiteral("组件不存在"));
    // Appended only after the checks, so a refused request leaves no empty block on the page.
    if (create)
        row = appendedBlock(mall, 12);
    // the coupons themselves are the service's: only the look is kept
    (*row)["widget"] = Json{{"color_style", coupon.value("color_style", Json())}, {"show_all", coupon["show_all"]}};
    return SandboxReply::ok();
}

SandboxReply saveSchemeBlock(SandboxWorld &world, Kind kind, const SandboxRequest &r, bool create) {
    const Json body = r.jsonBody();
    // This is the scheme's id, not the block's. It isn't compared with the one the block shows, so
    // a PUT may switch the block to another scheme of the same kind.
    const Json id = body.is_object() ? body.value("id", Json()) : Json();
    SandboxMall &mall = world.mall();
    // The scheme must exist in this kind: an id known only among the reach schemes is refused for
    // a limit block.
    if (!id.is_number_integer() || !mall.scheme(kind, id.get<int>()))
        return SandboxReply::refusal(QStringLiteral("活动不存在"));
    const int type = sandboxMallBlockType(kind);
    Json *row = create ? nullptr : homeBlock(mall, body, type);
    if (!create && !row)
        return SandboxReply::refusal(QStringLiteral("组件不存在"));
    // Pulls a number into the range and takes 1 when it is missing: 8 columns become 3, 0 becomes
    // 1. "goods_cols" falls back to 1 here, and to 2 in a brochure or category.
    const auto count = [&body](const char *key, int high) {
        const Json v = body.value(key, Json());
        return v.is_number_integer() ? std::clamp(v.get<int>(), 1, high) : 1;
    };
    // Their product goes into "show_goods_count": 2 columns × 3 rows store 6, which is also the
    // most cards the home page delivers for the block.
    const int cols = count("goods_cols", 3), rows = count("goods_rows", 6);
    if (create)
        row = appendedBlock(mall, type);
    (*row)["goods_cols"] = cols;
    (*row)["goods_rows"] = rows;
    (*row)["show_goods_count"] = cols * rows;
    (*row)["widget"] = Json{{"id", id}};
    return SandboxReply::ok();
}

} // namespace mall_offers

void register_mall_offers(SandboxServer &server) {
    using namespace mall_offers;
    SandboxWorld *world = &SandboxWorld::of(server);
    const QString GET = QStringLiteral("GET"), POST = QStringLiteral("POST"), PUT = QStringLiteral("PUT");
    server.route(POST, QStringLiteral("mall/coupon/info"), [world](const SandboxRequest &r) { return saveCoupon(*world, r, true); });
    server.route(PUT, QStringLiteral("mall/coupon/info"), [world](const SandboxRequest &r) { return saveCoupon(*world, r, false); });
    server.route(GET, QStringLiteral("mall/points/config"), [world](const SandboxRequest &) {
        const Json &points = world->mall().points;
        // A programme that is null or an empty object is answered as null, so the client has one
        // case to test.
        return SandboxReply::ok(points.is_object() && !points.empty() ? points : Json());
    });
    server.route(POST, QStringLiteral("mall/points/config"), [world](const SandboxRequest &r) { return savePoints(*world, r); });
    server.route(POST, QStringLiteral("mall/coupon/widget_info"),
                 [world](const SandboxRequest &r) { return saveCouponBlock(*world, r, true); });
    server.route(PUT, QStringLiteral("mall/coupon/widget_info"),
                 [world](const SandboxRequest &r) { return saveCouponBlock(*world, r, false); });
    // The three promotions differ only in path and kind and share saveSchemeBlock; the block type
    // follows from the kind.
    const std::pair<const char *, Kind> kinds[] = {{"limit", Kind::limit}, {"reach", Kind::reach}, {"special", Kind::special}};
    for (const auto &[name, kind] : kinds) {
        const QString path = QStringLiteral("mall/%1/widget_info").arg(QLatin1String(name));
        // `kind` is captured by value because the array ends with this function, while the
        // handlers run later.
        server.route(POST, path, [world, kind](const SandboxRequest &r) { return saveSchemeBlock(*world, kind, r, true); });
        server.route(PUT, path, [world, kind](const SandboxRequest &r) { return saveSchemeBlock(*world, kind, r, false); });
    }
}
