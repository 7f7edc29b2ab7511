/*
 * Turns a request into a report query and sums the books' lines into one row per group. Reading
 * the query yields either a checked query or the message of the first bad key. A query that needs
 * just day, type, status, shop and staff is answered from the books' day totals; any other is
 * walked line by line. Both ways fill a hash from GroupKey to Acc and end in finish, which totals,
 * orders and pages. They must keep the same filters and signs, or the same period would give
 * different figures depending on its grouping.
 */
#include "sandbox_report.h"

#include "sandbox_books.h"
#include "sandbox_server.h"
#include "sandbox_world.h"

#include <QHash>
#include <array>
#include <QSet>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using Json = nlohmann::ordered_json;
using Group = SandboxReportQuery::Group;
using Sort = SandboxReportQuery::Sort;

// A request key from the query, else from a JSON body; none when absent or empty.
std::optional<QString> valueOf(const SandboxRequest &r, const Json &body, const char *key) {
    const QString k = QString::fromLatin1(key);
    // A key present in the query hides the body's, even when blank: an empty shop_id in the query
    // means none, whatever the body holds.
    if (r.hasQuery(k)) {
        const QString v = r.queryValue(k).trimmed();
        return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
    }
    if (!body.is_object())
        return std::nullopt;
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return it->get<std::string>().empty() ? std::nullopt : std::optional<QString>(QString::fromStdString(it->get<std::string>()));
    // Joined by commas so that a list reads the same from a query or a body: [3,"5"] becomes
    // "3,5". An empty array gives an empty string, not none, so it clears a preset list but fails
    // as a number.
    if (it->is_array()) {
        QStringList parts;
        for (const auto &v : *it)
            parts << (v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump()));
        return parts.join(u',');
    }
    return QString::fromStdString(it->dump());
}

QString badKey(const char *key) { return QStringLiteral("参数 %1 无效").arg(QString::fromLatin1(key)); }

// One group's key: a single group's (a sku's four parts in a..d), or one part per query group.
struct GroupKey {
    // Parts not used stay 0, so equality and hash can take the whole array. Groups of a query past
    // the twelfth do not enter the key.
    static constexpr int kParts = 12;
    std::array<int, kParts> k{};
    int &a() { return k[0]; }
    bool operator==(const GroupKey &) const = default;
};
size_t qHash(const GroupKey &g, size_t seed = 0) { return qHashRange(g.k.begin(), g.k.end(), seed); }

// The running sums of one group. lastBill is the bill counted last, -1 before the first, and
// serves addLine's bill count.
struct Acc {
    SandboxReportRow row;
    int lastBill = -1;
};

// March 2024 gives 202403, so months order by time as plain numbers.
int monthOf(int julianDay) {
    const QDate d = QDate::fromJulianDay(julianDay);
    return d.year() * 100 + d.month();
}

// The roots with every class below them. Passes repeat until one adds nothing, so a child listed
// before its parent is still found, and a loop of parents ends because an id goes in once.
QSet<int> classesUnder(const SandboxWorld &world, const QList<int> &roots) {
    QSet<int> out(roots.begin(), roots.end());
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &c : world.goodsClasses)
            if (out.contains(c.value("par_id", 0)) && !out.contains(c.value("id", 0))) {
                out.insert(c.value("id", 0));
                grew = true;
            }
    }
    return out;
}

double valueOfSort(const SandboxReportRow &r, Sort s) {
    switch (s) {
    case Sort::qty: return r.qty;
    case Sort::amount: return r.amount;
    case Sort::cost: return r.cost;
    case Sort::profit: return r.profit;
    case Sort::bills: return r.bills;
    case Sort::key: break;
    }
    return 0;
}

// Sums run over every group before the page is cut, so they belong to the whole report and not to
// the rows returned.
SandboxReportResult finish(QHash<GroupKey, Acc> &groups, const SandboxReportQuery &q) {
    SandboxReportResult out;
    QList<SandboxReportRow> rows;
    rows.reserve(groups.size());
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        SandboxReportRow &r = it->row;
        const auto &k = it.key().k;
        r.key = k[0];
        if (q.groups.isEmpty()) {
            r.specId = k[1];
            r.sizeId = k[2];
            r.colorId = k[3];
        } else {
            r.keys = QList<int>(k.begin(), k.begin() + std::min<qsizetype>(q.groups.size(), GroupKey::kParts));
        }
        // Added per group: a bill whose lines fall in two groups counts twice here.
        out.sum.bills += r.bills;
        out.sum.lines += r.lines;
        out.sum.qty += r.qty;
        out.sum.amount += r.amount;
        out.sum.gross += r.gross;
        out.sum.cost += r.cost;
        out.sum.profit += r.profit;
        rows.append(r);
    }
    const auto byKey = [](const SandboxReportRow &a, const SandboxReportRow &b) {
        return std::tie(a.key, a.specId, a.sizeId, a.colorId, a.keys) < std::tie(b.key, b.specId, b.sizeId, b.colorId, b.keys);
    };
    const auto before = [&](const SandboxReportRow &a, const SandboxReportRow &b) {
        if (q.sort != Sort::key) {
            // Figures compare on the six-decimal grid: two engines that add the
            // same lines in another order (or take a rolled-back bill off again)
            // differ in the last bits, and equal figures then stand by their keys.
            const qint64 va = std::llround(valueOfSort(a, q.sort) * 1e6), vb = std::llround(valueOfSort(b, q.sort) * 1e6);
            if (va != vb)
                return q.desc ? va > vb : va < vb;
            // Ties stand in ascending key order even when desc is set; 0.1 + 0.2 and 0.3 both
            // round to 300000 and are such a tie.
            return byKey(a, b);
        }
        return q.desc ? byKey(b, a) : byKey(a, b);
    };
    out.groups = int(rows.size());
    // No page size means all rows, and page is then not looked at.
    if (q.pageSize <= 0) {
        std::sort(rows.begin(), rows.end(), before);
        out.rows = std::move(rows);
        return out;
    }
    // Pages count from 1: page 3 of 20 starts at row 40 and needs the first 60 in order. A page
    // past the end returns no rows, but the sum and the group count are still filled.
    const qsizetype from = qsizetype(q.page - 1) * q.pageSize;
    // Only the groups up to the page's end need their order (the order is total:
    // keys differ), so a year by goods does not sort its 100,000 groups.
    const qsizetype upTo = std::clamp<qsizetype>(from + q.pageSize, 0, rows.size());
    std::partial_sort(rows.begin(), rows.begin() + upTo, rows.end(), before);
    if (from < rows.size())
        out.rows = rows.mid(from, q.pageSize);
    return out;
}

// An empty list is no filter and lets every value through.
bool takes(const QList<int> &list, int v) { return list.isEmpty() || list.contains(v); }

// Each goods' value of an attribute type (from its "attr_list"), for Group::attr.
QHash<int, int> attrValueOfGoods(const SandboxWorld &world, int attrType) {
    QHash<int, int> out;
    // Without a type the map stays empty, and partOf then puts every goods under 0.
    if (!attrType)
        return out;
    QSet<int> values;
    for (const auto &v : world.attrs)
        if (v.value("type_id", 0) == attrType)
            values.insert(v.value("id", 0));
    for (const auto &g : world.goods().all()) {
        const auto it = g.find("attr_list");
        if (it == g.end() || !it->is_string())
            continue;
        // The first listed value of the asked type wins: with "12,7" and only 7 of that type, the
        // goods gets 7. A goods with none stays out of the map and reads as 0.
        for (const QString &part : QString::fromStdString(it->get<std::string>()).split(u',', Qt::SkipEmptyParts))
            if (values.contains(part.trimmed().toInt())) {
                out.insert(g.value("id", 0), part.trimmed().toInt());
                break;
            }
    }
    return out;
}

// A line's part of one group's key.
int partOf(Group g, const SandboxBooks::Line &l, int day, const QHash<int, int> &attrOf) {
    // Within a list of groups a sku gives just its goods id; the four-part key is made by the
    // walk, and only for a single sku group.
    switch (g) {
    case Group::day: return day;
    case Group::month: return monthOf(day);
    case Group::goods: case Group::sku: return l.goodsId;
    case Group::partner: return l.tpId;
    case Group::staff: return l.ownerId;
    case Group::shop: return l.shopId;
    case Group::billType: return l.typeId;
    case Group::whse: return l.whseId;
    case Group::whseIn: return l.whseInId;
    case Group::goodsClass: return l.classId;
    case Group::attr: return attrOf.value(l.goodsId);
    case Group::bill: return l.billId;
    case Group::none: break;
    }
    return 0;
}

void addLine(Acc &acc, const SandboxBooks::Line &l) {
    const int sign = l.sign();
    acc.row.lines += 1;
    // Compares with the last bill alone, so a group must get a bill's lines one after another:
    // bills 7, 7, 8 count 2, but 7, 8, 7 would count 3.
    if (acc.lastBill != l.billId) {
        acc.row.bills += 1;
        acc.lastBill = l.billId;
    }
    acc.row.qty += sign * l.baseQty;
    acc.row.amount += sign * l.amount;
    acc.row.gross += sign * l.gross;
    acc.row.cost += sign * l.costTotal;
    // Added without the sign used above, so profit() has to bring its own.
    acc.row.profit += l.profit();
}

} // namespace

// Names match exactly. whseIn, goodsClass, attr and bill have no name here, so a request's group
// key cannot choose them; they are set in code.
std::optional<Group> SandboxReportQuery::groupNamed(const QString &name) {
    static const QHash<QString, Group> names{{"day", Group::day},         {"month", Group::month},
                                             {"goods", Group::goods},     {"sku", Group::sku},
                                             {"partner", Group::partner}, {"staff", Group::staff},
                                             {"shop", Group::shop},       {"bill_type", Group::billType},
                                             {"whse", Group::whse},       {"none", Group::none}};
    const auto it = names.constFind(name);
    return it == names.constEnd() ? std::nullopt : std::optional<Group>(*it);
}

std::optional<Sort> SandboxReportQuery::sortNamed(const QString &name) {
    static const QHash<QString, Sort> names{{"key", Sort::key},       {"qty", Sort::qty},
                                            {"amount", Sort::amount}, {"cost", Sort::cost},
                                            {"profit", Sort::profit}, {"bill_count", Sort::bills}};
    const auto it = names.constFind(name);
    return it == names.constEnd() ? std::nullopt : std::optional<Sort>(*it);
}

// q arrives with the caller's presets, and a key that is absent or empty leaves its preset alone.
// Keys in own count as absent, so even a malformed value under one raises no error.
std::variant<SandboxReportQuery, QString> SandboxReportQuery::read(const SandboxRequest &r, SandboxReportQuery q,
                                                                   const QStringList &own) {
    const Json body = r.body.isEmpty() ? Json() : r.jsonBody();
    const auto valueOf = [&](const SandboxRequest &req, const Json &b, const char *key) -> std::optional<QString> {
        if (own.contains(QLatin1String(key)))
            return std::nullopt;
        return ::valueOf(req, b, key);
    };
    const auto dateOf = [&](const char *key, QDate &out) -> bool {
        const auto v = valueOf(r, body, key);
        if (!v)
            return true;
        // Takes a bare date, or one with a time to the second or millisecond (10, 19 or 23
        // characters). The time is checked and then dropped, so an end_time of "2024-03-05
        // 00:00:00" still takes in all of that day.
        const QDate d = QDate::fromString(v->left(10), Qt::ISODate);
        const bool timeOk = v->size() == 10
                            || (v->size() == 19 && QTime::fromString(v->mid(11), QStringLiteral("HH:mm:ss")).isValid())
                            || (v->size() == 23 && QTime::fromString(v->mid(11), QStringLiteral("HH:mm:ss.zzz")).isValid());
        if (!d.isValid() || !timeOk)
            return false;
        out = d;
        return true;
    };
    if (!dateOf("start_time", q.start))
        return badKey("start_time");
    if (!dateOf("end_time", q.end))
        return badKey("end_time");
    // Tested after both are read, since either may be a preset: a given start can clash with a
    // preset end. Equal dates are a period of one day.
    if (q.start.isValid() && q.end.isValid() && q.end < q.start)
        return QStringLiteral("参数 end_time 早于 start_time");
    const auto intOf = [&](const char *key, int &out, int least) -> bool {
        const auto v = valueOf(r, body, key);
        if (!v)
            return true;
        bool ok = false;
        const int n = v->toInt(&ok);
        if (!ok || n < least)
            return false;
        out = n;
        return true;
    };
    // 0, the status the walk looks for in drafts, is refused; drafts are asked for through
    // q.drafts.
    if (const auto v = valueOf(r, body, "status")) {
        bool ok = false;
        const int s = v->toInt(&ok);
        if (!ok || s < 1 || s > 2)
            return badKey("status");
        q.status = s;
    }
    const std::pair<const char *, QList<int> *> lists[] = {{"shop_id", &q.shops},   {"whse_id", &q.whses},
                                                           {"owner_id", &q.staff},  {"tp_id", &q.partners},
                                                           {"class_id", &q.classes}, {"goods_id", &q.goods},
                                                           {"type_id", &q.types}};
    for (const auto &[key, list] : lists) {
        const auto v = valueOf(r, body, key);
        if (!v)
            continue;
        QList<int> ids;
        for (const QString &part : v->split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = part.trimmed().toInt(&ok);
            if (!ok || id < 0)
                return badKey(key);
            // Zeros are dropped, not refused: "0,5" filters on 5, while "0" leaves an empty list,
            // which is no filter and replaces the preset.
            if (id > 0)
                ids.append(id);
        }
        *list = ids;
    }
    // Has an effect only while q.groups is empty; a preset list of groups takes precedence in both
    // engines.
    if (const auto v = valueOf(r, body, "group")) {
        const auto g = groupNamed(*v);
        if (!g)
            return badKey("group");
        q.group = *g;
    }
    if (const auto v = valueOf(r, body, "sort")) {
        const auto s = sortNamed(*v);
        if (!s)
            return badKey("sort");
        q.sort = *s;
    }
    if (const auto v = valueOf(r, body, "desc")) {
        if (*v == QLatin1String("1") || *v == QLatin1String("true"))
            q.desc = true;
        else if (*v == QLatin1String("0") || *v == QLatin1String("false"))
            q.desc = false;
        else
            return badKey("desc");
    }
    if (!intOf("page", q.page, 1))
        return badKey("page");
    // At least 1, so a request cannot ask for the unpaged report; that comes from a preset left as
    // it is.
    if (!intOf("page_size", q.pageSize, 1))
        return badKey("page_size");
    return q;
}

// True when the day totals can answer: their cells are told apart by day, type, status, shop and
// staff, so any other group or filter needs the lines. A filter newly added to the query must be
// ruled out here too, or the totals would silently ignore it.
bool SandboxReportQuery::byDayTotals() const {
    const auto fromCells = [](Group g) {
        return g == Group::day || g == Group::month || g == Group::billType || g == Group::shop || g == Group::staff
               || g == Group::none;
    };
    const bool groupOk = groups.isEmpty() ? fromCells(group) : std::all_of(groups.begin(), groups.end(), fromCells);
    return groupOk && !drafts && !bills && whses.isEmpty() && partners.isEmpty() && classes.isEmpty() && goods.isEmpty();
}

QString sandboxReportPeriodText(SandboxReportQuery::Group group, int key) {
    // A month key splits back, 202403 to "2024-03"; any other key is read as a Julian day.
    if (group == Group::month)
        return QStringLiteral("%1-%2").arg(key / 100, 4, 10, QChar(u'0')).arg(key % 100, 2, 10, QChar(u'0'));
    return QDate::fromJulianDay(key).toString(Qt::ISODate);
}

// Lines come from one of three sources, drafts, named bills or the day index, and all pass through
// take, so the filters hold alike for each.
SandboxReportResult sandboxReportByWalk(const SandboxWorld &world, const SandboxReportQuery &q) {
    const SandboxBooks &books = world.books();
    // The roots stay in the set, so a class without children still gives a non-empty set and does
    // not turn into no filter.
    const QSet<int> classes = q.classes.isEmpty() ? QSet<int>() : classesUnder(world, q.classes);
    const QSet<int> goods(q.goods.begin(), q.goods.end());
    const QSet<int> partners(q.partners.begin(), q.partners.end());
    // The map goes through all goods, so it is built only when a group asks for it.
    const bool attrs = q.group == Group::attr || q.groups.contains(Group::attr);
    const QHash<int, int> attrOf = attrs ? attrValueOfGoods(world, q.attrType) : QHash<int, int>();
    // An open end becomes the smallest or largest int, so the same comparisons serve; both ends
    // are inclusive.
    const int first = q.start.isValid() ? int(q.start.toJulianDay()) : INT_MIN;
    const int last = q.end.isValid() ? int(q.end.toJulianDay()) : INT_MAX;
    QHash<GroupKey, Acc> groups;
    const auto take = [&](const SandboxBooks::Line &l, int day) {
        // A warehouse filter takes a line matching on either side: whseId 3 with whseInId 8 passes
        // a filter on 8. Unlike the lists, a bills set that is given but empty keeps nothing.
        if (!l.alive || !takes(q.types, l.typeId) || (q.status && *q.status != l.status) || !takes(q.shops, l.shopId)
            || !takes(q.staff, l.ownerId) || (!partners.isEmpty() && !partners.contains(l.tpId))
            || (!goods.isEmpty() && !goods.contains(l.goodsId))
            || (!classes.isEmpty() && !classes.contains(l.classId))
            || (!q.whses.isEmpty() && !q.whses.contains(l.whseId) && !q.whses.contains(l.whseInId))
            || (q.bills && !q.bills->contains(l.billId)))
            return;
        GroupKey k;
        if (q.groups.isEmpty()) {
            if (q.group == Group::sku)
                k.k = {l.goodsId, l.specId, l.sizeId, l.colorId};
            else
                k.a() = partOf(q.group, l, day, attrOf);
        } else {
            for (qsizetype i = 0; i < q.groups.size() && i < GroupKey::kParts; ++i)
                k.k[size_t(i)] = partOf(q.groups[i], l, day, attrOf);
        }
        addLine(groups[k], l);
    };
    if (q.drafts) {
        // What the drafts of the period would post, in the same groups.
        for (const auto &[id, bill] : world.bills().stored().asKeyValueRange()) {
            if (bill.value("status", 0) != 0 || (q.bills && !q.bills->contains(id)))
                continue;
            for (const SandboxBooks::Line &l : books.draftLines(bill)) {
                // These lines do not come through the day index, so the period is checked on each
                // one.
                const int day = l.day();
                if (day >= first && day <= last)
                    take(l, day);
            }
        }
        return finish(groups, q);
    }
    if (q.bills) {
        // A few bills named: their own lines, not every day's.
        for (const int id : *q.bills)
            for (const SandboxBooks::Line *l : books.linesOf(id))
                if (const int day = l->day(); day >= first && day <= last)
                    take(*l, day);
        return finish(groups, q);
    }
    // Days are in ascending order, so the walk starts at the first day in the period and stops at
    // the first one past it.
    const auto &byDay = books.linesByDay();
    const auto from = q.start.isValid() ? byDay.lower_bound(first) : byDay.begin();
    const auto &lines = books.lines();
    for (auto day = from; day != byDay.end() && day->first <= last; ++day)
        for (const int index : day->second)
            take(lines[size_t(index)], day->first);
    return finish(groups, q);
}

SandboxReportResult sandboxReport(const SandboxWorld &world, const SandboxReportQuery &q) {
    if (!q.byDayTotals())
        return sandboxReportByWalk(world, q);
    // Cells carry no alive flag to test, so they must already leave dead lines out to agree with
    // the walk.
    const auto &cells = world.books().dayTotals();
    const auto from = q.start.isValid() ? cells.lower_bound(int(q.start.toJulianDay())) : cells.begin();
    const int last = q.end.isValid() ? int(q.end.toJulianDay()) : INT_MAX;
    QHash<GroupKey, Acc> groups;
    for (auto day = from; day != cells.end() && day->first <= last; ++day) {
        for (auto c = day->second.constBegin(); c != day->second.constEnd(); ++c) {
            const SandboxBooks::CellKey &ck = c.key();
            if (!takes(q.types, ck.typeId) || (q.status && *q.status != ck.status) || !takes(q.shops, ck.shopId)
                || !takes(q.staff, ck.ownerId))
                continue;
            const auto part = [&](Group g) {
                switch (g) {
                case Group::day: return day->first;
                case Group::month: return monthOf(day->first);
                case Group::staff: return ck.ownerId;
                case Group::shop: return ck.shopId;
                case Group::billType: return ck.typeId;
                // Reached for Group::none alone, since byDayTotals turns the others away. A group
                // added there needs its case here.
                default: return 0;
                }
            };
            GroupKey k;
            if (q.groups.isEmpty())
                k.a() = part(q.group);
            else
                for (qsizetype i = 0; i < q.groups.size() && i < GroupKey::kParts; ++i)
                    k.k[size_t(i)] = part(q.groups[i]);
            Acc &acc = groups[k];
            // Types 2 and 5 count against the sums. The walk takes its sign from the line, and the
            // two must agree.
            const int sign = ck.typeId == 2 || ck.typeId == 5 ? -1 : 1;
            // Counts are added without looking at bill ids, so they match the walk as long as no
            // bill lies in two cells of one group.
            acc.row.bills += c->bills;
            acc.row.lines += c->lines;
            acc.row.qty += sign * c->qty;
            acc.row.amount += sign * c->amount;
            acc.row.gross += sign * c->gross;
            acc.row.cost += sign * c->cost;
            // Only types 4 and 5 earn profit: amount 100 at cost 60 adds 40 for type 4 and takes
            // off 40 for type 5.
            if (ck.typeId == 4 || ck.typeId == 5)
                acc.row.profit += sign * (c->amount - c->cost);
        }
    }
    return finish(groups, q);
}
