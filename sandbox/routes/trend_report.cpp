/*
 * Builds three read-only lists, of customers, of bills, and of one staff member's results. The
 * sales and performance lists ask the report engine which bills count and for what amounts, then
 * fetch those bills, order them and cut the page here; the engine's own paging is therefore
 * overridden. The list of bills that brought money goes through the money moves instead and takes
 * just the period from the query. Paging is checked first in each handler, before any report is
 * computed.
 */
#include "sandbox_bills.h"
#include "sandbox_books.h"
#include "sandbox_customer_trend.h"
#include "sandbox_goods.h"
#include "sandbox_money.h"
#include "sandbox_partners.h"
#include "sandbox_report.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QHash>
#include <algorithm>

// The lists behind the trend and staff figures, read from the partners, the
// posted bills and the books' report engine:
//   GET report/customer/list       page, page_size, start_time, end_time, type (new, active, lazy, birthday)
//                                  → the customers behind the figure, the most recent trade first
//   GET report/sale_trend/detail   page, page_size, start_time, end_time, type ("S" the posted sales,
//                                  "P" the bills that brought money) → newest first
//   GET report/performance/info    page, page_size, start_time, end_time, owner_id → the member's posted
//                                  sales and returns (returns negative), newest first, and the top three
//                                  goods and customers by amount
namespace trend_report {
namespace {

using Json = nlohmann::ordered_json;
using Group = SandboxReportQuery::Group;
using sandbox_json::cents;
using sandbox_json::intOf;
using sandbox_json::textOf;
using sandbox_json::tidy;

constexpr int kSaleType = 4;
constexpr int kReceiptType = 14;

// Out-of-range or missing values are refused, not adjusted: a size of 200 passes, 201 gives
// nullopt, and the callers turn that into a refusal.
std::optional<std::pair<int, int>> pagingOf(const SandboxRequest &r) {
    const auto page = sandbox_query::intOf(r, "page"), size = sandbox_query::intOf(r, "page_size");
    if (!page || !size || *page < 1 || *size < 1 || *size > 200)
        return std::nullopt;
    return std::pair{*page, *size};
}

template <class T>
QList<T> pageOf(const QList<T> &all, const std::pair<int, int> &paging) {
    // Page 3 of size 20 takes 20 entries from index 40. mid() shortens the last page and gives an
    // empty list past the end, so a page too far is no error.
    return all.mid(qsizetype(paging.first - 1) * paging.second, paging.second);
}

SandboxReply customerList(const SandboxRequest &r, const SandboxWorld &world) {
    const auto paging = pagingOf(r);
    if (!paging)
        return SandboxReply::refusal(QStringLiteral("分页参数无效"));
    // Built once, at the first call. The lookup is exact and case-sensitive, and a missing type
    // finds nothing, so it is refused like an unknown one.
    static const QHash<QString, SandboxCustomerTrend::Kind> kinds{{"new", SandboxCustomerTrend::Kind::fresh},
                                                                  {"active", SandboxCustomerTrend::Kind::active},
                                                                  {"lazy", SandboxCustomerTrend::Kind::lazy},
                                                                  {"birthday", SandboxCustomerTrend::Kind::birthday}};
    const auto kind = kinds.constFind(r.queryValue(QStringLiteral("type")));
    if (kind == kinds.constEnd())
        return SandboxReply::refusal(QStringLiteral("参数 type 无效"));
    // Equal start and end times are accepted; only a reversed period is refused.
    const auto start = sandbox_query::timeOf(r, "start_time"), end = sandbox_query::timeOf(r, "end_time");
    if (!start || !end || *end < *start)
        return SandboxReply::refusal(QStringLiteral("时间范围无效"));
    // Kept as a named object because the list below holds pointers to customers, which are still
    // read while the rows are built.
    const SandboxCustomerTrend trend(world);
    Json out = Json::array();
    for (const SandboxCustomerTrend::Customer *c : pageOf(trend.behind(*kind, *start, *end), *paging))
        out.push_back(SandboxCustomerTrend::row(*c, *end));
    return SandboxReply::ok(out);
}

// The engine's query of one period, from the request's two date-times.
std::variant<SandboxReportQuery, QString> periodQuery(const SandboxRequest &r, Group group, QList<int> types) {
    auto read = SandboxReportQuery::read(r, {.types = std::move(types), .group = group},
                                         {QStringLiteral("page"), QStringLiteral("page_size"), QStringLiteral("type"),
                                          QStringLiteral("type_id"), QStringLiteral("status"), QStringLiteral("shop_id"),
                                          QStringLiteral("whse_id"), QStringLiteral("tp_id"), QStringLiteral("class_id"),
                                          QStringLiteral("goods_id"), QStringLiteral("group"), QStringLiteral("sort"),
                                          QStringLiteral("desc")});
    if (auto *q = std::get_if<SandboxReportQuery>(&read)) {
        // The callers reorder the bills before they page, so the request's page must not cut the
        // engine's rows first. Otherwise they would sort and page a fragment.
        q->page = 1;
        q->pageSize = 0;
    }
    return read;
}

// The moment the books hold a bill at, as the service writes date-times.
std::string bookedAt(const Json &bill) {
    // billTime counts seconds from the start of 2000, so 86461 gives 2000-01-02 00:01:01. The base
    // date here must match the one the books count from.
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0))
        .addSecs(SandboxBooks::billTime(bill))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

// Newest first, by the moment booked, then id.
void newestFirst(QList<Json> &bills) {
    std::stable_sort(bills.begin(), bills.end(), [](const Json &a, const Json &b) {
        const int ta = SandboxBooks::billTime(a), tb = SandboxBooks::billTime(b);
        // The id settles equal times, so the order is the same on each request and a bill does not
        // move between pages.
        return ta != tb ? ta > tb : intOf(a, "id") > intOf(b, "id");
    });
}

SandboxReply saleTrendDetail(const SandboxRequest &r, const SandboxWorld &world) {
    const auto paging = pagingOf(r);
    if (!paging)
        return SandboxReply::refusal(QStringLiteral("分页参数无效"));
    const QString type = r.queryValue(QStringLiteral("type"));
    if (type != QLatin1String("S") && type != QLatin1String("P"))
        return SandboxReply::refusal(QStringLiteral("参数 type 无效"));
    // Also read for "P", where only its start and end are used; a bad period is thus refused alike
    // for both types.
    auto read = periodQuery(r, Group::bill, {kSaleType});
    if (auto *refused = std::get_if<QString>(&read))
        return SandboxReply::refusal(*refused);
    const SandboxReportQuery query = std::get<SandboxReportQuery>(read);
    // Keyed by bill id. Only the "S" branch fills amounts and only the "P" branch fills money, and
    // the rows below rely on that.
    QHash<int, double> amounts, money;
    QList<Json> bills;
    if (type == QLatin1String("S")) {
        // With grouping by bill, the row key is the bill's id.
        for (const SandboxReportRow &row : sandboxReport(world, query).rows) {
            amounts.insert(row.key, row.amount);
            bills << world.bills().find(row.key);
        }
    } else {
        // ISO texts sort in date order, so they are compared as plain strings. Both ends belong to
        // the period, and an invalid date becomes an empty text that leaves its side open.
        const QString from = query.start.isValid() ? query.start.toString(Qt::ISODate) : QString();
        const QString to = query.end.isValid() ? query.end.toString(Qt::ISODate) : QString();
        for (const SandboxMoneyMove &m : world.money().moves()) {
            if ((m.typeId != kSaleType && m.typeId != kReceiptType) || (!from.isEmpty() && m.date < from)
                || (!to.isEmpty() && m.date > to))
                continue;
            // Must come before the sum below, because [] inserts the key. A bill with two moves of
            // 100 and 50 is listed once, with 150.
            if (!money.contains(m.billId))
                bills << world.bills().find(m.billId);
            money[m.billId] += m.money;
        }
    }
    newestFirst(bills);
    Json out = Json::array();
    for (const Json &bill : pageOf(bills, *paging)) {
        const int id = intOf(bill, "id");
        // For "S" the total is the engine's amount, for "P" the bill's own final_total. A bill
        // without an entry in money shows a cash_money of 0.
        out.push_back(Json{{"cart_total", amounts.contains(id) ? cents(amounts.value(id)) : cents(sandbox_json::numOf(bill, "final_total"))},
                           {"cash_money", cents(money.value(id))},
                           {"code", textOf(bill, "code").toStdString()},
                           {"date", bookedAt(bill)},
                           {"id", id},
                           {"qty", tidy(sandbox_json::numOf(bill, "qty"))},
                           {"type_id", intOf(bill, "type_id")},
                           {"summary", textOf(bill, "summary").toStdString()}});
    }
    return SandboxReply::ok(out);
}

// The first three of a grouping by amount, named.
Json topThree(const SandboxWorld &world, SandboxReportQuery query, Group group) {
    // The query is a copy, so these changes do not reach the caller, while its period, bill types
    // and staff filter carry over.
    query.group = group;
    query.sort = SandboxReportQuery::Sort::amount;
    query.desc = true;
    query.pageSize = 3;
    Json out = Json::array();
    for (const SandboxReportRow &row : sandboxReport(world, query).rows) {
        // A key whose goods or partner is no longer found keeps its place and total, with empty
        // texts for the rest.
        if (group == Group::goods) {
            const Json *g = world.goods().find(row.key);
            out.push_back(Json{{"code", g ? g->value("code", std::string()) : std::string()},
                               {"id", row.key},
                               {"name", g ? g->value("name", std::string()) : std::string()},
                               {"total", cents(row.amount)}});
        } else {
            const Json *p = world.partners().partner(row.key);
            out.push_back(Json{{"id", row.key},
                               {"name", p ? p->value("name", std::string()) : std::string()},
                               {"tel", p ? p->value("tel", std::string()) : std::string()},
                               {"total", cents(row.amount)}});
        }
    }
    return out;
}

SandboxReply performanceInfo(const SandboxRequest &r, const SandboxWorld &world) {
    const auto paging = pagingOf(r);
    if (!paging)
        return SandboxReply::refusal(QStringLiteral("分页参数无效"));
    const auto owner = sandbox_query::intOf(r, "owner_id");
    if (!owner || *owner < 1)
        return SandboxReply::refusal(QStringLiteral("参数 owner_id 无效"));
    // Returns are read together with sales, so they count in the bill list and in both top lists.
    auto read = periodQuery(r, Group::bill, {4, 5});
    if (auto *refused = std::get_if<QString>(&read))
        return SandboxReply::refusal(*refused);
    SandboxReportQuery query = std::get<SandboxReportQuery>(read);
    // Set after reading and before the first report, so that the bill list and the two top lists
    // cover the same member.
    query.staff = {*owner};
    // Keeps the engine's figures by bill id, because the bills are reordered below and no longer
    // line up with the rows.
    QHash<int, SandboxReportRow> figures;
    QList<Json> bills;
    for (const SandboxReportRow &row : sandboxReport(world, query).rows) {
        figures.insert(row.key, row);
        bills << world.bills().find(row.key);
    }
    newestFirst(bills);
    Json list = Json::array();
    for (const Json &bill : pageOf(bills, *paging)) {
        // Profit, quantity and total come from the engine's row; the bill itself supplies the
        // type, time and partner.
        const SandboxReportRow f = figures.value(intOf(bill, "id"));
        list.push_back(Json{{"id", f.key},
                            {"type_id", intOf(bill, "type_id")},
                            {"profit", cents(f.profit)},
                            {"qty", tidy(f.qty)},
                            {"total", cents(f.amount)},
                            {"account_time", bookedAt(bill)},
                            {"tp_id", intOf(bill, "tp_id")},
                            {"tp_name", textOf(bill, "tp_name").toStdString()}});
    }
    // The top lists cover the whole period, whichever page of bills was asked for.
    return SandboxReply::ok(Json{{"bill_list", std::move(list)},
                                 {"goods_list", topThree(world, query, Group::goods)},
                                 {"tp_list", topThree(world, query, Group::partner)}});
}

} // namespace
} // namespace trend_report

void register_trend_report(SandboxServer &server) {
    // The lambdas copy this pointer, not the world, so requests see its current state and it must
    // live as long as the routes.
    const SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("report/customer/list"),
                 [world](const SandboxRequest &r) { return trend_report::customerList(r, *world); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/sale_trend/detail"),
                 [world](const SandboxRequest &r) { return trend_report::saleTrendDetail(r, *world); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/performance/info"),
                 [world](const SandboxRequest &r) { return trend_report::performanceInfo(r, *world); });
}
