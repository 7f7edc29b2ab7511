/*
 * Answers the mall requests from the sandbox world: lists of promotion schemes, their removal, the
 * history of shared goods and a short goods look-up. The list handlers check the paging first,
 * gather pointers to the matching records and let sandboxPage cut out the page and build its rows.
 * The four scheme kinds share schemeList and removeScheme, with the kind fixed when register_mall
 * creates each route. State lives in SandboxWorld and SandboxShares, so a scheme removed by one
 * request is gone from the next list.
 */
#include "sandbox_data.h"
#include "sandbox_mall.h"
#include "sandbox_server.h"
#include "sandbox_shares.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QStringList>
#include <algorithm>

// The firm's mall, kept in the world's SandboxMall:
//   GET    other/config/mall        the mall settings
//   GET    mall/coupon/list         page, page_size, status (0 expired, 1 valid, 2 all) → coupons, newest
//                                   first; "expire" when the last day is before today
//   GET    mall/limit/list          page, page_size → limited-time discount schemes, newest first
//   GET    mall/reach/list          page, page_size → full-reduction schemes
//   GET    mall/special/list        page, page_size → special-price schemes
//   DELETE mall/{coupon,limit,reach,special}/info   id; the blocks that showed the scheme lose it
//   GET    mina/share/scene         page, page_size → the saved shares of this run, newest first, then
//                                   the history before it
//   POST   base/goods/raw_goods_list {"goods_id_list"} → the goods known of them in ascending id
//                                   order, with the default price level's price of the default spec
namespace {

using Json = nlohmann::ordered_json;
using Kind = SandboxMall::Kind;
using sandbox_json::intOf;
using sandbox_json::textOf;

struct Paging {
    int page = 0;
    int size = 0;
};

// Both values must be whole numbers, with page counted from 1 and page_size from 1 to 1000. Page
// 0, size 1001 or text that is not a number gives nullopt, which the callers turn into badPaging.
std::optional<Paging> pagingOf(const SandboxRequest &r) {
    bool pageOk = false, sizeOk = false;
    const Paging p{r.queryValue(QStringLiteral("page")).toInt(&pageOk),
                   r.queryValue(QStringLiteral("page_size")).toInt(&sizeOk)};
    if (!pageOk || !sizeOk || p.page < 1 || p.size < 1 || p.size > 1000)
        return std::nullopt;
    return p;
}

SandboxReply badPaging() { return SandboxReply::refusal(QStringLiteral("分页参数不正确")); }

// The record with only these keys, in this order.
Json keysOf(const Json &record, std::initializer_list<const char *> keys) {
    Json out = Json::object();
    for (const char *key : keys)
        out[key] = record.value(key, Json());
    return out;
}

// Each kind has its own set and order of fields; a field added to the stored scheme stays out of
// these lists until it is named here. Coupons leave the switch and are returned whole.
Json listRow(Kind kind, const Json &s) {
    switch (kind) {
    case Kind::limit:
        return keysOf(s, {"begin_date", "create_time", "day_begin_time", "day_end_time", "end_date", "firm_id", "id",
                          "name", "repeat_days", "repeat_type", "select_goods_type", "status", "user_id"});
    case Kind::reach:
        return keysOf(s, {"begin_date", "create_time", "end_date", "firm_id", "id", "name", "select_goods_type",
                          "status", "tp_list", "user_id", "repeat_other_promote"});
    case Kind::special:
        return keysOf(s, {"begin_date", "create_time", "day_begin_time", "day_end_time", "end_date", "firm_id", "id",
                          "name", "repeat_days", "repeat_type", "status", "tp_list", "user_id"});
    case Kind::coupon: break;
    }
    return s;
}

// Compares whole days, so the time after the first ten characters is cut off: "2024-05-31
// 12:00:00" is still valid on 31 May and expired on 1 June. A missing or unreadable date counts as
// not expired.
bool expired(const Json &coupon, const QDate &today) {
    const QDate last = QDate::fromString(textOf(coupon, "end_date").left(10), Qt::ISODate);
    return last.isValid() && last < today;
}

SandboxReply schemeList(const SandboxWorld &world, Kind kind, const SandboxRequest &r) {
    const auto paging = pagingOf(r);
    if (!paging)
        return badPaging();
    // Stays empty for the kinds other than coupon, which switches the filter below off for them.
    std::optional<int> status;
    if (kind == Kind::coupon) {
        bool ok = false;
        status = r.queryValue(QStringLiteral("status")).toInt(&ok);
        if (!ok || *status < 0 || *status > 2)
            return SandboxReply::refusal(QStringLiteral("优惠券状态不正确"));
    }
    // Holds pointers and not copies, so the schemes must stay where they are until sandboxPage has
    // built the rows.
    std::vector<const Json *> found;
    for (const Json &s : world.mall().schemes(kind)) {
        // Skips a coupon whose state differs from the wanted one. With status 0 the right side is
        // true and valid coupons are dropped; with status 1 it is false and expired ones are
        // dropped; 2 keeps both.
        if (status && *status != 2 && expired(s, world.today) != (*status == 0))
            continue;
        found.push_back(&s);
    }
    // Stable, so schemes that compare as equal keep their stored order and do not move between
    // pages from one request to the next.
    std::stable_sort(found.begin(), found.end(), [](const Json *a, const Json *b) { return sandboxNewerFirst(*a, *b); });
    return SandboxReply::ok(sandboxPage(found, paging->page, paging->size, [&](const Json &s) {
        Json row = listRow(kind, s);
        if (kind == Kind::coupon)
            row["expire"] = expired(s, world.today);
        return row;
    }));
}

SandboxReply removeScheme(SandboxWorld &world, Kind kind, const SandboxRequest &r) {
    bool ok = false;
    const int id = r.queryValue(QStringLiteral("id")).toInt(&ok);
    // The number is tested before remove is called, so an unreadable id cannot be taken for scheme
    // 0. A second delete of the same id is refused, as remove then finds nothing.
    if (!ok || !world.mall().remove(kind, id))
        return SandboxReply::refusal(QStringLiteral("活动不存在"));
    return SandboxReply::ok();
}

QString ownerName(const SandboxWorld &world, int id) {
    return textOf(SandboxWorld::findIn(world.owners, id), "name");
}

SandboxReply shareList(const SandboxWorld &world, SandboxShares &shares, const SandboxRequest &r) {
    const auto paging = pagingOf(r);
    if (!paging)
        return badPaging();
    Json rows = Json::array();
    const auto &scenes = shares.scenes();
    // Walks from the newest scene back to the oldest. The iterator is stepped back at the top of
    // the body, before it is read, since end() itself holds no scene; this also keeps the continue
    // below from looping for ever.
    for (auto it = scenes.end(); it != scenes.begin();) {
        const SandboxShares::Scene &s = *--it;
        if (!s.saved)
            continue;
        QStringList ids, names;
        // The ids are all listed, but a name is added only for goods the world still knows. With
        // goods 5, 6 and 7 and no record of 6, ids is "5,6,7", count is 3 and names has two
        // entries.
        for (int id : s.goodsIds) {
            ids << QString::number(id);
            if (const Json *g = world.goods().find(id))
                names << textOf(*g, "name");
        }
        rows.push_back({{"count", s.goodsIds.size()},
                        {"create_time", s.created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()},
                        {"id", s.id},
                        {"ids", ids.join(u',').toStdString()},
                        {"names", names.join(u',').toStdString()},
                        {"owner_id", s.ownerId},
                        {"owner_name", ownerName(world, s.ownerId).toStdString()},
                        {"share_type", s.shareType},
                        {"code_image", s.codeImage.toStdString()},
                        {"tips", s.tips.toStdString()}});
    }
    for (const auto &h : world.mall().shares)
        rows.push_back(h);
    // Pointers are taken only now that rows is complete, because a push_back may move the array's
    // elements and leave earlier pointers dangling.
    std::vector<const Json *> all;
    for (const auto &row : rows)
        all.push_back(&row);
    return SandboxReply::ok(sandboxPage(all, paging->page, paging->size, [](const Json &row) { return row; }));
}

SandboxReply rawGoods(const SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    // A body that is no object, or one without the list, becomes null and is refused below. An
    // empty list is accepted and gives an empty answer.
    const Json ids = body.is_object() ? body.value("goods_id_list", Json()) : Json();
    if (!ids.is_array())
        return SandboxReply::refusal(QStringLiteral("缺少 goods_id_list"));
    QList<int> wanted;
    for (const auto &id : ids) {
        // One entry of the wrong type refuses the whole request; no partial list is returned.
        if (!id.is_number_integer())
            return SandboxReply::refusal(QStringLiteral("goods_id_list 只能是整数"));
        wanted.append(id.get<int>());
    }
    // std::unique removes only neighbouring duplicates, so the sort has to come first: 7, 3, 7
    // becomes 3, 7, 7 and then 3, 7. It also gives the ascending order of the answer.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // Turned into text because the prices of a spec are looked up by level id as a JSON object
    // key.
    const std::string level = std::to_string(world.systemConfig.value("default_price_level_id", 0));
    Json rows = Json::array();
    for (int id : wanted) {
        const Json *g = world.goods().find(id);
        if (!g)
            continue;
        // Stays null when the default spec is not found or has no price for this level; the goods
        // are listed all the same.
        Json price;
        const Json spec = sandboxFind(g->value("specs", Json::array()), "id", g->value("default_spec_id", Json()));
        if (spec.is_object() && spec.contains("prices") && spec["prices"].contains(level))
            price = spec["prices"][level];
        rows.push_back({{"code", g->value("code", Json(""))},
                        {"id", id},
                        {"name", g->value("name", Json(""))},
                        {"photo", g->value("photo", Json(""))},
                        {"price", price}});
    }
    return SandboxReply::ok(rows);
}

} // namespace

void register_mall(SandboxServer &server) {
    // The handlers keep copies of these pointers, so the world and the shares must live as long as
    // the routes do.
    SandboxWorld *world = &SandboxWorld::of(server);
    SandboxShares *shares = &SandboxShares::of(server);
    const QString GET = QStringLiteral("GET"), DEL = QStringLiteral("DELETE");
    server.route(GET, QStringLiteral("other/config/mall"),
                 [world](const SandboxRequest &) { return SandboxReply::ok(world->mall().config); });
    const std::pair<const char *, Kind> kinds[] = {
        {"coupon", Kind::coupon}, {"limit", Kind::limit}, {"reach", Kind::reach}, {"special", Kind::special}};
    // Gives each kind its two routes; "coupon", for example, makes mall/coupon/list and
    // mall/coupon/info. A new kind needs an entry in the table above and its fields in listRow.
    for (const auto &[name, kind] : kinds) {
        const QString base = QStringLiteral("mall/") + QLatin1String(name);
        server.route(GET, base + QStringLiteral("/list"),
                     [world, kind](const SandboxRequest &r) { return schemeList(*world, kind, r); });
        server.route(DEL, base + QStringLiteral("/info"),
                     [world, kind](const SandboxRequest &r) { return removeScheme(*world, kind, r); });
    }
    server.route(GET, QStringLiteral("mina/share/scene"),
                 [world, shares](const SandboxRequest &r) { return shareList(*world, *shares, r); });
    server.route(QStringLiteral("POST"), QStringLiteral("base/goods/raw_goods_list"),
                 [world](const SandboxRequest &r) { return rawGoods(*world, r); });
}
