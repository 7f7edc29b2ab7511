#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QSet>
#include <QStringList>
#include <optional>
#include <variant>

class SandboxBooks;
class SandboxWorld;
struct SandboxRequest;

// The one report engine: a query in, grouped rows out, over the posted lines
// of the world's books. A report route reads its query (SandboxReportQuery::read
// names the request keys), may fix what the route itself decides (the bill
// types, the grouping), runs sandboxReport and writes each row in the keys its
// reply has:
//
//   auto q = SandboxReportQuery::read(r, {.group = SandboxReportQuery::Group::goods});
//   if (auto *refused = std::get_if<QString>(&q)) return SandboxReply::refusal(*refused);
//   auto &query = std::get<SandboxReportQuery>(q);
//   query.types = {4, 5};
//   const SandboxReportResult result = sandboxReport(world, query);
//
// Sums per group are signed by bill type: a return (types 2 and 5) counts
// against its sale or purchase, so for types {4, 5} `amount` is the sales,
// `cost` the cost of sales and `profit` their difference. Queries that filter
// and group only by period, bill type, status, shop and staff are answered from
// the day totals; the others walk the lines of the days in the period.
struct SandboxReportQuery {
    enum class Group { day, month, goods, sku, partner, staff, shop, billType, whse, none, goodsClass, attr, whseIn, bill };
    enum class Sort { key, qty, amount, cost, profit, bills };

    QDate start, end;         // both included; invalid: open
    QList<int> types;         // bill types; empty: every goods bill type
    std::optional<int> status; // 1 or 2; none: every posted bill
    QList<int> shops, whses, staff, partners, classes, goods; // empty: any (a class takes those under it)
    Group group = Group::day;
    // Several groups at once (not sku): each row's `keys` in this order; empty: `group` alone.
    QList<Group> groups;
    int attrType = 0; // Group::attr: the goods' value of this attribute type (0: none)
    std::optional<QSet<int>> bills; // only the lines of these bills
    bool drafts = false;            // the lines the draft bills would post, instead of the posted ones
    Sort sort = Sort::key;
    bool desc = false;
    int page = 1;     // from 1
    int pageSize = 0; // 0: every group

    // Reads the keys "start_time", "end_time" (the service's date or date-time
    // texts), "status", "shop_id", "whse_id", "owner_id", "tp_id", "class_id",
    // "goods_id" (each a number or a list "1,2"), "group" (day, month, goods,
    // sku, partner, staff, shop, bill_type, whse), "sort" (key, qty, amount,
    // cost, profit, bill_count), "desc" (0/1, true/false), "page", "page_size"
    // over `defaults`; a refusal text naming the key that is wrong. The keys of
    // `own` are the route's own (read by it, left alone here).
    static std::variant<SandboxReportQuery, QString> read(const SandboxRequest &r, SandboxReportQuery defaults,
                                                          const QStringList &own = {});
    static std::optional<Group> groupNamed(const QString &name);
    static std::optional<Sort> sortNamed(const QString &name);
    // Can the day totals answer it?
    bool byDayTotals() const;
};

struct SandboxReportRow {
    // The group: a Julian day, a month (yyyy × 100 + MM), a goods, partner,
    // staff, shop, warehouse or bill id, a bill type; a SKU has goods, spec, size and colour.
    int key = 0;
    int specId = 0, sizeId = 0, colorId = 0;
    QList<int> keys; // one per query group when several were asked (a class, an attribute value, a receiving warehouse …)
    int bills = 0;
    int lines = 0;
    double qty = 0;    // base units
    double amount = 0; // after discounts and rounding share
    double gross = 0;  // before them
    double cost = 0;
    double profit = 0; // of sales and sale returns
};

struct SandboxReportResult {
    QList<SandboxReportRow> rows; // the page asked for
    int groups = 0;               // every group, before paging
    SandboxReportRow sum;         // of every group
};

SandboxReportResult sandboxReport(const SandboxWorld &world, const SandboxReportQuery &query);
// The same, always walking the lines (what the day totals must agree with; the benchmark's peer).
SandboxReportResult sandboxReportByWalk(const SandboxWorld &world, const SandboxReportQuery &query);
// A day or month key as the service writes it ("yyyy-MM-dd", "yyyy-MM").
QString sandboxReportPeriodText(SandboxReportQuery::Group group, int key);
