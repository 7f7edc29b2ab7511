/*
 * Computes partner balances and account histories from the world's partners, their postings and
 * the stored bills, changing none of them. The list filters partners into Found records, sorts
 * them, cuts a page and sums over everything found. The detail walks one partner's postings once
 * to split opening debt from period figures, then filters, groups, sorts and pages the postings
 * before turning each into a row with billRow. Amounts in the totals come from postings, while the
 * text and lines of a row come from the stored bill, so the two are joined by bill id.
 */
#include "sandbox_bills.h"
#include "sandbox_goods.h"
#include "sandbox_partners.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QCollator>
#include <QDate>
#include <QHash>
#include <QLocale>
#include <algorithm>

// Statements of account, out of the partners' posted bills and their ledger:
//   GET report/statement/list    page, page_size, tp_type, q (name or tel), asc|desc (debt, recent_time,
//                                total, bill_count, name, create_time), min/max_debt, min/max_total,
//                                min/max_bill_count, min/max_recent_days, status, level_list, min/max_date
//                                → partners with debt, bill_count, bill_total, account_time, bill_type_id;
//                                "sum" (debt, bill_count, bill_total) and "count" of every partner found
//   GET report/statement/detail  page, page_size, tp_id, start_date, end_date, asc|desc (date, total, debt),
//                                has_goods, group_key (none, day, week, month, quarter, year), q (code,
//                                comment, summary, partner name) → prev_debt, curr_total, curr_money,
//                                curr_debt, bill_list; grouped, each bill carries its group's number
//                                and the sums of its whole group in the period
// A return's figures are negative; a receipt or payment has final_total 0 and its money as cash_money;
// debt_money is what the bill did to the debt (SandboxPartners::debtChangeOf).
namespace statement_routes {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::cents;
using sandbox_json::numOf;
using sandbox_json::textOf;

// These types have no goods rows: their lines are read from "subject", and their quantity and
// final total are shown as 0.
bool isMoneyType(int typeId) { return typeId == 13 || typeId == 14; }

// The day, as a Julian day number, and the bill id come from the posting; the other two fields
// come from the stored bill and keep their defaults when that bill is not found.
struct Newest {
    int day = 0;
    int billId = 0;
    QString accountTime;
    int typeId = 0;
};

// Stands in for a bill that is not stored. It lives at namespace scope so that a reference to it
// stays valid.
const Json kNoBill = Json::object();

// A bill's group under a grouping: the number it shows (day of month, week,
// month, quarter, year) and the group itself. Weeks start on Monday, week 1
// holds 1 January, so a week across New Year falls into two groups.
struct StmtGroup {
    int number = 0;
    // Includes the year where the number alone would repeat: quarter 2 of 2024 is 20242 and of
    // 2025 is 20252. Ids of different groupings are not comparable, so one request must keep to
    // one grouping.
    qint64 id = 0;
};

enum class StmtGrouping { none, day, week, month, quarter, year };

// An absent key means no grouping, while an unknown one gives nullopt, which detail turns into a
// refusal. Keys are matched case-sensitively.
std::optional<StmtGrouping> stmtGroupingOf(const QString &key) {
    static const QHash<QString, StmtGrouping> kKinds{
        {QStringLiteral("none"), StmtGrouping::none},   {QStringLiteral("day"), StmtGrouping::day},
        {QStringLiteral("week"), StmtGrouping::week},   {QStringLiteral("month"), StmtGrouping::month},
        {QStringLiteral("quarter"), StmtGrouping::quarter}, {QStringLiteral("year"), StmtGrouping::year}};
    if (key.isEmpty())
        return StmtGrouping::none;
    const auto it = kKinds.constFind(key);
    return it == kKinds.constEnd() ? std::nullopt : std::optional<StmtGrouping>(*it);
}

StmtGroup stmtGroupOf(StmtGrouping kind, int julianDay) {
    const QDate d = QDate::fromJulianDay(julianDay);
    const qint64 y = d.year();
    switch (kind) {
    case StmtGrouping::day:
        // 5 May and 5 June both show 5, but their Julian days keep them apart.
        return {d.day(), julianDay};
    case StmtGrouping::week: {
        // The days since 1 January are shifted by that date's weekday, so that the count steps up
        // on Mondays. 1 January 2023 was a Sunday: it gives (0 + 6) / 7 + 1 = 1, and the Monday
        // after gives (1 + 6) / 7 + 1 = 2.
        const int week = (d.dayOfYear() - 1 + QDate(d.year(), 1, 1).dayOfWeek() - 1) / 7 + 1;
        return {week, y * 100 + week};
    }
    case StmtGrouping::month:
        return {d.month(), y * 100 + d.month()};
    case StmtGrouping::quarter:
        // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
        return {(d.month() - 1) / 3 + 1, y * 10 + (d.month() - 1) / 3 + 1};
    case StmtGrouping::year:
        return {d.year(), y};
    // Leaves the switch for the zero group below; detail does not call this function when grouping
    // is off.
    case StmtGrouping::none:
        break;
    }
    return {};
}

struct StatementRoutes {
    // Held by reference, so an instance must not outlive the world; the routes make one per
    // request.
    const SandboxWorld &world;

    // The newest posted bill of a partner's account; none without one.
    std::optional<Newest> newestOf(int tpId) const {
        const auto &postings = world.partners().postingsOf(tpId);
        if (postings.empty())
            return std::nullopt;
        // The last posting is the newest because postings are kept in date order.
        const SandboxPartners::Posting &p = postings.back();
        const auto it = world.bills().documents().constFind(p.billId);
        const Json &bill = it == world.bills().documents().constEnd() ? kNoBill : *it;
        return Newest{.day = p.day,
                      .billId = p.billId,
                      .accountTime = textOf(bill, "account_time"),
                      .typeId = sandbox_json::intOf(bill, "type_id")};
    }

    SandboxReply list(const SandboxRequest &r) const {
        const int page = std::max(1, sandbox_query::intOf(r, "page").value_or(1));
        // Sizes outside 1 to 200 are pulled to the nearest end, not refused.
        const int pageSize = std::clamp(sandbox_query::intOf(r, "page_size").value_or(20), 1, 200);
        const std::optional<int> tpType = sandbox_query::intOf(r, "tp_type");
        // Required, with no default: a missing kind is refused like an unknown one.
        if (!tpType || (*tpType != 0 && *tpType != 1))
            return SandboxReply::refusal(QStringLiteral("往来单位类型不正确"));
        const QString q = r.queryValue(QStringLiteral("q")).trimmed();
        QList<int> levels;
        // "1,,3" gives levels 1 and 3. A part that is not a number becomes 0 and then matches
        // level 0.
        for (const QString &s : r.queryValue(QStringLiteral("level_list")).split(u',', Qt::SkipEmptyParts))
            levels << s.toInt();
        // A missing or unreadable number means no bound on that side, not a bound of 0.
        const auto bound = [&r](const char *key) -> std::optional<double> {
            bool ok = false;
            const double v = r.queryValue(QLatin1String(key)).toDouble(&ok);
            return ok ? std::optional<double>(v) : std::nullopt;
        };
        // Both ends are inclusive: a debt of 100 passes min_debt=100 and max_debt=100.
        const auto inRange = [&bound](const char *lo, const char *hi, double v) {
            const auto l = bound(lo), h = bound(hi);
            return (!l || v >= *l) && (!h || v <= *h);
        };
        const std::optional<int> status = sandbox_query::intOf(r, "status");
        const std::optional<QDateTime> minDate = sandbox_query::timeOf(r, "min_date");
        const std::optional<QDateTime> maxDate = sandbox_query::timeOf(r, "max_date");
        const SandboxPartners &partners = world.partners();

        struct Found {
            // A pointer avoids copying each partner, and means the partner list must not change
            // before the rows are built.
            const Json *partner;
            std::optional<Newest> newest;
            double debt, total;
            int count;
        };
        std::vector<Found> found;
        for (const Json &p : partners.all()) {
            // A partner without a type reads as -1, which neither accepted kind matches.
            if (p.value("type", -1) != *tpType)
                continue;
            if (!q.isEmpty() && !textOf(p, "name").contains(q, Qt::CaseInsensitive) && !textOf(p, "tel").contains(q))
                continue;
            // A partner without a status counts as 1, here as well as in the answered row.
            if (status && p.value("status", 1) != *status)
                continue;
            if (!levels.isEmpty() && !levels.contains(sandbox_json::intOf(p, "level_id")))
                continue;
            const QDateTime created = QDateTime::fromString(textOf(p, "create_time"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // A creation time that does not fit the format drops the partner only when a date
            // bound is given.
            if ((minDate && (!created.isValid() || created < *minDate))
                || (maxDate && (!created.isValid() || created > *maxDate)))
                continue;
            const int id = p.value("id", 0);
            // May be null, in which case total and count are 0. The debt is read from the partner
            // itself, so it is still shown without an account.
            const Json *a = partners.account(id);
            Found f{.partner = &p,
                    .newest = newestOf(id),
                    .debt = numOf(p, "debt"),
                    .total = a ? numOf(*a, "bill_total") : 0.0,
                    .count = a ? sandbox_json::intOf(*a, "bill_count") : 0};
            // Never traded: longer ago than any bound.
            const double idle = f.newest ? double(f.newest->day - world.today.toJulianDay()) * -1 : 1e9;
            // A newest bill dated five days ago gives an idle of 5, which passes min_recent_days=5
            // and fails max_recent_days=4. A partner without bills passes any realistic minimum
            // and fails any realistic maximum.
            if (!inRange("min_debt", "max_debt", f.debt) || !inRange("min_total", "max_total", f.total)
                || !inRange("min_bill_count", "max_bill_count", f.count)
                || !inRange("min_recent_days", "max_recent_days", idle))
                continue;
            found.push_back(std::move(f));
        }

        // The presence of asc decides, even when desc is sent too. With neither, the key is empty
        // and the list runs from the largest debt down.
        const bool asc = r.hasQuery(QStringLiteral("asc"));
        const QString key = r.queryValue(asc ? QStringLiteral("asc") : QStringLiteral("desc"));
        // Compares names by Chinese language rules instead of by code point.
        QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
        // Bills of the same day are told apart by id. Partners without a bill get (0, 0) and sort
        // as the oldest.
        const auto recent = [](const Found &f) {
            return f.newest ? std::pair<int, int>(f.newest->day, f.newest->billId) : std::pair<int, int>(0, 0);
        };
        // -1, 0, 1 by the chosen key; ties go by id so pages never overlap.
        const auto compare = [&](const Found &a, const Found &b) -> int {
            // Needs nothing but the less-than operator, so one helper serves numbers, pairs and
            // strings.
            const auto three = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
            if (key == QLatin1String("recent_time"))
                return three(recent(a), recent(b));
            if (key == QLatin1String("total"))
                return three(a.total, b.total);
            if (key == QLatin1String("bill_count"))
                return three(a.count, b.count);
            if (key == QLatin1String("name"))
                return collator.compare(textOf(*a.partner, "name"), textOf(*b.partner, "name"));
            if (key == QLatin1String("create_time"))
                return three(textOf(*a.partner, "create_time"), textOf(*b.partner, "create_time"));
            // Reached for "debt", for an empty key and for any key not named above; the list does
            // not refuse unknown keys.
            return three(a.debt, b.debt);
        };
        std::stable_sort(found.begin(), found.end(), [&](const Found &a, const Found &b) {
            const int c = compare(a, b);
            if (c != 0)
                return asc ? c < 0 : c > 0;
            // The id runs upwards in both directions, so reversing the order does not reverse
            // ties.
            return a.partner->value("id", 0) < b.partner->value("id", 0);
        });

        Json rows = Json::array();
        for (size_t i = size_t(page - 1) * size_t(pageSize); i < found.size() && rows.size() < size_t(pageSize); ++i) {
            const Found &f = found[i];
            const Json &p = *f.partner;
            Json row;
            // Null without a newest bill, and also when that bill carries no account time.
            row["account_time"] = f.newest && !f.newest->accountTime.isEmpty() ? Json(f.newest->accountTime.toStdString())
                                                                                : Json();
            row["bill_count"] = f.count;
            row["bill_total"] = cents(f.total);
            row["bill_type_id"] = f.newest ? Json(f.newest->typeId) : Json();
            // The Json default lets a stored null pass through unchanged, where a plain string
            // default would make value() throw on it.
            row["comment"] = p.value("comment", Json(""));
            row["create_time"] = p.value("create_time", Json(""));
            row["debt"] = cents(f.debt);
            row["discount"] = p.value("discount", Json(1.0));
            row["id"] = p.value("id", 0);
            row["level_id"] = p.value("level_id", Json());
            row["name"] = p.value("name", Json(""));
            row["status"] = p.value("status", 1);
            row["sys"] = p.value("sys", false);
            row["tel"] = p.value("tel", Json(""));
            row["type"] = p.value("type", 0);
            rows.push_back(std::move(row));
        }
        double debt = 0, total = 0;
        qint64 bills = 0;
        // Runs over everything found, not just the page. Each amount goes through cents() first,
        // as in the rows, so the sum agrees with the figures shown.
        for (const Found &f : found) {
            debt += cents(f.debt);
            total += cents(f.total);
            bills += f.count;
        }
        return SandboxReply::page(
            rows, Json{{"debt", cents(debt)}, {"bill_total", cents(total)}, {"bill_count", bills}}, qint64(found.size()));
    }

    // The goods or money lines of a bill, its cash shared out by line totals (the last line takes the rest).
    Json detailOf(const Json &bill, double sign, double cash) const {
        Json lines = Json::array();
        const int typeId = sandbox_json::intOf(bill, "type_id");
        if (isMoneyType(typeId)) {
            // The money of a line is both its cash and its total, and there is no sharing out to
            // do.
            for (const Json &m : sandbox_json::listOf(bill, "subject")) {
                const double money = cents(numOf(m, "money"));
                lines.push_back(Json{{"code", m.value("code", Json(""))}, {"name", m.value("name", Json(""))},
                                     {"qty", 0.0}, {"cash", money}, {"total", money}});
            }
            return lines;
        }
        const Json rows = sandbox_json::listOf(bill, "rows");
        double total = 0;
        for (const Json &row : rows)
            total += numOf(row, "total");
        // Counts down what is still to be shared, so that rounding differences end on the last
        // line and the shares add up to the cash.
        double left = cash;
        for (size_t i = 0; i < rows.size(); ++i) {
            const Json &row = rows[i];
            const double lineTotal = sign * numOf(row, "total");
            // Cash of 90 over lines of 100 and 200 gives 90 * 100 / 300 = 30, and the last line
            // takes the remaining 60. The cash already carries its sign, so the ratio uses
            // unsigned totals. The last line is tested before the zero total: when the lines sum
            // to 0 it still takes the whole cash, and the others get 0 without a division by zero.
            const double share = i + 1 == rows.size() ? cents(left)
                                 : total != 0          ? cents(cash * numOf(row, "total") / total)
                                                       : 0.0;
            left -= share;
            // The code comes from the current goods, but the name kept on the row wins over the
            // current one. With the goods gone, the code is empty.
            const Json *goods = world.goods().find(sandbox_json::intOf(row, "goods_id"));
            lines.push_back(Json{{"code", goods ? goods->value("code", Json("")) : Json("")},
                                 {"name", row.value("goods_name", goods ? goods->value("name", Json("")) : Json(""))},
                                 {"qty", sandbox_json::tidy(sign * numOf(row, "qty"))},
                                 {"cash", share},
                                 {"total", cents(lineTotal)}});
        }
        return lines;
    }

    Json billRow(const Json &bill, bool hasGoods) const {
        const int typeId = sandbox_json::intOf(bill, "type_id");
        // Types 2 and 5 are returns, so a stored final_total of 200 is shown as -200. The other
        // types keep their stored sign.
        const double sign = typeId == 2 || typeId == 5 ? -1 : 1;
        const bool money = isMoneyType(typeId);
        const double finalTotal = money ? 0.0 : cents(sign * numOf(bill, "final_total"));
        const double cash = cents(sign * numOf(bill, "cash_money"));
        Json row;
        row["id"] = bill.value("id", 0);
        row["type_id"] = typeId;
        row["code"] = bill.value("code", Json(""));
        // Keeps the first ten characters, which is the date without a time of day.
        row["date"] = textOf(bill, "date").left(10).toStdString();
        row["qty"] = money ? 0.0 : sandbox_json::tidy(sign * numOf(bill, "qty"));
        row["final_total"] = finalTotal;
        row["cash_money"] = money ? cents(numOf(bill, "cash_money")) : cash;
        // Taken as debtChangeOf gives it; the sign above is not applied again.
        row["debt_money"] = cents(SandboxPartners::debtChangeOf(bill));
        row["summary"] = bill.value("summary", Json(""));
        row["comment"] = bill.value("comment", Json(""));
        // An empty text marks an ungrouped bill; detail overwrites it with the number when a
        // grouping is asked for.
        row["group_key"] = "";
        // Reads the rounded cash back from the row, so "cash_money" must be set before this line
        // and the shared lines add up to the figure shown.
        row["detail"] = hasGoods ? detailOf(bill, sign, row["cash_money"].get<double>()) : Json::array();
        return row;
    }

    SandboxReply detail(const SandboxRequest &r) const {
        const std::optional<int> tpId = sandbox_query::intOf(r, "tp_id");
        if (!tpId)
            return SandboxReply::refusal(QStringLiteral("缺少往来单位"));
        const SandboxPartners &partners = world.partners();
        if (!partners.partner(*tpId))
            return SandboxReply::refusal(QStringLiteral("往来单位不存在：%1").arg(*tpId));
        const std::optional<StmtGrouping> grouping = stmtGroupingOf(r.queryValue(QStringLiteral("group_key")));
        if (!grouping)
            return SandboxReply::refusal(QStringLiteral("不支持的分组：%1").arg(r.queryValue(QStringLiteral("group_key"))));
        // Both dates are required: a missing one parses as invalid and is refused.
        const QDate start = QDate::fromString(r.queryValue(QStringLiteral("start_date")), Qt::ISODate);
        const QDate end = QDate::fromString(r.queryValue(QStringLiteral("end_date")), Qt::ISODate);
        if (!start.isValid() || !end.isValid())
            return SandboxReply::refusal(QStringLiteral("时间格式不正确"));
        // Equal dates pass and give a period of one day.
        if (end < start)
            return SandboxReply::refusal(QStringLiteral("时间范围无效"));
        const int page = std::max(1, sandbox_query::intOf(r, "page").value_or(1));
        const int pageSize = std::clamp(sandbox_query::intOf(r, "page_size").value_or(20), 1, 10000);
        const bool asc = r.hasQuery(QStringLiteral("asc"));
        const QString sortKey = r.queryValue(asc ? QStringLiteral("asc") : QStringLiteral("desc"));
        // Unlike list, an unknown key is refused here instead of falling back to a default order.
        if (!sortKey.isEmpty() && sortKey != QLatin1String("date") && sortKey != QLatin1String("total")
            && sortKey != QLatin1String("debt"))
            return SandboxReply::refusal(QStringLiteral("不支持的排序：%1").arg(sortKey));
        // Without an order the bills go oldest first.
        const bool ascending = asc || sortKey.isEmpty();
        // Needs the exact text "true"; any other value, "1" included, leaves "detail" empty.
        const bool hasGoods = r.queryValue(QStringLiteral("has_goods")) == QLatin1String("true");
        const QString q = r.queryValue(QStringLiteral("q")).trimmed();

        // Kept as a reference because inPeriod stores pointers to its elements, which must stay
        // valid until the rows are built.
        const auto &postings = partners.postingsOf(*tpId);
        double prev = partners.openingDebt(*tpId), total = 0, money = 0;
        std::vector<const SandboxPartners::Posting *> inPeriod;
        const int from = start.toJulianDay(), to = end.toJulianDay();
        for (const SandboxPartners::Posting &p : postings) {
            // Everything before the period moves the opening debt, the days from start to end
            // inclusive count as the period, and later postings are left out.
            if (p.day < from) {
                prev += p.debtChange;
            } else if (p.day <= to) {
                total += p.total;
                money += p.money;
                inPeriod.push_back(&p);
            }
        }
        const QMap<int, Json> &stored = world.bills().documents();
        // When the partner's own name contains the text, every bill stays. The filter runs after
        // the period figures are summed, so a search narrows the bills and the group sums but not
        // curr_total, curr_money or the debts.
        if (!q.isEmpty() && !textOf(*partners.partner(*tpId), "name").contains(q, Qt::CaseInsensitive)) {
            std::erase_if(inPeriod, [&](const SandboxPartners::Posting *p) {
                // Without a stored bill there is no text to match, so the posting is removed.
                const auto it = stored.constFind(p->billId);
                if (it == stored.constEnd())
                    return true;
                for (const char *key : {"code", "comment", "summary"})
                    if (textOf(*it, key).contains(q, Qt::CaseInsensitive))
                        return false;
                return true;
            });
        }
        // The sums of every group over the whole period, before the page is cut.
        struct Sums {
            double total = 0, money = 0;
        };
        // Keyed by the group id, not the number shown, so that week 3 of two different years is
        // not added together.
        QHash<qint64, Sums> sums;
        if (*grouping != StmtGrouping::none)
            for (const auto *p : inPeriod) {
                // The first use of a group creates its entry with zero sums.
                Sums &s = sums[stmtGroupOf(*grouping, p->day).id];
                s.total += p->total;
                s.money += p->money;
            }
        // Postings are in date order; the other keys put only the asked pages in order.
        const size_t first = size_t(page - 1) * size_t(pageSize);
        if (sortKey == QLatin1String("total") || sortKey == QLatin1String("debt")) {
            const bool byDebt = sortKey == QLatin1String("debt");
            // The "debt" order compares what was billed less what was paid on each posting: a
            // total of 200 with 150 paid sorts as 50.
            const auto value = [byDebt](const SandboxPartners::Posting *p) { return byDebt ? p->total - p->money : p->total; };
            const auto before = [&](const SandboxPartners::Posting *a, const SandboxPartners::Posting *b) {
                const double va = value(a), vb = value(b);
                if (va != vb)
                    return ascending ? va < vb : va > vb;
                // Equal values fall back to the postings' own order, turned round when descending,
                // so the result does not depend on the unstable partial sort.
                return ascending ? *a < *b : *b < *a;
            };
            // With 1000 postings and page 2 of 20, just the first 40 places are put in order. The
            // minimum keeps the end iterator within the list when the page reaches past it.
            const size_t upto = std::min(inPeriod.size(), first + size_t(pageSize));
            std::partial_sort(inPeriod.begin(), inPeriod.begin() + qsizetype(upto), inPeriod.end(), before);
        } else if (!ascending) {
            // The date order needs no sort, since turning the list round puts the newest first.
            std::reverse(inPeriod.begin(), inPeriod.end());
        }
        Json list = Json::array();
        for (size_t i = first; i < inPeriod.size() && list.size() < size_t(pageSize); ++i) {
            const auto it = stored.constFind(inPeriod[i]->billId);
            if (it == stored.constEnd())
                continue;
            Json row = billRow(*it, hasGoods);
            if (*grouping != StmtGrouping::none) {
                // Uses the same grouping and day as the summing loop, so the id has an entry in
                // sums.
                const StmtGroup g = stmtGroupOf(*grouping, inPeriod[i]->day);
                const Sums s = sums.value(g.id);
                row["group_key"] = g.number;
                row["sum_final_total"] = cents(s.total);
                row["sum_cash_money"] = cents(s.money);
            }
            list.push_back(std::move(row));
        }
        // With 150 owed before the period, 200 billed and 80 paid in it, curr_debt is 150 + 200 -
        // 80 = 270.
        return SandboxReply::ok(Json{{"bill_list", std::move(list)},
                                     {"prev_debt", cents(prev)},
                                     {"curr_total", cents(total)},
                                     {"curr_money", cents(money)},
                                     {"curr_debt", cents(prev + total - money)}});
    }
};

} // namespace
} // namespace statement_routes

void register_statement(SandboxServer &server) {
    using namespace statement_routes;
    // The handlers keep this pointer and wrap it in a new StatementRoutes for each request, so no
    // state passes from one request to the next and the world has to outlive the routes.
    const SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("report/statement/list"),
                 [world](const SandboxRequest &r) { return StatementRoutes{*world}.list(r); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/statement/detail"),
                 [world](const SandboxRequest &r) { return StatementRoutes{*world}.detail(r); });
}
