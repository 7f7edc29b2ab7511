/*
 * Builds four customer reports from the world and changes nothing in it. Three run alike:
 * readQuery turns the request into a query over bill types 4 and 5, the handler narrows it to
 * partners or bills, and sandboxReport returns rows whose key is a partner, bill type or bill id,
 * depending on the group. The customer list and the history cut their own pages, so they take page
 * and size out of the query first. The fourth report only counts partners by price level.
 */
#include "sandbox_bills.h"
#include "sandbox_partners.h"
#include "sandbox_report.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <climits>
#include <cmath>

// The customer sales report, read from the books' report engine over the
// posted sales (type 4) less their returns (5), by business date:
//   GET report/cust_sale/list     page, page_size, desc|asc, q (name or phone), min_qty, max_qty, min_total,
//                                 max_total (of a row's figures), start_time, end_time, whse_id, owner_id,
//                                 tp_id, label_list ("1,2": customers carrying any) → per customer, by amount,
//                                 beside the whole selection's rows, bills, quantity, amount and profit
//   GET report/cust_sale/info     tp_id, start_time, end_time → sales and returns apart, profit
//   GET report/cust_sale/history  page, page_size, tp_id, start_time, end_time → the customer's bills, newest first
//   GET base/customer/level_count → customers per price level, from the partners as they stand
namespace cust_report {
namespace {

using Json = nlohmann::ordered_json;
using Group = SandboxReportQuery::Group;
using Sort = SandboxReportQuery::Sort;
using sandbox_json::cents;
using sandbox_json::textOf;
using sandbox_json::tidy;

QString badKey(const char *key) { return QStringLiteral("参数 %1 无效").arg(QLatin1String(key)); }

const QStringList kOwnKeys{"asc", "desc", "q", "min_qty", "max_qty", "min_total", "max_total", "label_list", "group",
                           "sort", "type_id", "status", "shop_id", "class_id", "goods_id"};

// Gives the query or the text of a refusal, so callers must test for the QString before they take
// the query. The bill types are set after reading and hold whatever the request says.
std::variant<SandboxReportQuery, QString> readQuery(const SandboxRequest &r, Group group) {
    auto read = SandboxReportQuery::read(r, {.group = group}, kOwnKeys);
    if (auto *q = std::get_if<SandboxReportQuery>(&read))
        q->types = {4, 5};
    return read;
}

// False means the text is not a usable number. An empty value is fine and leaves out unset, which
// inRange later takes as no bound: "" sets nothing, "12.5" sets 12.5, "abc" fails.
bool boundOf(const SandboxRequest &r, const char *key, std::optional<double> &out) {
    const QString v = r.queryValue(QLatin1String(key)).trimmed();
    if (v.isEmpty())
        return true;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

// Absent, unreadable, zero and negative ids all give none, which the callers refuse.
std::optional<int> tpIdOf(const SandboxRequest &r) {
    bool ok = false;
    const int id = r.queryValue(QStringLiteral("tp_id")).trimmed().toInt(&ok);
    return ok && id > 0 ? std::optional<int>(id) : std::nullopt;
}

// Picks the customers by search and labels, has the engine sum their bills, drops rows outside the
// bounds, and then adds up all remaining rows while only those of the page go into the reply.
SandboxReply list(const SandboxRequest &r, const SandboxWorld &world) {
    auto read = readQuery(r, Group::partner);
    if (auto *refused = std::get_if<QString>(&read))
        return SandboxReply::refusal(*refused);
    SandboxReportQuery query = std::get<SandboxReportQuery>(read);
    // The client's page is set aside and cut at the end, because the bounds drop rows after the
    // engine has run. An engine page would come out short, and the totals would cover that page
    // alone.
    const int page = query.page, pageSize = query.pageSize > 0 ? query.pageSize : 50;
    query.page = 1;
    query.pageSize = 0;
    query.sort = Sort::amount;
    query.desc = !r.hasQuery(QStringLiteral("asc"));

    std::optional<double> minQty, maxQty, minTotal, maxTotal;
    const std::pair<const char *, std::optional<double> *> bounds[] = {
        {"min_qty", &minQty}, {"max_qty", &maxQty}, {"min_total", &minTotal}, {"max_total", &maxTotal}};
    for (const auto &[key, bound] : bounds)
        if (!boundOf(r, key, *bound))
            return SandboxReply::refusal(badKey(key));
    QSet<int> labels;
    for (const QString &part : r.queryValue(QStringLiteral("label_list")).split(u',', Qt::SkipEmptyParts)) {
        // Each part must be a number: "1,x" refuses the request instead of searching for label 1
        // alone.
        bool ok = false;
        labels.insert(part.trimmed().toInt(&ok));
        if (!ok)
            return SandboxReply::refusal(badKey("label_list"));
    }
    const QString q = r.queryValue(QStringLiteral("q"));
    // The customers the search and labels leave; every customer when neither is given.
    QHash<int, const Json *> customers;
    // Gathers the customers by id with pointers into the partner store, used again below for names
    // and telephones. Only partners of type 1 enter, so rows of other partners fall out later.
    for (const Json &p : world.partners().all()) {
        if (p.value("type", 0) != 1)
            continue;
        if (!q.isEmpty() && !textOf(p, "name").contains(q, Qt::CaseInsensitive) && !textOf(p, "tel").contains(q))
            continue;
        const int id = p.value("id", 0);
        // The labels a customer carries live in the partners' store, as the customer list reads them.
        if (!labels.isEmpty() && std::ranges::none_of(world.partners().labelsOf(id), [&](int l) { return labels.contains(l); }))
            continue;
        customers.insert(id, &p);
    }
    // Without a search or labels the engine's query is not narrowed here.
    if (!q.isEmpty() || !labels.isEmpty()) {
        const QList<int> ids = customers.keys();
        if (ids.isEmpty())
            query.partners = {-1}; // none left: no line matches
        else if (query.partners.isEmpty())
            query.partners = ids;
    }
    QList<SandboxReportRow> rows = sandboxReport(world, query).rows;
    // The number of sales, returns apart.
    SandboxReportQuery sales = query;
    // A second run over type 4 alone counts the sale bills; the rows of the first run mix sales
    // and returns.
    sales.types = {4};
    sales.sort = Sort::key;
    QHash<int, int> saleBills;
    for (const SandboxReportRow &row : sandboxReport(world, sales).rows)
        saleBills.insert(row.key, row.bills);
    const auto inRange = [](double v, const std::optional<double> &lo, const std::optional<double> &hi) {
        // The margin of 1e-9 lets a figure equal to its bound pass despite floating-point error.
        return (!lo || v >= *lo - 1e-9) && (!hi || v <= *hi + 1e-9);
    };
    // The bounds are compared with the figures as the reply shows them, after tidy and cents.
    // Dropping rows without a customer entry is also what allows the pointer to be followed below.
    rows.removeIf([&](const SandboxReportRow &row) {
        return !customers.contains(row.key) || !inRange(tidy(row.qty), minQty, maxQty)
               || !inRange(cents(row.amount), minTotal, maxTotal);
    });
    SandboxReportRow sum;
    qint64 bills = 0;
    Json ls = Json::array();
    // Page 3 of size 50 starts at row 100 and ends before row 150. The widening to qsizetype comes
    // before the multiplication.
    const qsizetype from = qsizetype(page - 1) * pageSize;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SandboxReportRow &row = rows[i];
        sum.qty += row.qty;
        sum.amount += row.amount;
        sum.profit += row.profit;
        // value gives 0 for a customer who only has returns in the period.
        bills += saleBills.value(row.key);
        if (i < from || i >= from + pageSize)
            continue;
        const Json &p = *customers.value(row.key);
        ls.push_back({{"count", saleBills.value(row.key)},
                      {"id", row.key},
                      {"img", p.value("img", std::string())},
                      {"name", p.value("name", std::string())},
                      {"price", row.qty == 0 ? 0.0 : tidy(row.amount / row.qty)},
                      {"qty", tidy(row.qty)},
                      {"tel", p.value("tel", std::string())},
                      {"total", cents(row.amount)},
                      {"profit", cents(row.profit)}});
    }
    Json data;
    data["count"] = int(rows.size());
    data["bills"] = bills;
    data["qty"] = tidy(sum.qty);
    data["total"] = cents(sum.amount);
    data["profit"] = cents(sum.profit);
    data["ls"] = std::move(ls);
    return SandboxReply::ok(data);
}

// Splits one customer's figures by bill type, so sales and returns can be shown apart.
SandboxReply info(const SandboxRequest &r, const SandboxWorld &world) {
    const std::optional<int> tpId = tpIdOf(r);
    if (!tpId)
        return SandboxReply::refusal(badKey("tp_id"));
    const Json *partner = world.partners().partner(*tpId);
    if (!partner)
        return SandboxReply::refusal(QStringLiteral("客户不存在：%1").arg(*tpId));
    auto read = readQuery(r, Group::billType);
    if (auto *refused = std::get_if<QString>(&read))
        return SandboxReply::refusal(*refused);
    SandboxReportQuery query = std::get<SandboxReportQuery>(read);
    query.partners = {*tpId};
    query.page = 1;
    query.pageSize = 0;
    SandboxReportRow sale, back;
    // With this group the key is the bill type: row 5 goes to back, the other to sale. A type
    // without a row leaves its variable as constructed.
    for (const SandboxReportRow &row : sandboxReport(world, query).rows)
        (row.key == 5 ? back : sale) = row;
    Json data;
    data["id"] = *tpId;
    data["sale_count"] = sale.bills;
    data["sale_qty"] = tidy(sale.qty);
    data["sale_total"] = cents(sale.amount);
    data["back_count"] = back.bills;
    // Returns come from the engine as negative figures and are turned positive for display. The
    // profit below adds both as they are, so a return lowers it.
    data["back_qty"] = tidy(-back.qty);
    data["back_total"] = cents(-back.amount);
    data["price"] = sale.qty == 0 ? 0.0 : tidy(sale.amount / sale.qty);
    data["profit"] = cents(sale.profit + back.profit);
    // The debt is the partner's present one and does not follow the period asked for.
    data["debt"] = partner->value("debt", 0.0);
    data["detail"] = Json::array();
    return SandboxReply::ok(data);
}

// Finds the bills of the page first, by walking the customer's postings, and only then asks the
// engine for the figures of those bills.
SandboxReply history(const SandboxRequest &r, const SandboxWorld &world) {
    const std::optional<int> tpId = tpIdOf(r);
    if (!tpId)
        return SandboxReply::refusal(badKey("tp_id"));
    auto read = readQuery(r, Group::bill);
    if (auto *refused = std::get_if<QString>(&read))
        return SandboxReply::refusal(*refused);
    SandboxReportQuery query = std::get<SandboxReportQuery>(read);
    const int page = query.page, pageSize = query.pageSize > 0 ? query.pageSize : 50;
    query.partners = {*tpId};
    query.page = 1;
    query.pageSize = 0;
    // The page's bills, newest first (by date, then id), from the partner's
    // postings: the engine then reads only their lines, however many bills
    // the customer has.
    const int first = query.start.isValid() ? int(query.start.toJulianDay()) : INT_MIN;
    const int last = query.end.isValid() ? int(query.end.toJulianDay()) : INT_MAX;
    const auto &stored = world.bills().stored();
    const auto &postings = world.partners().postingsOf(*tpId);
    QList<const Json *> shown;
    QSet<int> ids;
    // Counts down only on bills that match, so page 2 of size 50 passes over 50 matching bills,
    // however many others lie between.
    qsizetype skip = qsizetype(page - 1) * pageSize;
    // Walks backwards for newest first, which relies on the postings being kept oldest first, and
    // stops as soon as the page is full.
    for (auto p = postings.rbegin(); p != postings.rend() && shown.size() < pageSize; ++p) {
        if (p->day < first || p->day > last)
            continue;
        // A posting whose id is not among the stored bills is passed over; the test for the end
        // must come before the bill is read.
        const auto bill = stored.constFind(p->billId);
        if (bill == stored.constEnd() || !query.types.contains(bill->value("type_id", 0))
            || (query.status && bill->value("status", 0) != *query.status))
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        // The list keeps the order for the reply, while the set only tells the engine which bills
        // to read.
        shown << &*bill;
        ids.insert(p->billId);
    }
    query.bills = ids;
    // Keyed by bill id, so the reply can follow the order of shown and not that of the engine.
    QHash<int, SandboxReportRow> figures;
    for (const SandboxReportRow &f : sandboxReport(world, query).rows)
        figures.insert(f.key, f);
    Json out = Json::array();
    for (const Json *bill : shown) {
        const int id = bill->value("id", 0);
        // A bill dropped here has already taken its place on the page, so a page can hold fewer
        // entries than its size even when more follow.
        const auto f = figures.constFind(id);
        if (f == figures.constEnd())
            continue; // a bill without goods lines
        out.push_back({{"date", textOf(*bill, "date").toStdString()},
                       {"id", id},
                       {"qty", tidy(f->qty)},
                       {"total", cents(f->amount)},
                       {"profit", cents(f->profit)},
                       {"tp_id", *tpId},
                       {"tp_name", textOf(*bill, "tp_name").toStdString()},
                       {"type_id", bill->value("type_id", 0)},
                       {"summary", textOf(*bill, "summary").toStdString()}});
    }
    return SandboxReply::ok(out);
}

SandboxReply levelCount(const SandboxWorld &world) {
    // QMap keeps its keys sorted, so the reply runs by rising level id. A level without customers
    // does not appear.
    QMap<int, std::pair<std::string, int>> levels;
    for (const Json &p : world.partners().all()) {
        if (p.value("type", 0) != 1)
            continue;
        const int levelId = p.value("level_id", 0);
        auto &entry = levels[levelId];
        // A count of 0 marks an entry just created, so the name is looked up once per level. A
        // level the firm does not list keeps an empty name.
        if (entry.second == 0) {
            // partners carry only the level's id: its name is the firm's
            const Json level = SandboxWorld::findIn(world.priceLevels, levelId);
            const auto name = level.is_object() ? level.find("name") : level.end();
            entry.first = level.is_object() && name != level.end() && name->is_string() ? name->get<std::string>()
                                                                                        : std::string();
        }
        entry.second += 1;
    }
    Json out = Json::array();
    for (auto it = levels.cbegin(); it != levels.cend(); ++it)
        out.push_back({{"level_id", it.key()}, {"level_name", it->first}, {"count", it->second}});
    return SandboxReply::ok(out);
}

} // namespace
} // namespace cust_report

// The handlers share one pointer to the world, which must outlive the routes.
void register_cust_report(SandboxServer &server) {
    SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("report/cust_sale/list"),
                 [world](const SandboxRequest &r) { return cust_report::list(r, *world); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/cust_sale/info"),
                 [world](const SandboxRequest &r) { return cust_report::info(r, *world); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/cust_sale/history"),
                 [world](const SandboxRequest &r) { return cust_report::history(r, *world); });
    server.route(QStringLiteral("GET"), QStringLiteral("base/customer/level_count"),
                 [world](const SandboxRequest &) { return cust_report::levelCount(*world); });
}
