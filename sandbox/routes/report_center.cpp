/*
 * Builds two reports over the world's bills: one for a bill type, and one that sets purchases,
 * sales, stock changes and cash side by side. Both read the engine's query, then the filter, then
 * the grouping switches, and refuse at the first bad value. The list of dimensions drives the
 * rest: it sets the engine's groups, the order of the numbers in a row's key and the columns
 * written for them, so these must stay in step. The first report lets the engine page; the second
 * gathers engine rows and money moves in one map and pages that itself.
 */
#include "sandbox_bills.h"
#include "sandbox_books.h"
#include "sandbox_goods.h"
#include "sandbox_money.h"
#include "sandbox_partners.h"
#include "sandbox_report.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

// The report centre, read from the books' report engine over the posted lines
// (the drafts' lines when "status" is 0):
//   GET report/center/bill     page, page_size, type_id, start_time, end_time, grp_shop, grp_date, grp_tp,
//                              grp_whse, grp_goods, grp_owner, and the filter below
//   GET report/center/overall  the same without type_id, with grp_class, grp_attr_type_id and
//                              show_adjust, show_cash, show_package, show_pur, show_sale, show_trans
// Filter: goods_id, tp_id, whse_id, shop_id, owner_id, status (0 draft, 1, 2), settle (0 not fully
// settled, 1 settled), source (0 offline, 1 online mall), attr_dict ({"type id": [value ids]}),
// type_id_list ("4,5"). Groups are paged newest date first; names come from ids. Beside the page,
// "sum" (the figures of every group) and "count" (the groups).
namespace report_center {
namespace {

using Json = nlohmann::ordered_json;
using Group = SandboxReportQuery::Group;
using sandbox_json::intOf;
using sandbox_json::textOf;

QString badKey(const QString &key) { return QStringLiteral("参数 %1 无效").arg(key); }

// Halves round away from zero, so -0.125 becomes -0.13. Both roundings are applied as figures are
// written, after the adding up, so small parts are not lost from the sums.
double cents(double v) { return std::round(v * 100) / 100; }
// Six decimals hide the noise of adding fractions: 0.1 + 0.2 is written as 0.3.
double q6(double v) { return std::round(v * 1e6) / 1e6; }

// A switch: absent false; "true"/"false" (or 1/0); anything else none.
std::optional<bool> switchOf(const SandboxRequest &r, const char *key) {
    const QString k = QLatin1String(key);
    if (!r.hasQuery(k))
        return false;
    const QString v = r.queryValue(k).trimmed();
    if (v == QLatin1String("true") || v == QLatin1String("1"))
        return true;
    // A switch sent without a value counts as off; other text falls through to no value, which the
    // callers refuse.
    if (v == QLatin1String("false") || v == QLatin1String("0") || v.isEmpty())
        return false;
    return std::nullopt;
}

// A code below `limit`; none when absent; a refusal text when wrong.
std::variant<std::optional<int>, QString> codeOf(const SandboxRequest &r, const char *key, int limit) {
    const QString k = QLatin1String(key);
    // A blank value counts as absent, not as wrong. The limit itself is refused: with limit 3 the
    // codes 0, 1 and 2 pass.
    if (!r.hasQuery(k) || r.queryValue(k).trimmed().isEmpty())
        return std::optional<int>();
    bool ok = false;
    const int v = r.queryValue(k).trimmed().toInt(&ok);
    if (!ok || v < 0 || v >= limit)
        return badKey(k);
    return std::optional<int>(v);
}

// A part that is not set, or a list that is empty, sets no limit. Status must tell absent from 0,
// since 0 asks for the drafts.
struct Filter {
    std::optional<int> status, settle, source;
    QHash<int, QSet<int>> attrs; // type → values, a goods must hold one of each
    QList<int> typeList;
};

std::variant<Filter, QString> readFilter(const SandboxRequest &r) {
    Filter f;
    // Pairs each key with the field it fills and its limit, so status takes 0 to 2 and the other
    // two take 0 or 1.
    const std::pair<const char *, std::pair<std::optional<int> *, int>> codes[] = {
        {"status", {&f.status, 3}}, {"settle", {&f.settle, 2}}, {"source", {&f.source, 2}}};
    for (const auto &[key, target] : codes) {
        auto v = codeOf(r, key, target.second);
        if (auto *bad = std::get_if<QString>(&v))
            return *bad;
        *target.first = std::get<std::optional<int>>(v);
    }
    if (r.hasQuery(QStringLiteral("attr_dict"))) {
        // With exceptions off, text that is no JSON parses to a discarded value, which is no
        // object and so is refused below.
        const Json dict = Json::parse(r.queryValue(QStringLiteral("attr_dict")).toStdString(), nullptr, false);
        if (!dict.is_object())
            return badKey(QStringLiteral("attr_dict"));
        for (const auto &[type, values] : dict.items()) {
            bool ok = false;
            const int typeId = QString::fromStdString(type).toInt(&ok);
            if (!ok || !values.is_array())
                return badKey(QStringLiteral("attr_dict"));
            QSet<int> ids;
            for (const Json &v : values) {
                if (!v.is_number_integer())
                    return badKey(QStringLiteral("attr_dict"));
                ids.insert(v.get<int>());
            }
            // A type with an empty list is dropped: {"3":[31,45],"4":[]} filters by type 3 alone.
            // Kept, it would rule out every goods, as nothing intersects an empty set.
            if (!ids.isEmpty())
                f.attrs.insert(typeId, ids);
        }
    }
    if (r.hasQuery(QStringLiteral("type_id_list")))
        for (const QString &part : r.queryValue(QStringLiteral("type_id_list")).split(u',', Qt::SkipEmptyParts)) {
            // Empty parts were skipped by the split, so "4,,5" gives 4 and 5; any other part that
            // is not a number from 1 to 17 refuses the whole request.
            bool ok = false;
            const int t = part.trimmed().toInt(&ok);
            if (!ok || t < 1 || t > 17)
                return badKey(QStringLiteral("type_id_list"));
            f.typeList << t;
        }
    return f;
}

// The attribute values of a goods, from its "attr_list" ("31,45").
QSet<int> attrValuesOf(const Json &goods) {
    QSet<int> out;
    for (const QString &part : textOf(goods, "attr_list").split(u',', Qt::SkipEmptyParts))
        out.insert(part.trimmed().toInt());
    return out;
}

// Narrows the engine's query by what the engine reads from the bills and the catalogue.
void applyFilter(SandboxReportQuery &q, const Filter &f, const SandboxWorld &world) {
    // An absent status compares unequal to 0, so this branch is for a 0 that was sent.
    if (f.status == 0)
        q.drafts = true;
    else if (f.status)
        q.status = f.status;
    if (!f.attrs.isEmpty()) {
        QList<int> goods;
        // Values of one type are alternatives, while the types must all be met: for
        // {"1":[31,32],"2":[45]} a goods with "31,45" fits and one with "31,32" does not. Goods
        // already named in the query are narrowed, not replaced.
        for (const Json &g : world.goods().all()) {
            const QSet<int> held = attrValuesOf(g);
            bool fits = true;
            for (auto it = f.attrs.cbegin(); fits && it != f.attrs.cend(); ++it)
                fits = held.intersects(*it);
            if (fits && (q.goods.isEmpty() || q.goods.contains(intOf(g, "id"))))
                goods << intOf(g, "id");
        }
        // An empty list means no limit on goods, so a filter that nothing fits must still leave an
        // id in it.
        q.goods = goods.isEmpty() ? QList<int>{-1} : goods; // -1: no goods fits
    }
    if (f.settle || f.source) {
        QSet<int> bills;
        // A stored 2 is fully settled, or from the online mall; a requested 1 keeps these and 0
        // keeps the rest. So settle=0 also takes a bill whose stored settle is 1.
        for (const Json &b : world.bills().stored()) {
            const int settle = intOf(b, "settle"), source = intOf(b, "source");
            if (f.settle && (*f.settle == 1) != (settle == 2))
                continue;
            if (f.source && (*f.source == 1) != (source == 2))
                continue;
            bills.insert(intOf(b, "id"));
        }
        // The set is stored even when empty, so that no bill passes; left unset it would put no
        // limit on the bills.
        q.bills = bills;
    }
}

QString nameIn(const Json &list, int id, const char *key = "name") {
    // Id 0 stands for nothing named and gives an empty name without a search.
    if (!id)
        return QString();
    return textOf(SandboxWorld::findIn(list, id), key);
}

// Where a group's id column lands and how it is named.
struct Dimension {
    Group group;
    const char *idKey;
    const char *nameKey; // nullptr: no name
};

// What each dimension adds to a row.
void writeDimension(Json &row, const Dimension &d, int key, const SandboxWorld &world) {
    switch (d.group) {
    case Group::day:
        row["date"] = sandboxReportPeriodText(Group::day, key).toStdString();
        return;
    case Group::goods: {
        row["goods_id"] = key;
        // A goods that is not in the catalogue keeps its row, with empty texts and a null photo,
        // so the rows still add up to the sum.
        const Json *g = world.goods().find(key);
        row["goods_code"] = g ? g->value("code", Json("")) : Json("");
        row["goods_name"] = g ? g->value("name", Json("")) : Json("");
        row["unit_name"] = g ? g->value("unit_name", Json("")) : Json("");
        if (d.nameKey)
            row["goods_photo"] = g ? g->value("photo", Json()) : Json();
        return;
    }
    case Group::partner: {
        row["tp_id"] = key;
        QString name;
        for (const Json &p : world.partners().all())
            if (intOf(p, "id") == key)
                name = textOf(p, "name");
        row["tp_name"] = name.toStdString();
        return;
    }
    case Group::shop:
        row["shop_id"] = key;
        row["shop_name"] = nameIn(world.shops, key).toStdString();
        return;
    case Group::whse:
        row["whse_id"] = key;
        row["whse_name"] = nameIn(world.warehouses, key).toStdString();
        return;
    case Group::whseIn:
        // A second warehouse of 0 is written as null, while the other ids are written as they are,
        // 0 included.
        row["whse_ex_id"] = key ? Json(key) : Json();
        row["whse_ex_name"] = nameIn(world.warehouses, key).toStdString();
        return;
    case Group::staff:
        row["owner_id"] = key;
        row["owner_name"] = nameIn(world.owners, key).toStdString();
        return;
    // A class or an attribute value puts its name alone on the row, without an id.
    case Group::goodsClass:
        row["class_name"] = nameIn(world.goodsClasses, key).toStdString();
        return;
    case Group::attr:
        row["attr_name"] = nameIn(world.attrs, key).toStdString();
        return;
    default:
        return;
    }
}

// The dimensions of the grp_ switches, newest date first.
std::variant<QList<Dimension>, QString> readDimensions(const SandboxRequest &r, bool overall) {
    QList<Dimension> dims;
    // The order of this table becomes the order of the numbers in a row's key. The date stands
    // first because the overall rows are sorted by that key, and newest day first depends on it.
    const std::pair<const char *, Dimension> keys[] = {
        {"grp_date", {Group::day, "date", nullptr}},        {"grp_shop", {Group::shop, "shop_id", "shop_name"}},
        {"grp_whse", {Group::whse, "whse_id", "whse_name"}}, {"grp_tp", {Group::partner, "tp_id", "tp_name"}},
        {"grp_owner", {Group::staff, "owner_id", "owner_name"}}, {"grp_class", {Group::goodsClass, "class_id", nullptr}},
        {"grp_goods", {Group::goods, "goods_id", "goods_name"}}};
    for (const auto &[key, dim] : keys) {
        // The bill report passes over grp_class without reading it, so a bad value is not refused
        // here.
        if (!overall && dim.group == Group::goodsClass)
            continue;
        const auto on = switchOf(r, key);
        if (!on)
            return badKey(QLatin1String(key));
        if (*on)
            dims << dim;
    }
    return dims;
}

SandboxReply refuse(const QString &why) { return SandboxReply::refusal(why); }

SandboxReply billTotal(const SandboxRequest &r, const SandboxWorld &world) {
    bool typeOk = false;
    // A missing type_id fails to convert and is refused like an unknown one, even when
    // type_id_list names the types to count.
    const int typeId = r.queryValue(QStringLiteral("type_id")).toInt(&typeOk);
    if (!typeOk || world.billType(typeId).is_null())
        return refuse(badKey(QStringLiteral("type_id")));
    auto read = SandboxReportQuery::read(r, {.group = Group::none, .pageSize = 50}, {QStringLiteral("status"), QStringLiteral("type_id")});
    if (auto *bad = std::get_if<QString>(&read))
        return refuse(*bad);
    auto filter = readFilter(r);
    if (auto *bad = std::get_if<QString>(&filter))
        return refuse(*bad);
    auto dims = readDimensions(r, false);
    if (auto *bad = std::get_if<QString>(&dims))
        return refuse(*bad);
    SandboxReportQuery &q = std::get<SandboxReportQuery>(read);
    const Filter &f = std::get<Filter>(filter);
    QList<Dimension> &d = std::get<QList<Dimension>>(dims);
    // type_id_list replaces the single type in the query, but the rows still carry type_id as
    // sent, and the test for a second warehouse below looks at type_id too.
    q.types = f.typeList.isEmpty() ? QList<int>{typeId} : f.typeList;
    // A transfer's or an assembly's warehouse row also names where the goods went.
    for (qsizetype i = 0; i < d.size(); ++i)
        if (d[i].group == Group::whse && (typeId == 7 || typeId == 11)) {
            // Placed right behind the warehouse, and before the groups are copied, so that
            // position i means the same in d and in a row's keys.
            d.insert(i + 1, {Group::whseIn, "whse_ex_id", "whse_ex_name"});
            break;
        }
    for (const Dimension &dim : d)
        q.groups << dim.group;
    q.desc = true; // the newest date first
    applyFilter(q, f, world);
    const SandboxReportResult result = sandboxReport(world, q);
    // A return type's report shows its own quantities and amounts; its profit is what it takes back.
    const int sign = q.types.size() == 1 && (q.types.first() == 2 || q.types.first() == 5) ? -1 : 1;
    // For a lone return type an engine row of qty -3, gross -30 and amount -29.5 is written as 3,
    // 30 and 29.5 with a sum_round of 0.5, while profit keeps its sign. With types 4 and 5
    // together nothing is flipped, so the returns lessen the sales.
    const auto writeFigures = [sign](Json &row, const SandboxReportRow &g) {
        row["qty"] = q6(sign * g.qty);
        row["total"] = cents(sign * g.gross);
        row["cart_total"] = cents(sign * g.amount);
        row["sum_round"] = cents(sign * (g.gross - g.amount));
        row["profit"] = cents(g.profit);
    };
    Json rows = Json::array();
    for (const SandboxReportRow &g : result.rows) {
        Json row = Json::object();
        for (qsizetype i = 0; i < d.size(); ++i)
            writeDimension(row, d[i], g.keys.value(i), world);
        row["type_id"] = typeId;
        writeFigures(row, g);
        rows.push_back(std::move(row));
    }
    Json sum = Json::object();
    writeFigures(sum, result.sum);
    return SandboxReply::page(std::move(rows), std::move(sum), result.groups);
}

// The figures of one overall row.
struct Overall {
    double purQty = 0, purTotal = 0, purBackQty = 0, purBackTotal = 0, purRound = 0;
    double saleQty = 0, saleTotal = 0, saleBackQty = 0, saleBackTotal = 0, saleRound = 0, saleProfit = 0;
    double adjustQty = 0, adjustTotal = 0, transQty = 0, transTotal = 0, packageQty = 0, packageTotal = 0;
    double receipt = 0, pay = 0;

    // Walks the fields by member pointers. A new figure must join this list, or the sum row will
    // miss it while the single rows show it.
    Overall &operator+=(const Overall &o) {
        for (double Overall::*m : {&Overall::purQty, &Overall::purTotal, &Overall::purBackQty, &Overall::purBackTotal,
                                   &Overall::purRound, &Overall::saleQty, &Overall::saleTotal, &Overall::saleBackQty,
                                   &Overall::saleBackTotal, &Overall::saleRound, &Overall::saleProfit,
                                   &Overall::adjustQty, &Overall::adjustTotal, &Overall::transQty, &Overall::transTotal,
                                   &Overall::packageQty, &Overall::packageTotal, &Overall::receipt, &Overall::pay})
            this->*m += o.*m;
        return *this;
    }
};

void addType(Overall &o, int typeId, const SandboxReportRow &g) {
    // The engine signs returns against their sales; a return's own columns show it as it is.
    switch (typeId) {
    case 1: o.purQty += g.qty; o.purTotal += g.amount; o.purRound += g.gross - g.amount; break;
    // Returns arrive negative, so subtracting -2 shows 2 in the return columns. The rounding is
    // added as it comes: 0.5 from a purchase and -0.2 from a return leave 0.3.
    case 2: o.purBackQty -= g.qty; o.purBackTotal -= g.amount; o.purRound += g.gross - g.amount; break;
    case 4: o.saleQty += g.qty; o.saleTotal += g.amount; o.saleRound += g.gross - g.amount; o.saleProfit += g.profit; break;
    case 5: o.saleBackQty -= g.qty; o.saleBackTotal -= g.amount; o.saleRound += g.gross - g.amount; o.saleProfit += g.profit; break;
    case 8: case 10: o.adjustQty += g.qty; o.adjustTotal += g.amount; break;
    // Subtracted so that the three types net in one pair of columns: 10 in type 8 and 4 in type 9
    // leave 6.
    case 9: o.adjustQty -= g.qty; o.adjustTotal -= g.amount; break; // a loss
    case 7: o.transQty += g.qty; o.transTotal += g.amount; break;
    case 11: o.packageQty += g.qty; o.packageTotal += g.amount; break;
    default: break;
    }
}

// "yyyy-MM-dd", maybe a time after it, of a day every month has: its text orders as
// the day does, so it needs no reading.
bool plainDay(const QString &text) {
    // An eleventh character may begin a time but must not be a digit, so "2024-01-015" is not
    // plain.
    if (text.size() < 10 || (text.size() > 10 && text[10].isDigit()) || text[4] != u'-' || text[7] != u'-')
        return false;
    // isDigit also accepts the digits of other scripts; the compare with '9' keeps those out, as
    // the arithmetic below needs ASCII.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!text[i].isDigit() || text[i].unicode() > u'9')
            return false;
    const int month = (text[5].unicode() - u'0') * 10 + (text[6].unicode() - u'0');
    const int day = (text[8].unicode() - u'0') * 10 + (text[9].unicode() - u'0');
    // Days 29 to 31 are left to the date reader even where they exist: "2024-01-28" is plain,
    // "2024-01-30" is not.
    return text[0] != u'0' && month >= 1 && month <= 12 && day >= 1 && day <= 28;
}

SandboxReply overallTotal(const SandboxRequest &r, const SandboxWorld &world) {
    auto read = SandboxReportQuery::read(r, {.group = Group::none, .pageSize = 50}, {QStringLiteral("status"), QStringLiteral("type_id")});
    if (auto *bad = std::get_if<QString>(&read))
        return refuse(*bad);
    auto filter = readFilter(r);
    if (auto *bad = std::get_if<QString>(&filter))
        return refuse(*bad);
    auto dims = readDimensions(r, true);
    if (auto *bad = std::get_if<QString>(&dims))
        return refuse(*bad);
    SandboxReportQuery &q = std::get<SandboxReportQuery>(read);
    const Filter &f = std::get<Filter>(filter);
    QList<Dimension> &d = std::get<QList<Dimension>>(dims);
    if (r.hasQuery(QStringLiteral("grp_attr_type_id"))) {
        bool ok = false;
        // The attribute type must exist; its values then become one more group, the last in the
        // key.
        q.attrType = r.queryValue(QStringLiteral("grp_attr_type_id")).toInt(&ok);
        if (!ok || SandboxWorld::findIn(world.attrTypes, q.attrType).is_null())
            return refuse(badKey(QStringLiteral("grp_attr_type_id")));
        d << Dimension{Group::attr, "attr_id", nullptr};
    }
    bool shows[6] = {};
    // The first five switches line up by index with targetTypes below; the sixth, cash, has no
    // bill types and is handled apart.
    const char *showKeys[6] = {"show_pur", "show_sale", "show_adjust", "show_trans", "show_package", "show_cash"};
    for (int i = 0; i < 6; ++i) {
        const auto on = switchOf(r, showKeys[i]);
        if (!on)
            return refuse(badKey(QLatin1String(showKeys[i])));
        shows[i] = *on;
    }
    const QList<int> targetTypes[5] = {{1, 2}, {4, 5}, {8, 9, 10}, {7}, {11}};
    // A bill type counts when its switch is on and type_id_list, if given, names it: show_pur with
    // "2,4" leaves type 2. With none left the engine is not asked at all.
    QList<int> types;
    for (int i = 0; i < 5; ++i)
        if (shows[i])
            for (int t : targetTypes[i])
                if (f.typeList.isEmpty() || f.typeList.contains(t))
                    types << t;
    // The requested page is set aside because paging can only follow the merging of bill types and
    // cash; a page cut by the engine would count its rows per type, not the finished rows.
    const int page = q.page, pageSize = q.pageSize;
    // Keys are compared number by number from the front, larger first, so within one day the
    // higher shop id leads. Without groups the key is empty and everything lands in one row.
    std::map<QList<int>, Overall, std::greater<>> rows; // newest first
    if (!types.isEmpty()) {
        q.types = types;
        for (const Dimension &dim : d)
            q.groups << dim.group;
        // The type goes last so that takeLast below can strip it: {day, shop, 4} and {day, shop,
        // 5} then share the row {day, shop}, each filling its own columns.
        q.groups << Group::billType;
        q.page = 1;
        q.pageSize = 0;
        applyFilter(q, f, world);
        for (const SandboxReportRow &g : sandboxReport(world, q).rows) {
            QList<int> key = g.keys;
            const int typeId = key.takeLast();
            addType(rows[key], typeId, g);
        }
    }
    // Drafts get no cash figures. An absent status passes this test, as it is unequal to 0.
    if (shows[5] && f.status != 0) {
        // The money the posted bills moved, grouped by what a bill names; goods-level groups as none.
        const QMap<int, Json> &stored = world.bills().stored();
        static const Json none;
        // A year holds hundreds of thousands of moves: the bill is looked up only
        // when a filter or group reads it, and days are compared as their ISO texts.
        const QString startText = q.start.isValid() ? q.start.toString(Qt::ISODate) : QString();
        const QString endText = q.end.isValid() ? q.end.toString(Qt::ISODate) : QString();
        // Must cover whatever the loop reads from a bill: a filter or group added below but not
        // named here would see the empty record in place of the bill.
        bool readsBill = f.status || !q.shops.isEmpty() || !q.staff.isEmpty() || !q.partners.isEmpty() || !q.whses.isEmpty();
        bool readsDay = false;
        for (const Dimension &dim : d) {
            readsDay = readsDay || dim.group == Group::day;
            readsBill = readsBill || dim.group == Group::shop || dim.group == Group::whse || dim.group == Group::partner
                        || dim.group == Group::staff;
        }
        for (const SandboxMoneyMove &m : world.money().moves()) {
            // A direction of 0 marks a type that counts as neither receipt nor payment.
            const int direction = SandboxMoney::direction(m.typeId);
            if (!direction)
                continue;
            // a plain day orders as its text; any other text is read as a date
            QDate day;
            // A day group needs the real date for its key, so the text is read as one even without
            // a period.
            if (readsDay || ((!startText.isEmpty() || !endText.isEmpty()) && !plainDay(m.date))) {
                day = QDate::fromString(m.date, Qt::ISODate);
                if ((q.start.isValid() && day < q.start) || (q.end.isValid() && day > q.end))
                    continue;
            } else if ((!startText.isEmpty() && QStringView(m.date).left(10) < startText)
                       || (!endText.isEmpty() && QStringView(m.date).left(10) > endText)) {
                // The cut to ten characters drops the time: "2024-03-31 18:00" would otherwise
                // sort after an end of "2024-03-31" and be lost.
                continue;
            }
            if (!f.typeList.isEmpty() && !f.typeList.contains(m.typeId))
                continue;
            if (!q.goods.isEmpty() || !q.classes.isEmpty())
                continue; // money holds no goods
            if (q.bills && !q.bills->contains(m.billId))
                continue;
            // read in place: a copy of every bill of the year was most of the time
            const Json *bill = &none;
            if (readsBill) {
                const auto found = stored.constFind(m.billId);
                bill = found == stored.constEnd() ? &none : &*found;
            }
            if (f.status && intOf(*bill, "status") != *f.status)
                continue;
            // An empty list of ids takes any bill.
            const auto takes = [bill](const QList<int> &ids, const char *key) { return ids.isEmpty() || ids.contains(intOf(*bill, key)); };
            if (!takes(q.shops, "shop_id") || !takes(q.staff, "owner_id") || !takes(q.partners, "tp_id")
                || !takes(q.whses, "whse_id"))
                continue;
            // Holds one number per dimension in the order of d, as the engine's keys do, so cash
            // joins the row of the same shop. Grouped by shop and goods, the cash of shop 3 goes
            // under {3, 0}, apart from the rows of real goods.
            QList<int> key;
            for (const Dimension &dim : d) {
                switch (dim.group) {
                // The engine's day keys must use this same numbering, or a day's cash would part
                // from its bills.
                case Group::day: key << int(day.toJulianDay()); break;
                case Group::shop: key << intOf(*bill, "shop_id"); break;
                case Group::whse: key << intOf(*bill, "whse_id"); break;
                case Group::partner: key << intOf(*bill, "tp_id"); break;
                case Group::staff: key << intOf(*bill, "owner_id"); break;
                default: key << 0; break;
                }
            }
            Overall &o = rows[key];
            // The bill type picks the column, not the sign of the amount: -80 on a paying type
            // adds 80 to pay, and a later +80 takes it off again.
            if (direction > 0)
                o.receipt += m.money;
            else
                o.pay -= m.money;
        }
    }
    const auto writeFigures = [](Json &row, const Overall &o) {
        // round_total adds its two parts before rounding: 0.004 and 0.004 give 0.01, though each
        // alone shows 0. stock_total carries the same figure as stock_adjust_total.
        const std::pair<const char *, double> figures[] = {
            {"pur_qty", q6(o.purQty)},           {"pur_total", cents(o.purTotal)},
            {"pur_back_qty", q6(o.purBackQty)},  {"pur_back_total", cents(o.purBackTotal)},
            {"pur_round_total", cents(o.purRound)}, {"sale_qty", q6(o.saleQty)},
            {"sale_total", cents(o.saleTotal)},  {"sale_back_qty", q6(o.saleBackQty)},
            {"sale_back_total", cents(o.saleBackTotal)}, {"sale_round_total", cents(o.saleRound)},
            {"sale_profit", cents(o.saleProfit)}, {"stock_adjust_qty", q6(o.adjustQty)},
            {"stock_adjust_total", cents(o.adjustTotal)}, {"stock_total", cents(o.adjustTotal)},
            {"stock_trans_qty", q6(o.transQty)}, {"stock_trans_total", cents(o.transTotal)},
            {"stock_package_qty", q6(o.packageQty)}, {"stock_package_total", cents(o.packageTotal)},
            {"round_total", cents(o.purRound + o.saleRound)}, {"receipt_total", cents(o.receipt)},
            {"pay_total", cents(o.pay)}};
        for (const auto &[k, v] : figures)
            row[k] = v;
    };
    Json out = Json::array();
    Overall whole;
    int at = 0;
    const int from = (page - 1) * pageSize;
    for (const auto &[key, o] : rows) {
        // Added before the page test, so the sum covers the groups of all pages.
        whole += o;
        // at++ stands first in the test so that it counts each row, written or not. Page 2 of 50
        // passes over positions 0 to 49 and writes 50 to 99.
        if (at++ < from || int(out.size()) >= pageSize)
            continue;
        Json row = Json::object();
        for (qsizetype i = 0; i < d.size(); ++i)
            writeDimension(row, d[i], key.value(i), world);
        writeFigures(row, o);
        out.push_back(std::move(row));
    }
    Json sum = Json::object();
    writeFigures(sum, whole);
    return SandboxReply::page(std::move(out), std::move(sum), qint64(rows.size()));
}

} // namespace
} // namespace report_center

void register_report_center(SandboxServer &server) {
    // The handlers keep this pointer and read the world anew on each call, so it must live as long
    // as the routes do.
    SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("report/center/bill"),
                 [world](const SandboxRequest &r) { return report_center::billTotal(r, *world); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/center/overall"),
                 [world](const SandboxRequest &r) { return report_center::overallTotal(r, *world); });
}
