/*
 * Serves five dashboard figures over GET: today's sales and receipts, a paged sales trend, the
 * goods ranking, one user's own sales and the split of stock. Where a route takes a query, it is
 * checked first; one function then walks the bills, money movements or stock and returns JSON.
 * These functions only read the world and keep nothing between calls. Money sums stay unrounded
 * while they grow and pass through blockCents when a row is built.
 */
#include "sandbox_accounts.h"
#include "clock/clock.h"
#include "sandbox_bills.h"
#include "sandbox_firm.h"
#include "sandbox_goods.h"
#include "sandbox_money.h"
#include "sandbox_report.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>

// The figures of the dashboard blocks, worked out from the firm's posted bills
// and money movements at each request, so a bill posted a moment ago shows.
// The sales trend's first page also tells "sum" and "count" of every page together.
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::textOf;

constexpr int kSaleType = 4;
constexpr int kReceiptType = 14;

// Rounds to two decimals with halves away from zero: 0.125 becomes 12.5, then 13, then 0.13.
double blockCents(double v) { return std::round(v * 100) / 100; }

// Cuts a date to its first ten characters, the yyyy-MM-dd part, so days compare correctly as plain
// text.
QString billDay(const Json &bill) { return textOf(bill, "date").left(10); }

bool posted(const Json &bill) { return intOf(bill, "status") >= 1; }

Json todaySale(const SandboxWorld &world) {
    const QString today = Clock::today().toString(Qt::ISODate);
    int count = 0;
    double qty = 0, total = 0;
    for (const Json &bill : world.bills().stored()) {
        if (!posted(bill) || intOf(bill, "type_id") != kSaleType || billDay(bill) != today)
            continue;
        ++count;
        qty += numOf(bill, "qty");
        total += numOf(bill, "final_total");
    }
    // Receipts: the money that receipt bills brought into the accounts today.
    QSet<int> receipts;
    double back = 0;
    for (const SandboxMoneyMove &m : world.money().moves()) {
        if (m.typeId != kReceiptType || m.date != today)
            continue;
        // A set, because one receipt can bring in several movements: 60 and 40 from the same bill
        // give back_count 1 and back_total 100.
        receipts.insert(m.billId);
        back += m.money;
    }
    return Json{{"count", count}, {"qty", qty}, {"total", blockCents(total)},
                {"back_count", int(receipts.size())}, {"back_total", blockCents(back)}};
}

// The periods `from` to `from + size − 1` counted back from today (0: today or
// this month), newest first: the posted sales (the report engine's amounts) and
// the money that sales paid at once and receipts brought in. Pages after the
// first end with the world's year (the 365 days up to today).
Json saleTrend(const SandboxWorld &world, bool monthly, int from, int size, bool firstPage) {
    const QDate today = Clock::today();
    const QDate yearStart = today.addDays(-364);
    // Months are stepped from the 1st because addMonths shortens a day the target month lacks:
    // from the 31st, a step back could land on the 30th or 28th.
    const QDate thisMonth(today.year(), today.month(), 1);
    auto periodStart = [&](int back) { return monthly ? thisMonth.addMonths(-back) : today.addDays(-back); };
    // These keys must match the text of sandboxReportPeriodText: sales are stored under that text
    // and looked up under this one, so a difference would show as zero sales and not as an error.
    auto periodOf = [monthly](const QDate &d) {
        return monthly ? d.toString(QStringLiteral("yyyy-MM")) : d.toString(Qt::ISODate);
    };
    int last = from + size - 1;
    // A month still belongs to the year when its last day does. On 15 May with 12 months a page,
    // page 2 asks for periods 12 to 23 and keeps only 12, last year's May. A page wholly before
    // the year becomes an empty list.
    if (!firstPage)
        while (last >= from && (monthly ? periodStart(last).addMonths(1).addDays(-1) : periodStart(last)) < yearStart)
            --last;
    Json out = Json::array();
    if (last < from)
        return out;
    SandboxReportQuery query;
    query.types = {kSaleType};
    query.group = monthly ? SandboxReportQuery::Group::month : SandboxReportQuery::Group::day;
    query.start = periodStart(last);
    query.end = monthly ? periodStart(from).addMonths(1).addDays(-1) : periodStart(from);
    QHash<QString, double> sales, cash;
    for (const SandboxReportRow &row : sandboxReport(world, query).rows)
        sales[sandboxReportPeriodText(query.group, row.key)] += row.amount;
    // The money uses the same two bounds as the report, so both figures of a row cover the same
    // days.
    const QString first = query.start.toString(Qt::ISODate), end = query.end.toString(Qt::ISODate);
    for (const SandboxMoneyMove &m : world.money().moves())
        if ((m.typeId == kSaleType || m.typeId == kReceiptType) && m.date >= first && m.date <= end) {
            const QDate d = QDate::fromString(m.date, Qt::ISODate);
            if (d.isValid())
                cash[periodOf(d)] += m.money;
        }
    // Every period gets a row, since value() gives 0 where nothing was sold or paid. The id counts
    // on across pages: with 7 a page, page 2 starts at i = 7 and id 8.
    for (int i = from; i <= last; ++i) {
        const QString key = periodOf(periodStart(i));
        out.push_back(Json{{"id", i + 1}, {"date", key.toStdString()}, {"sale_total", blockCents(sales.value(key))},
                           {"cash_money", blockCents(cash.value(key))}});
    }
    return out;
}

// The days, or the months that end in it, of the world's year (the 365 days up to today).
int yearPeriods(bool monthly) {
    if (!monthly)
        return 365;
    const QDate today = Clock::today();
    const QDate yearStart = today.addDays(-364);
    int months = 0;
    // The same test as the trimming in saleTrend, and it must stay so, or the first page's totals
    // would cover other periods than the pages show. It gives 13 on 15 May, when last year's May
    // still counts, and 12 on 31 May, when it has just dropped out.
    for (QDate m(today.year(), today.month(), 1); m.addMonths(1).addDays(-1) >= yearStart; m = m.addMonths(-1))
        ++months;
    return months;
}

// The goods sold in the last 30 days by amount ("total") or quantity ("qty"), ten at most.
Json goodsRank(const SandboxWorld &world, bool byQty) {
    const QString since = Clock::today().addDays(-29).toString(Qt::ISODate);
    QHash<int, std::pair<double, double>> sold; // goods id: qty, total
    // Ids in the order first met, as a QHash has no dependable order of its own; the stable sort
    // then keeps this order for equal figures.
    QList<int> order;
    for (const Json &bill : world.bills().stored()) {
        if (!posted(bill) || intOf(bill, "type_id") != kSaleType || billDay(bill) < since)
            continue;
        for (const Json &g : bill.value("rows", Json::array())) {
            const int id = intOf(g, "goods_id");
            if (!sold.contains(id))
                order.append(id);
            sold[id].first += numOf(g, "qty");
            sold[id].second += numOf(g, "total");
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return byQty ? sold[a].first > sold[b].first : sold[a].second > sold[b].second;
    });
    Json out = Json::array();
    for (int id : order.mid(0, 10)) {
        // Goods that are not found keep their place and figures, with empty texts.
        const Json *goods = world.goods().find(id);
        out.push_back(Json{{"id", id},
                           {"code", goods ? goods->value("code", std::string()) : std::string()},
                           {"name", goods ? goods->value("name", std::string()) : std::string()},
                           {"photo", goods ? goods->value("photo", std::string()) : std::string()},
                           {"qty", sold[id].first},
                           {"total", blockCents(sold[id].second)}});
    }
    return out;
}

// The signed-in user's sales per day of the period, and their sum.
Json myPerformance(const SandboxWorld &world, int ownerId, const QDate &from, const QDate &to) {
    // Sorted by ISO day, which is also time order. Days without a sale have no entry, unlike the
    // periods of saleTrend.
    QMap<QString, double> days;
    double sum = 0;
    for (const Json &bill : world.bills().stored()) {
        if (!posted(bill) || intOf(bill, "type_id") != kSaleType || intOf(bill, "owner_id") != ownerId)
            continue;
        const QDate d = QDate::fromString(billDay(bill), Qt::ISODate);
        if (!d.isValid() || d < from || d > to)
            continue;
        days[billDay(bill)] += numOf(bill, "final_total");
        // Summed from the unrounded amounts, so it can differ from the shown days added up: two
        // days of 0.125 show 0.13 each but 0.25 together.
        sum += numOf(bill, "final_total");
    }
    Json list = Json::array();
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        list.push_back(Json{{"date", it.key().toStdString()}, {"total", blockCents(it.value())}});
    return Json{{"sale_list", list}, {"sum_total", blockCents(sum)}};
}

// Gives an empty name when findIn answers with no object, so a stock row is kept even if its class
// or warehouse is not found.
std::string blockNameIn(const Json &list, int id) {
    const Json found = SandboxWorld::findIn(list, id);
    return found.is_object() ? found.value("name", std::string()) : std::string();
}

// The stock by goods class and warehouse: quantity and value at the spec's cost.
Json stockRatio(const SandboxWorld &world) {
    struct Cell {
        int classId = 0, whseId = 0;
        double qty = 0, total = 0;
    };
    QList<Cell> cells;
    // Maps class and warehouse to a position in cells. A position stays right when append moves
    // the elements, which a pointer would not.
    QHash<QPair<int, int>, qsizetype> at;
    for (const SandboxStock::Sku &sku : world.stock().allSkus()) {
        // Only an exact zero is left out; a negative quantity still lowers its cell.
        if (sku.qty == 0)
            continue;
        const Json *goods = world.goods().find(sku.key.goodsId);
        if (!goods)
            continue;
        const QPair<int, int> key(intOf(*goods, "class_id"), sku.key.whseId);
        if (!at.contains(key)) {
            at.insert(key, cells.size());
            cells.append(Cell{.classId = key.first, .whseId = key.second});
        }
        Cell &c = cells[at.value(key)];
        c.qty += sku.qty;
        // Valued sku by sku before adding, as the value depends on goods, warehouse and spec, and
        // one cell can span several of them.
        c.total += world.books().skuValue(sku.key.goodsId, sku.key.whseId, sku.key.specId, sku.qty);
    }
    Json out = Json::array();
    for (const Cell &c : cells)
        out.push_back(Json{{"classId", c.classId},
                           {"class_name", blockNameIn(world.goodsClasses, c.classId)},
                           {"whse_id", c.whseId},
                           {"whse_name", blockNameIn(world.warehouses, c.whseId)},
                           {"stock_qty", c.qty},
                           {"stock_total", blockCents(c.total)}});
    return out;
}

} // namespace

void register_home_block(SandboxServer &server) {
    // The route lambdas keep this pointer, so the world must live as long as they do.
    const SandboxWorld *world = &SandboxWorld::of(server);

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/sale"),
                 [world](const SandboxRequest &) { return SandboxReply::ok(todaySale(*world)); });

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/sale_trend"), [world](const SandboxRequest &r) {
        const QString type = r.queryValue(QStringLiteral("date_type"));
        if (type != QLatin1String("day") && type != QLatin1String("month"))
            return SandboxReply::refusal(QStringLiteral("date_type 须为 day 或 month"));
        bool ok = false;
        const int asked = r.queryValue(QStringLiteral("page_size")).toInt(&ok);
        // 0 stands for a bad size: "abc", 0 and -5 are refused, while too large a size is cut, so
        // 200 days become 90.
        const int size = ok && asked > 0 ? std::min(asked, type == QLatin1String("day") ? 90 : 24) : 0;
        if (!size)
            return SandboxReply::refusal(QStringLiteral("page_size 无效"));
        int page = 1;
        if (r.hasQuery(QStringLiteral("page"))) {
            page = r.queryValue(QStringLiteral("page")).toInt(&ok);
            if (!ok || page < 1)
                return SandboxReply::refusal(QStringLiteral("page 无效"));
        }
        const bool monthly = type == QLatin1String("month");
        Json rows = saleTrend(*world, monthly, (page - 1) * size, size, page == 1);
        if (page > 1)
            return SandboxReply::ok(rows);
        // The first page tells what every page together holds (itself whole, then the rest of the
        // world's year): their periods and sums.
        const Json whole = saleTrend(*world, monthly, 0, std::max(size, yearPeriods(monthly)), true);
        // At least the whole year is summed, or the page itself if longer: 24 months asked give 24
        // periods, not 12 or 13. The amounts added are the rounded ones of the rows, so the totals
        // agree with the figures shown.
        double sales = 0, cash = 0;
        for (const Json &p : whole) {
            sales += p.value("sale_total", 0.0);
            cash += p.value("cash_money", 0.0);
        }
        return SandboxReply::page(std::move(rows), Json{{"sale_total", blockCents(sales)}, {"cash_money", blockCents(cash)}},
                                  qint64(whole.size()));
    });

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/goods_rank"), [world](const SandboxRequest &r) {
        const QString type = r.queryValue(QStringLiteral("rank_type"));
        if (type != QLatin1String("total") && type != QLatin1String("qty"))
            return SandboxReply::refusal(QStringLiteral("rank_type 须为 total 或 qty"));
        return SandboxReply::ok(goodsRank(*world, type == QLatin1String("qty")));
    });

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/my_performance"), [world](const SandboxRequest &r) {
        const QString type = r.queryValue(QStringLiteral("date_type"));
        const auto begin = sandbox_query::timeOf(r, "begin_date"), end = sandbox_query::timeOf(r, "end_date");
        if (type != QLatin1String("month") && type != QLatin1String("quarter"))
            return SandboxReply::refusal(QStringLiteral("date_type 须为 month 或 quarter"));
        if (!begin || !end || *end < *begin)
            return SandboxReply::refusal(QStringLiteral("时间范围无效"));
        const auto login = sandboxLoginRecord(r.account);
        // Without a login record the owner is 0, so only bills whose owner_id reads 0 can match.
        const int owner = login ? intOf(*login, "owner_id") : 0;
        return SandboxReply::ok(myPerformance(*world, owner, begin->date(), end->date()));
    });

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/stock_ratio"),
                 [world](const SandboxRequest &r) {
                     Json cells = stockRatio(*world);
                     // The cells are built alike for everyone and the value is taken out here, so
                     // another caller of stockRatio has to make the same check. The key is
                     // removed, not set to zero.
                     if (!sandboxUserSeesCost(*world, r.account))
                         for (auto &c : cells)
                             c.erase("stock_total"); // a cost figure
                     return SandboxReply::ok(cells);
                 });
}
