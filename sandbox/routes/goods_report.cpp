/*
 * Answers three report routes twice over, for sales and for purchases, with one set of functions
 * steered by a Kind value. Each handler turns the request into an engine query through readQuery,
 * resets its paging to take the whole result, narrows it to certain goods and runs sandboxReport.
 * Filtering by ranges, ordering by bill date, summing and cutting out the page happen here
 * afterwards, so totals cover the whole result and not just the page shown. Nothing is kept
 * between requests, and the world is only read.
 */
#include "sandbox_bills.h"
#include "sandbox_goods.h"
#include "sandbox_report.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QSet>
#include <algorithm>
#include <cmath>

// The goods purchase and sales totals, read from the books' report engine over
// the posted lines (sales: type 4 less returns 5; purchases: 1 less 2):
//   GET report/goods_sale/list     page, page_size, asc|desc (qty, total, count, profit; "" by goods id), q
//                                  (code, name or barcode), min_qty, max_qty, min_total, max_total (of a row's
//                                  net figures), attr_list (goods carrying any of the ids), start_time,
//                                  end_time (by date, both included), tp_id, whse_id, owner_id
//   GET report/goods_sale/info     goods_id, start_time, end_time → sales and returns apart, per SKU
//   GET report/goods_sale/history  page, page_size, goods_id, start_time, end_time → one row per bill, newest first, with
//                                  the whole result's "sum" (qty, total, profit) and "count" beside the page
//   GET report/goods_pur/…         the same for purchases (no profit)
namespace goods_report {
namespace {

using Json = nlohmann::ordered_json;
using Group = SandboxReportQuery::Group;
using Sort = SandboxReportQuery::Sort;
using sandbox_json::cents;
using sandbox_json::textOf;
using sandbox_json::tidy;

// Selects the bill types and whether profit is sent. returnType() must stay one of types(), since
// info tells its two result rows apart by that value alone.
struct Kind {
    bool sale;
    QList<int> types() const { return sale ? QList<int>{4, 5} : QList<int>{1, 2}; }
    int returnType() const { return sale ? 5 : 2; }
};

QString badKey(const char *key) { return QStringLiteral("参数 %1 无效").arg(QLatin1String(key)); }

// The keys each route reads itself; the engine reads the period, the partner,
// warehouse and staff, and the paging.
const QStringList kOwnKeys{"asc", "desc", "q", "min_qty", "max_qty", "min_total", "max_total", "attr_list",
                           "goods_id", "group", "sort", "type_id", "status", "shop_id", "class_id"};

// Holds either a query or a refusal text, so callers test for the string first; std::get throws on
// the wrong alternative. The bill types are set after reading, so they follow the route and not
// the request.
std::variant<SandboxReportQuery, QString> readQuery(const SandboxRequest &r, const Kind &kind) {
    auto read = SandboxReportQuery::read(r, {.group = Group::goods}, kOwnKeys);
    if (auto *q = std::get_if<SandboxReportQuery>(&read))
        q->types = kind.types();
    return read;
}

// A bound of a range: none when absent or empty; false when it is no number.
bool boundOf(const SandboxRequest &r, const char *key, std::optional<double> &out) {
    const QString v = r.queryValue(QLatin1String(key)).trimmed();
    // out is left untouched here, so the bound stays unset and inRange lets that side through.
    if (v.isEmpty())
        return true;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

// A missing, non-numeric, zero or negative id all give no value, which info and history answer
// with the same refusal.
std::optional<int> goodsIdOf(const SandboxRequest &r) {
    bool ok = false;
    const int id = r.queryValue(QStringLiteral("goods_id")).trimmed().toInt(&ok);
    return ok && id > 0 ? std::optional<int>(id) : std::nullopt;
}

// Both filters must pass, but within each one hit is enough. With q "tea" and attrs {3, 8}, goods
// named "Green Tea" with attr_list "8,12" match, and with attr_list "12" they don't. An empty
// filter lets everything through.
bool goodsMatches(const Json &goods, const QString &q, const QSet<int> &attrs) {
    if (!q.isEmpty()) {
        bool found = false;
        for (const char *key : {"code", "name", "barcode"})
            found = found || textOf(goods, key).contains(q, Qt::CaseInsensitive);
        if (!found)
            return false;
    }
    if (attrs.isEmpty())
        return true;
    // Ids are compared as numbers part by part; a plain text search would find 1 inside "12".
    for (const QString &part : textOf(goods, "attr_list").split(u',', Qt::SkipEmptyParts))
        if (attrs.contains(part.trimmed().toInt()))
            return true;
    return false;
}

// The text and attribute filters become goods ids in the query before the engine runs. The
// quantity and total ranges can only be applied to its rows afterwards, because they concern net
// sums that don't exist earlier.
SandboxReply list(const SandboxRequest &r, const SandboxWorld &world, Kind kind) {
    auto read = readQuery(r, kind);
    if (auto *refused = std::get_if<QString>(&read))
        return SandboxReply::refusal(*refused);
    SandboxReportQuery query = std::get<SandboxReportQuery>(read);
    // The wanted page is remembered here and taken out of the query: a page cut by the engine
    // would come out short after the range filter, and the totals would miss the other rows. A
    // page size of 0 means 50.
    const int page = query.page, pageSize = query.pageSize > 0 ? query.pageSize : 50;
    query.page = 1;
    query.pageSize = 0;

    // If both keys are sent, asc wins. With neither, the sort key is empty and the order is by
    // goods id.
    const bool ascending = r.hasQuery(QStringLiteral("asc"));
    const QString sortKey = r.queryValue(ascending ? QStringLiteral("asc") : QStringLiteral("desc")).trimmed();
    static const QHash<QString, Sort> sorts{{"", Sort::key},        {"qty", Sort::qty},     {"total", Sort::amount},
                                            {"count", Sort::bills}, {"profit", Sort::profit}};
    // This check must come before sorts.value below, which would quietly return a default Sort for
    // an unknown key.
    if (!sorts.contains(sortKey) || (!kind.sale && sortKey == QLatin1String("profit")))
        return SandboxReply::refusal(badKey(ascending ? "asc" : "desc"));
    query.sort = sorts.value(sortKey);
    // Order by goods id always runs upward, even when desc is sent with an empty value.
    query.desc = query.sort != Sort::key && !ascending;

    std::optional<double> minQty, maxQty, minTotal, maxTotal;
    const std::pair<const char *, std::optional<double> *> bounds[] = {
        {"min_qty", &minQty}, {"max_qty", &maxQty}, {"min_total", &minTotal}, {"max_total", &maxTotal}};
    // Each pair points at its own optional, so a good bound lands in the right variable, and the
    // first bad one ends the request under its own key.
    for (const auto &[key, bound] : bounds)
        if (!boundOf(r, key, *bound))
            return SandboxReply::refusal(badKey(key));
    QSet<int> attrs;
    for (const QString &part : r.queryValue(QStringLiteral("attr_list")).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        // One unreadable id refuses the whole request; skipping it would silently change what the
        // filter means.
        if (!ok)
            return SandboxReply::refusal(badKey("attr_list"));
        attrs.insert(id);
    }

    const QString q = r.queryValue(QStringLiteral("q")).trimmed();
    bool none = false;
    if (!q.isEmpty() || !attrs.isEmpty()) {
        for (const Json &g : world.goods().all())
            if (goodsMatches(g, q, attrs))
                query.goods.append(g.value("id", 0));
        none = query.goods.isEmpty(); // an empty list would take every goods
    }

    // When the filters matched no goods, rows stays empty and the reply still goes out in full,
    // with zero totals and an empty list.
    QList<SandboxReportRow> rows;
    if (!none)
        rows = sandboxReport(world, query).rows;
    // The slack keeps a value that equals the bound inside despite binary rounding: 0.1 + 0.2
    // gives 0.30000000000000004, which still passes a maximum of 0.3.
    const auto inRange = [](double v, const std::optional<double> &lo, const std::optional<double> &hi) {
        return (!lo || v >= *lo - 1e-9) && (!hi || v <= *hi + 1e-9);
    };
    // The ranges are tested on the figures as tidy and cents put them out, so a row is judged by
    // the same numbers the client sees.
    rows.removeIf([&](const SandboxReportRow &row) {
        return !inRange(tidy(row.qty), minQty, maxQty) || !inRange(cents(row.amount), minTotal, maxTotal);
    });

    // Adds up the unrounded figures of all rows left after the ranges and rounds once at the end.
    // Profit is summed for purchases too, but only sent for sales.
    SandboxReportRow sum;
    qint64 bills = 0;
    for (const SandboxReportRow &row : rows) {
        bills += row.bills;
        sum.qty += row.qty;
        sum.amount += row.amount;
        sum.profit += row.profit;
    }
    Json ls = Json::array();
    // Widened before multiplying, so a large page number doesn't overflow int. Page 3 of size 50
    // starts at index 100: of 120 rows it shows 100 to 119, and page 4 is empty.
    const qsizetype from = qsizetype(page - 1) * pageSize;
    for (qsizetype i = from; i < rows.size() && i < from + pageSize; ++i) {
        const SandboxReportRow &row = rows[i];
        // Goods that can't be found keep their row with empty texts, so the rows still agree with
        // the totals.
        const Json *goods = world.goods().find(row.key);
        Json out;
        out["id"] = row.key;
        out["code"] = goods ? goods->value("code", std::string()) : std::string();
        out["name"] = goods ? goods->value("name", std::string()) : std::string();
        out["unit_name"] = goods ? goods->value("unit_name", std::string()) : std::string();
        out["photo"] = goods ? goods->value("photo", std::string()) : std::string();
        out["count"] = row.bills;
        out["qty"] = tidy(row.qty);
        // The net quantity can be 0 when returns cancel sales, say 5 out and 5 back, so the
        // average price is guarded against dividing by it.
        out["price"] = row.qty == 0 ? 0.0 : tidy(row.amount / row.qty);
        out["total"] = cents(row.amount);
        if (kind.sale)
            out["profit"] = cents(row.profit);
        ls.push_back(std::move(out));
    }
    Json data;
    data["count"] = int(rows.size());
    data["bills"] = bills;
    data["qty"] = tidy(sum.qty);
    data["total"] = cents(sum.amount);
    if (kind.sale)
        data["profit"] = cents(sum.profit);
    data["ls"] = std::move(ls);
    return SandboxReply::ok(data);
}

// Looks an id up in one of the goods' own lists. Id 0 and an id the list doesn't hold both give an
// empty name.
std::string nameIn(const Json &goods, const char *list, int id) {
    if (!id)
        return std::string();
    const Json found = SandboxWorld::findIn(goods.value(list, Json::array()), id);
    return found.is_null() ? std::string() : found.value("name", std::string());
}

// Runs the engine twice on one query: by bill type for the headline figures, then by SKU for the
// detail rows.
SandboxReply info(const SandboxRequest &r, const SandboxWorld &world, Kind kind) {
    const std::optional<int> goodsId = goodsIdOf(r);
    if (!goodsId)
        return SandboxReply::refusal(badKey("goods_id"));
    const Json *goods = world.goods().find(*goodsId);
    if (!goods)
        return SandboxReply::refusal(QStringLiteral("货品不存在：%1").arg(*goodsId));
    auto read = readQuery(r, kind);
    if (auto *refused = std::get_if<QString>(&read))
        return SandboxReply::refusal(*refused);
    SandboxReportQuery query = std::get<SandboxReportQuery>(read);
    query.goods = {*goodsId};
    query.page = 1;
    query.pageSize = 0;
    query.group = Group::billType;
    SandboxReportRow out, back;
    // Under this grouping row.key is the bill type. A type with no row leaves its variable as
    // constructed.
    for (const SandboxReportRow &row : sandboxReport(world, query).rows)
        (row.key == kind.returnType() ? back : out) = row;

    const char *prefix = kind.sale ? "sale" : "pur";
    const auto key = [prefix](const char *name) { return std::string(prefix) + "_" + name; };
    Json data;
    data["id"] = *goodsId;
    data[key("count")] = out.bills;
    data[key("qty")] = tidy(out.qty);
    data[key("total")] = cents(out.amount);
    // Returns count against their sales in the engine; shown here as what went back.
    data["back_count"] = back.bills;
    data["back_qty"] = tidy(-back.qty);
    data["back_total"] = cents(-back.amount);
    // The price averages the outgoing lines alone, while the profit below adds back.profit and so
    // is net of returns.
    data["price"] = out.qty == 0 ? 0.0 : tidy(out.amount / out.qty);
    if (kind.sale)
        data["profit"] = cents(out.profit + back.profit);
    double stock = 0;
    // Stock is counted in each spec's own units, so it is brought to base units first: 3 boxes at
    // a rate of 12 and 4 single pieces make 40.
    for (const SandboxStock::Sku &s : world.stock().skus(0, *goodsId))
        stock += s.qty * world.goods().unitRate(*goodsId, s.key.specId);
    data["stock_qty"] = tidy(stock);

    // Only the grouping changes; goods, period and types stay, so the detail covers the same lines
    // as the figures above, with returns netted off.
    query.group = Group::sku;
    Json detail = Json::array();
    for (const SandboxReportRow &row : sandboxReport(world, query).rows) {
        const Json spec = SandboxWorld::findIn(goods->value("specs", Json::array()), row.specId);
        // Per SKU in the spec's units: the engine sums base units.
        const double rate = world.goods().unitRate(*goodsId, row.specId);
        // With a rate of 12, 24 base units worth 120 show as quantity 2 at price 60. A rate of 0
        // keeps the base quantity instead of dividing by it.
        const double qty = rate == 0 ? row.qty : row.qty / rate;
        detail.push_back({{"color_name", nameIn(*goods, "color", row.colorId)},
                          {"id", row.specId},
                          {"price", qty == 0 ? 0.0 : tidy(row.amount / qty)},
                          {"qty", tidy(qty)},
                          {"size_name", nameIn(*goods, "size", row.sizeId)},
                          {"spec_name", spec.is_null() ? goods->value("unit_name", std::string())
                                                       : spec.value("name", std::string())},
                          {"total", cents(row.amount)}});
    }
    data["detail"] = std::move(detail);
    return SandboxReply::ok(data);
}

SandboxReply history(const SandboxRequest &r, const SandboxWorld &world, Kind kind) {
    const std::optional<int> goodsId = goodsIdOf(r);
    if (!goodsId)
        return SandboxReply::refusal(badKey("goods_id"));
    if (!world.goods().find(*goodsId))
        return SandboxReply::refusal(QStringLiteral("货品不存在：%1").arg(*goodsId));
    auto read = readQuery(r, kind);
    if (auto *refused = std::get_if<QString>(&read))
        return SandboxReply::refusal(*refused);
    SandboxReportQuery query = std::get<SandboxReportQuery>(read);
    const int page = query.page, pageSize = query.pageSize > 0 ? query.pageSize : 50;
    query.goods = {*goodsId};
    query.page = 1;
    query.pageSize = 0;
    query.group = Group::bill;

    // The engine's row carries the figures; the bill supplies the date needed for sorting, so it
    // is fetched for every row before the page is cut.
    struct Row {
        SandboxReportRow figures;
        Json bill;
        QString date;
    };
    QList<Row> rows;
    for (const SandboxReportRow &f : sandboxReport(world, query).rows) {
        Json bill = world.bills().find(f.key);
        const QString date = textOf(bill, "date");
        rows.append({f, std::move(bill), date});
    }
    // Dates are compared as text, the greater first; on the same date the higher bill id comes
    // first, which keeps pages steady between requests.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.date != b.date ? a.date > b.date : a.figures.key > b.figures.key;
    });
    Json out = Json::array();
    const qsizetype from = qsizetype(page - 1) * pageSize;
    for (qsizetype i = from; i < rows.size() && i < from + pageSize; ++i) {
        const Row &row = rows[i];
        const auto tp = row.bill.find("tp_id");
        Json line;
        line["date"] = row.date.toStdString();
        line["id"] = row.figures.key;
        if (kind.sale)
            line["profit"] = cents(row.figures.profit);
        line["qty"] = tidy(row.figures.qty);
        line["total"] = cents(row.figures.amount);
        line["tp_id"] = tp != row.bill.end() && tp->is_number_integer() ? tp->get<int>() : 0;
        // value() with a string default throws when the key holds null or a number, so the field
        // is read as plain Json and tested before it is taken as text.
        line["tp_name"] = row.bill.value("tp_name", Json(std::string())).is_string()
                              ? row.bill.value("tp_name", std::string())
                              : std::string();
        line["type_id"] = row.bill.value("type_id", 0);
        if (kind.sale)
            line["summary"] = row.bill.value("summary", Json(std::string())).is_string()
                                  ? row.bill.value("summary", std::string())
                                  : std::string();
        out.push_back(std::move(line));
    }
    Json sum{{"qty", 0.0}, {"total", 0.0}};
    // Adds the figures already rounded per bill, so the sum matches the lines a client adds up
    // itself; list rounds only its final sums.
    double qty = 0, total = 0, profit = 0;
    for (const Row &row : rows) {
        qty += tidy(row.figures.qty);
        total += cents(row.figures.amount);
        profit += cents(row.figures.profit);
    }
    sum["qty"] = tidy(qty);
    sum["total"] = cents(total);
    if (kind.sale)
        sum["profit"] = cents(profit);
    return SandboxReply::page(out, sum, qint64(rows.size()));
}

} // namespace
} // namespace goods_report

void register_goods_report(SandboxServer &server) {
    SandboxWorld *world = &SandboxWorld::of(server);
    // kind is copied into each lambda because the loop variable is gone long before a request
    // arrives.
    for (const bool sale : {true, false}) {
        const goods_report::Kind kind{sale};
        const QString base = sale ? QStringLiteral("report/goods_sale/") : QStringLiteral("report/goods_pur/");
        server.route(QStringLiteral("GET"), base + QStringLiteral("list"),
                     [world, kind](const SandboxRequest &r) { return goods_report::list(r, *world, kind); });
        server.route(QStringLiteral("GET"), base + QStringLiteral("info"),
                     [world, kind](const SandboxRequest &r) { return goods_report::info(r, *world, kind); });
        server.route(QStringLiteral("GET"), base + QStringLiteral("history"),
                     [world, kind](const SandboxRequest &r) { return goods_report::history(r, *world, kind); });
    }
}
