/*
 * Serves the price tracking report: two paged readings of the world's tracked prices, a save that
 * edits them, and a list of the bills behind them. Each handler first checks its query and answers
 * with a refusal naming the bad parameter, then asks the world's price track for the matching
 * entries. The goods, partner, level and bill texts are joined in while the reply is written.
 * Edits go into the same world that the readings use, so a later request goes through the same
 * price track object.
 */
#include "sandbox_books.h"
#include "sandbox_data.h"
#include "sandbox_goods.h"
#include "sandbox_partners.h"
#include "sandbox_price_track.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <cmath>

// The price tracking report, read from the world's tracked prices (the books'
// posted lines and the edits over them):
//   GET  report/price_track/list    page, page_size, asc|desc (update_time, pur_price, sale_price)
//                                   → per traded goods its latest purchase and sale price; "count" of the goods
//   GET  report/price_track/detail  page, page_size, tp_id and tp_type, goods_id (each optional)
//                                   → one record per goods, partner and level, one detail row per spec;
//                                   "count" of the detail rows of every record
//   POST report/price_track/detail  tp_id, tp_type, goods_id, level_id; {"track_data": [{spec_id, price,
//                                   discount, final_price}]} → the partner's tracked prices of the goods
//   GET  report/price_track/bill    goods_id, tp_id, desc=id, status → the partner's posted bills of the goods
namespace price_track_report {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::stdTextOf;

// The shared refusal text for a bad parameter, with the query key put in place of %1.
QString badKey(const char *key) { return QStringLiteral("参数 %1 无效").arg(QLatin1String(key)); }

// A whole number of the query: none when absent or empty; false when it is no number.
bool queryInt(const SandboxRequest &r, const char *key, std::optional<int> &out) {
    // Trimming first makes a value of only spaces count as absent.
    const QString v = r.queryValue(QLatin1String(key)).trimmed();
    if (v.isEmpty())
        return true;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        return false;
    // Written only on success, so the caller's optional stays empty both when the key is absent
    // and when it is refused. The return value tells the two apart.
    out = n;
    return true;
}

// Paging that was already checked: pagingOf lets only values of 1 and up through, which pageOf
// relies on for its offset.
struct Paging {
    int page = 1, pageSize = 20;
};
// Sets refusal only when it returns none, so callers test the result and not the text. A page of 0
// is refused rather than raised to 1; an absent one takes the default.
std::optional<Paging> pagingOf(const SandboxRequest &r, QString &refusal) {
    std::optional<int> page, size;
    if (!queryInt(r, "page", page) || (page && *page < 1)) {
        refusal = badKey("page");
        return std::nullopt;
    }
    if (!queryInt(r, "page_size", size) || (size && *size < 1)) {
        refusal = badKey("page_size");
        return std::nullopt;
    }
    return Paging{page.value_or(1), size.value_or(20)};
}

// Writes just the rows of the asked page, so the lookups inside the write callback aren't spent on
// the others. A page past the end gives an empty array.
template <class T, class F>
Json pageOf(const std::vector<T> &all, const Paging &p, F write) {
    Json rows = Json::array();
    // Both factors are widened before multiplying, so a large page number doesn't overflow int.
    // Page 3 of size 20 starts at index 40.
    const size_t from = size_t(p.page - 1) * size_t(p.pageSize);
    for (size_t i = from; i < all.size() && i < from + size_t(p.pageSize); ++i)
        rows.push_back(write(all[i]));
    return rows;
}

// Splits a time of the books into a day and the seconds since that day began, then prints both as
// one text.
std::string timeText(int time) {
    const int day = SandboxBooks::dayOf(time);
    // The day is taken as a Julian day number. Subtracting the time at which the day starts leaves
    // the seconds to add to midnight: 34200 gives 09:30:00.
    const QDateTime at(QDate::fromJulianDay(day), QTime(0, 0).addSecs(time - SandboxBooks::timeOfDay(day)));
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

SandboxReply list(const SandboxWorld &world, const SandboxRequest &r) {
    QString refusal;
    const std::optional<Paging> paging = pagingOf(r, refusal);
    if (!paging)
        return SandboxReply::refusal(refusal);
    using Sort = SandboxPriceTrack::ListSort;
    // Without asc or desc this stays none, and the order is whatever latest() gives for it.
    Sort sort = Sort::none;
    bool desc = false;
    // The keys are read in this order, so desc wins when both are given. A key that is present
    // with an empty or unknown column is refused, not ignored.
    for (const char *key : {"asc", "desc"}) {
        if (!r.hasQuery(QLatin1String(key)))
            continue;
        const QString v = r.queryValue(QLatin1String(key));
        if (v == QLatin1String("update_time"))
            sort = Sort::updateTime;
        else if (v == QLatin1String("pur_price"))
            sort = Sort::purPrice;
        else if (v == QLatin1String("sale_price"))
            sort = Sort::salePrice;
        else
            return SandboxReply::refusal(badKey(key));
        // Only the first letter is needed to tell the two keys apart.
        desc = key[0] == 'd';
    }
    // The whole sorted list is fetched before paging, since its size is the count in the reply.
    const auto all = world.priceTrack().latest(sort, desc);
    return SandboxReply::page(pageOf(all, *paging, [&world](const SandboxPriceTrack::Latest *g) {
        const Json *goods = world.goods().find(g->goodsId);
        // Stands in for goods that aren't found, so the row is still written. It must outlive the
        // reference gj below, which is why it is a named local.
        const Json none = Json::object();
        const Json &gj = goods ? *goods : none;
        return Json{{"goods_id", g->goodsId},
                    {"goods_code", stdTextOf(gj, "code")},
                    {"goods_name", stdTextOf(gj, "name")},
                    {"goods_photo", stdTextOf(gj, "photo")},
                    {"pur_price", g->purPrice ? Json(*g->purPrice) : Json()},
                    {"sale_price", g->salePrice ? Json(*g->salePrice) : Json()},
                    {"update_time", timeText(g->time)}};
    }), Json::object(), qint64(all.size()));
}

// Writes one record with its specs. Ids, prices and time come from the record itself and the
// descriptive texts from the world, so a record whose goods or partner is gone keeps its ids and
// prices.
Json recordJson(const SandboxWorld &world, const SandboxPriceTrack::Record &rec) {
    const Json none = Json::object();
    const Json *goods = world.goods().find(rec.goodsId);
    const Json *partner = world.partners().partner(rec.tpId);
    const Json &g = goods ? *goods : none;
    const Json &p = partner ? *partner : none;
    const Json level = SandboxWorld::findIn(world.priceLevels, rec.levelId);
    const Json specs = g.value("specs", Json::array());
    Json detail = Json::array();
    for (const SandboxPriceTrack::SpecPrice &s : rec.specs) {
        // A spec the goods no longer list keeps its prices and gets an empty name.
        const Json spec = sandboxFind(specs, "id", s.specId);
        detail.push_back({{"discount", s.discount},
                          {"final_price", s.finalPrice},
                          {"price", s.price},
                          {"spec_id", s.specId},
                          {"spec_name", spec.is_object() ? stdTextOf(spec, "name") : std::string()}});
    }
    return Json{{"detail", std::move(detail)},
                {"goods_code", stdTextOf(g, "code")},
                {"goods_id", rec.goodsId},
                {"goods_name", stdTextOf(g, "name")},
                {"goods_photo", stdTextOf(g, "photo")},
                {"tp_id", rec.tpId},
                {"tp_img", stdTextOf(p, "img")},
                {"tp_name", stdTextOf(p, "name")},
                {"tp_tel", stdTextOf(p, "tel")},
                {"level_id", rec.levelId},
                {"level_name", level.is_object() ? stdTextOf(level, "name") : std::string()},
                {"tp_type", intOf(p, "type")},
                {"update_time", timeText(rec.time)}};
}

// Goods and partner narrow the records inside the price track; the partner type is filtered here,
// because it is looked up on the partner.
SandboxReply detail(const SandboxWorld &world, const SandboxRequest &r) {
    QString refusal;
    const std::optional<Paging> paging = pagingOf(r, refusal);
    if (!paging)
        return SandboxReply::refusal(refusal);
    std::optional<int> goodsId, tpId, tpType;
    // Each key is paired with the optional it fills, so the three share one check and the refusal
    // can name the key that failed.
    for (auto [key, out] : {std::pair{"goods_id", &goodsId}, {"tp_id", &tpId}, {"tp_type", &tpType}})
        if (!queryInt(r, key, *out))
            return SandboxReply::refusal(badKey(key));
    // An absent id is passed as 0, so an explicit goods_id=0 or tp_id=0 has the same effect as
    // leaving the parameter out.
    std::vector<const SandboxPriceTrack::Record *> records =
        world.priceTrack().records(goodsId.value_or(0), tpId.value_or(0));
    // A type of 0 is still a filter here, unlike the ids above. With a type given, records of
    // unknown partners drop out; without one they stay, with blank partner texts.
    if (tpType)
        std::erase_if(records, [&](const SandboxPriceTrack::Record *rec) {
            const Json *p = world.partners().partner(rec->tpId);
            return !p || intOf(*p, "type") != *tpType;
        });
    // Counted after filtering and before paging. Three records with 2, 1 and 4 specs give a count
    // of 7, although page_size counts records and a size of 2 shows the first two.
    qint64 specRows = 0;
    for (const SandboxPriceTrack::Record *rec : records)
        specRows += qint64(rec->specs.size());
    return SandboxReply::page(
        pageOf(records, *paging, [&world](const SandboxPriceTrack::Record *rec) { return recordJson(world, *rec); }),
        Json::object(), specRows);
}

// Checks everything the edit depends on, from the query to each row of the body, and touches the
// price track only at the very end. Any refusal on the way leaves the tracked prices as they were.
SandboxReply save(SandboxWorld &world, const SandboxRequest &r) {
    std::optional<int> goodsId, tpId, tpType, levelId;
    // All four parameters are required. The second test asks whether the optional was filled, not
    // whether its number is nonzero, so a 0 gets past here and is left to the lookups below.
    for (auto [key, out] :
         {std::pair{"goods_id", &goodsId}, {"tp_id", &tpId}, {"tp_type", &tpType}, {"level_id", &levelId}})
        if (!queryInt(r, key, *out) || !*out)
            return SandboxReply::refusal(badKey(key));
    const Json *goods = world.goods().find(*goodsId);
    if (!goods)
        return SandboxReply::refusal(QStringLiteral("货品不存在"));
    const Json *partner = world.partners().partner(*tpId);
    // The type must agree with the stored partner, so a customer's id sent with another type is
    // refused as an unknown partner.
    if (!partner || intOf(*partner, "type") != *tpType)
        return SandboxReply::refusal(QStringLiteral("往来单位不存在"));
    if (SandboxWorld::findIn(world.priceLevels, *levelId).is_null())
        return SandboxReply::refusal(QStringLiteral("报价类型不存在"));
    const Json body = r.jsonBody();
    // find() is called only on an object. For any other body the first test below already refuses,
    // before the iterator is used.
    const auto list = body.is_object() ? body.find("track_data") : body.end();
    if (!body.is_object() || list == body.end() || !list->is_array() || list->empty())
        return SandboxReply::refusal(QStringLiteral("没有要修改的跟踪价"));
    const Json specs = goods->value("specs", Json::array());
    // Rows gather here first, so a bad third row can't leave the first two already entered.
    std::vector<SandboxPriceTrack::SpecPrice> prices;
    for (const Json &row : *list) {
        if (!row.is_object())
            return SandboxReply::refusal(badKey("track_data"));
        const int specId = intOf(row, "spec_id");
        // The spec must belong to these goods; a spec id of other goods is refused by number.
        if (!sandboxFind(specs, "id", specId).is_object())
            return SandboxReply::refusal(QStringLiteral("规格 %1 不属于该货品").arg(specId));
        // A key missing from the row is passed on as null. The three numbers are then checked
        // separately, and the final price is kept as sent, not computed from price and discount.
        const std::optional<double> price = sandboxPrice(row.value("price", Json()));
        const std::optional<double> discount = sandboxPrice(row.value("discount", Json()));
        const std::optional<double> finalPrice = sandboxPrice(row.value("final_price", Json()));
        // The finite check is needed besides the sign check, because NaN < 0 is false and would
        // pass.
        if (!price || !std::isfinite(*price) || *price < 0)
            return SandboxReply::refusal(QStringLiteral("价格不能为负数"));
        if (!discount || !std::isfinite(*discount) || *discount < 0)
            return SandboxReply::refusal(QStringLiteral("折扣不能为负数"));
        if (!finalPrice || !std::isfinite(*finalPrice) || *finalPrice < 0)
            return SandboxReply::refusal(badKey("final_price"));
        prices.push_back({.specId = specId, .price = *price, .discount = *discount, .finalPrice = *finalPrice});
    }
    // all or nothing: every row was checked before the first enters
    for (const auto &p : prices)
        world.priceTrack().edit(*goodsId, *tpId, *levelId, p);
    return SandboxReply::ok();
}

// Walks the goods' lines, folds them into one entry per bill, then writes the bills by id in the
// asked direction. Amounts are of these goods alone, while final_total is of the whole bill.
SandboxReply bills(const SandboxWorld &world, const SandboxRequest &r) {
    std::optional<int> goodsId, tpId, status;
    for (auto [key, out] : {std::pair{"goods_id", &goodsId}, {"tp_id", &tpId}, {"status", &status}})
        if (!queryInt(r, key, *out))
            return SandboxReply::refusal(badKey(key));
    if (!goodsId)
        return SandboxReply::refusal(badKey("goods_id"));
    // Only desc is checked and refused. The direction is decided by asc alone, so asc=id wins over
    // desc=id, and newest first is the default.
    if (r.hasQuery(QStringLiteral("desc")) && r.queryValue(QStringLiteral("desc")) != QLatin1String("id"))
        return SandboxReply::refusal(badKey("desc"));
    const bool oldestFirst = r.queryValue(QStringLiteral("asc")) == QLatin1String("id");
    const std::vector<SandboxBooks::Line> &lines = world.books().lines();
    // per bill its first line of the goods and the amount of all of them
    std::map<int, std::pair<int, double>> ofBill;
    // The price track gives positions in the books' line list, not the lines themselves, so both
    // must describe the same state of the books.
    for (const int i : world.priceTrack().linesOfGoods(*goodsId)) {
        const SandboxBooks::Line &l = lines[size_t(i)];
        // Lines no longer alive are left out of the amount as well as of the list. An absent
        // partner or status filter lets every value through.
        if (!l.alive || (tpId && l.tpId != *tpId) || (status && l.status != *status))
            continue;
        // try_emplace keeps an existing entry, so the first line stays and later ones only add
        // their amount. Lines of 30 and 12.5 on one bill give 42.5, with price and discount from
        // the first.
        auto [at, fresh] = ofBill.try_emplace(l.billId, i, 0.0);
        at->second.second += l.amount;
    }
    Json rows = Json::array();
    const auto write = [&](int billId, int line, double amount) {
        const Json bill = world.bills().find(billId);
        const SandboxBooks::Line &l = lines[size_t(line)];
        rows.push_back({{"account_time", stdTextOf(bill, "account_time")},
                        {"code", stdTextOf(bill, "code")},
                        {"comment", stdTextOf(bill, "comment")},
                        {"final_total", numOf(bill, "final_total")},
                        {"id", billId},
                        {"type_id", int(l.typeId)},
                        {"price", l.price},
                        {"discount", l.discount},
                        {"amount", sandbox_json::cents(amount)}});
    };
    // The map is ordered by bill id, so walking it forwards or backwards is all the sorting
    // needed.
    if (oldestFirst)
        for (const auto &[id, v] : ofBill)
            write(id, v.first, v.second);
    else
        for (auto it = ofBill.rbegin(); it != ofBill.rend(); ++it)
            write(it->first, it->second.first, it->second.second);
    return SandboxReply::ok(rows);
}

} // namespace
} // namespace price_track_report

void register_price_track_report(SandboxServer &server) {
    using namespace price_track_report;
    // The handlers keep this pointer and run after this function has returned, so the world must
    // outlive the routes.
    SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("report/price_track/list"),
                 [world](const SandboxRequest &r) { return list(*world, r); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/price_track/detail"),
                 [world](const SandboxRequest &r) { return detail(*world, r); });
    server.route(QStringLiteral("POST"), QStringLiteral("report/price_track/detail"),
                 [world](const SandboxRequest &r) { return save(*world, r); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/price_track/bill"),
                 [world](const SandboxRequest &r) { return bills(*world, r); });
}
