/*
 * Answers the bill list, search and count queries from the bills kept in the store. A request is
 * first read into one filter, which also narrows the caller to the bills he may see. That filter
 * is then tested against every stored bill, and the hits are passed on as pointers into the store
 * rather than copies. The list and search handlers order these pointers, cut out a page and only
 * then build the JSON rows, while the count takes just their number. Since all routes and the
 * exported helper share this one selection, they agree on which bills a query covers.
 */
#include "sandbox_accounts.h"
#include "sandbox_values.h"
#include "sandbox_bill_query.h"
#include "sandbox_bills.h"
#include "sandbox_firm.h"
#include "sandbox_server.h"
#include "sandbox_world.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <vector>

// The bill centre's lists over the bills the store keeps:
//   GET bill/list   page, page_size, q (code, partner name or telephone, goods name), status, settle,
//                   source, asc|desc (id, account_time, qty, total, debt, bill_date, tp, owner, whse),
//                   group_key (the same keys: rows of a group carry group_key, group_name, bill_count),
//                   maker_id (a user id), type_id_list, min_/max_ qty, total, date, create_time,
//                   account_time, goods_id, tp_id, whse_id, whse_ex_id, shop_id, owner_id, comment,
//                   view_other_bill (0: the caller's own bills), id
//   GET bill/count  the same filters → {"count"}
//   GET bill/search_list  page, page_size, q → newest first, each {"bill": a bill/list row,
//                   "bill_info": type, partner, date and goods names with the matches between "┋",
//                   "search_str": code and partner}
namespace bill_list_route {
namespace {

using Json = nlohmann::ordered_json;
// An alias instead of a using-declaration, because sandbox_json brings its own intOf into this
// namespace just below.
constexpr auto &queryIntOf = sandbox_query::intOf;
using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::textOf;

// The staff member (owner id) behind a user id of the sign-in records; 0 when none.
int ownerOfUser(int userId) {
    // The "accounts" list is searched before "demo", and the first record with the user id wins.
    // The contains() test has to stay: the data is const, and operator[] on a const JSON object
    // must not be given an absent key.
    const Json &data = sandboxAccountData();
    for (const char *list : {"accounts", "demo"}) {
        if (!data.contains(list))
            continue;
        for (const auto &a : data[list]) {
            const Json record = a.value("record", Json::object());
            if (intOf(record, "user_id") == userId)
                return intOf(record, "owner_id");
        }
    }
    return 0;
}

// The query parsed once per request, so that testing a bill reads no query text. An empty string,
// list or hash and an unset optional put no limit on the bills. The optionals keep a wanted 0
// apart from no filter at all.
struct Filter {
    QString q;
    QHash<QString, int> equal;    // query key → the bill's value it must have
    QList<int> types;              // empty: every type
    std::optional<int> makerId;    // owner id of the maker
    std::optional<double> minQty, maxQty, minTotal, maxTotal;
    QHash<QString, QPair<QString, QString>> days; // bill key → [from, to] as yyyy-MM-dd
    std::optional<int> goodsId;
    QString comment;
    std::optional<int> id;
};

// Text that is no number counts as no bound: min_qty=abc leaves the quantity open instead of being
// read as 0.
std::optional<double> numberQuery(const SandboxRequest &r, const char *key) {
    bool ok = false;
    const double v = r.queryValue(QLatin1String(key)).toDouble(&ok);
    return r.hasQuery(QLatin1String(key)) && ok ? std::optional<double>(v) : std::nullopt;
}
// The maker limit is worked out last from the caller's rights, so it overrides a maker_id taken
// from the query before it. Callers need no rights check of their own as long as they select bills
// through this filter.
Filter filterOf(const SandboxBills &bills, const SandboxRequest &r) {
    Filter f;
    f.q = r.queryValue(QStringLiteral("q")).trimmed();
    // Each of these names is both the query key and the bill's field, so another exact-match
    // filter needs only its name here. status=0 is a real filter, since the test is for presence
    // and not for a non-zero value.
    for (const char *key : {"status", "settle", "source", "tp_id", "whse_id", "whse_ex_id", "shop_id", "owner_id"})
        if (const auto v = queryIntOf(r, key))
            f.equal.insert(QLatin1String(key), *v);
    // Empty parts are dropped, so "3,,5" gives types 3 and 5. A part that is no number becomes
    // type 0.
    for (const QString &t : r.queryValue(QStringLiteral("type_id_list")).split(u',', Qt::SkipEmptyParts))
        f.types << t.toInt();
    if (const auto maker = queryIntOf(r, "maker_id"))
        f.makerId = ownerOfUser(*maker);
    // A user without the right to other staff's bills sees his own, whatever the query says.
    const Json user = bills.world() ? sandboxFirmUser(*bills.world(), r.account) : sandboxFirmUser(r.account);
    // The null test must come first, because value() throws on JSON that is not an object. An
    // unknown user thus has no right to others' bills.
    const bool mayViewOthers = !user.is_null() && (user.value("admin", false) || user.value("view_other_bill", false));
    // With own id 5, maker_id resolving to 5 or being absent gives 5, while one resolving to 7
    // gives -1, an id meant to match no bill. An unknown caller has own id -1 and ends there as
    // well. Both "0" in the query and a missing right lead here, so the query can narrow the view
    // but not widen it.
    if (r.queryValue(QStringLiteral("view_other_bill")) == QLatin1String("0") || !mayViewOthers) {
        const int own = user.is_null() ? -1 : intOf(user, "owner_id");
        if (f.makerId && *f.makerId != own)
            f.makerId = -1; // someone else's bills: none
        else
            f.makerId = own;
    }
    f.minQty = numberQuery(r, "min_qty");
    f.maxQty = numberQuery(r, "max_qty");
    f.minTotal = numberQuery(r, "min_total");
    f.maxTotal = numberQuery(r, "max_total");
    // Only the first ten characters are kept, so "2024-03-05 14:20:00" becomes "2024-03-05" and a
    // range always covers whole days. One bound alone is enough; the other stays empty and is
    // skipped when matching.
    for (const char *key : {"date", "create_time", "account_time"}) {
        const QString from = r.queryValue(QStringLiteral("min_") + QLatin1String(key)).left(10);
        const QString to = r.queryValue(QStringLiteral("max_") + QLatin1String(key)).left(10);
        if (!from.isEmpty() || !to.isEmpty())
            f.days.insert(QLatin1String(key), {from, to});
    }
    f.goodsId = queryIntOf(r, "goods_id");
    f.comment = r.queryValue(QStringLiteral("comment")).trimmed();
    f.id = queryIntOf(r, "id");
    return f;
}

// The filters are joined by "and": the first one that fails rejects the bill. The text search
// stands last because it may look up the partner and walk the goods rows.
bool matches(const SandboxBills &bills, const Filter &f, const Json &bill) {
    if (f.id && intOf(bill, "id") != *f.id)
        return false;
    for (auto it = f.equal.constBegin(); it != f.equal.constEnd(); ++it)
        if (intOf(bill, it.key().toLatin1().constData()) != it.value())
            return false;
    if (!f.types.isEmpty() && !f.types.contains(intOf(bill, "type_id")))
        return false;
    if (f.makerId && intOf(bill, "maker_id") != *f.makerId)
        return false;
    // Both ends are inclusive: min_total=100 with max_total=200 takes bills of exactly 100 and
    // exactly 200. The total compared is final_total, the same amount the "total" sort key uses.
    const double qty = numOf(bill, "qty");
    const double total = numOf(bill, "final_total");
    if ((f.minQty && qty < *f.minQty) || (f.maxQty && qty > *f.maxQty) || (f.minTotal && total < *f.minTotal)
        || (f.maxTotal && total > *f.maxTotal))
        return false;
    // Comparing the days as text works because yyyy-MM-dd is zero-padded with the year first. Both
    // bounds are inclusive. A bill with no day under the key fails as soon as either bound is
    // given, so bills without an account_time drop out of an account_time range.
    for (auto it = f.days.constBegin(); it != f.days.constEnd(); ++it) {
        const QString day = textOf(bill, it.key().toLatin1().constData()).left(10);
        if (day.isEmpty() || (!it->first.isEmpty() && day < it->first) || (!it->second.isEmpty() && day > it->second))
            return false;
    }
    // Static so that the reference below can bind to it when a bill has no rows array. Both
    // branches of the conditional are const Json lvalues, which is what keeps the rows from being
    // copied.
    static const Json noRows = Json::array();
    const auto rowsAt = bill.find("rows");
    const Json &rows = rowsAt != bill.end() && rowsAt->is_array() ? *rowsAt : noRows; // in place, not a copy
    // One goods row with the id is enough to keep the bill, whatever else it holds.
    if (f.goodsId && std::none_of(rows.begin(), rows.end(), [&](const Json &row) {
            return intOf(row, "goods_id") == *f.goodsId;
        }))
        return false;
    if (!f.comment.isEmpty() && !textOf(bill, "comment").contains(f.comment))
        return false;
    if (!f.q.isEmpty()) {
        // The partner record is needed only for the telephone, which is not read from the bill.
        // The lookup is skipped for a bill without a partner or a ledger without the callback, and
        // the search then goes by code and names. Case is ignored for the code alone.
        const Json partner = intOf(bill, "tp_id") && bills.ledger().partner ? bills.ledger().partner(intOf(bill, "tp_id"))
                                                                             : Json();
        const bool hit = textOf(bill, "code").contains(f.q, Qt::CaseInsensitive) || textOf(bill, "tp_name").contains(f.q)
                      || (!partner.is_null() && textOf(partner, "tel").contains(f.q))
                      || std::any_of(rows.begin(), rows.end(),
                                     [&](const Json &row) { return textOf(row, "goods_name").contains(f.q); });
        if (!hit)
            return false;
    }
    return true;
}

// The stored bills the query takes, read in place.
std::vector<const Json *> matching(const SandboxBills &bills, const SandboxRequest &r) {
    // The pointers lead into the store's own bills, so they may be used only while the store stays
    // unchanged; a handler must finish with them before anything adds or removes bills. They come
    // in store order, and sorting is left to the caller.
    const Filter f = filterOf(bills, r);
    std::vector<const Json *> found;
    for (const Json &bill : bills.stored())
        if (matches(bills, f, bill))
            found.push_back(&bill);
    return found;
}

// What a bill sorts and groups by under a key of the menu: a number or a text.
struct SortValue {
    // Two values compare sensibly only if they come from the same key, since the left side's
    // isText picks the field for both. The list keeps to this by using one key for all its
    // entries.
    double number = 0;
    QString text;
    bool isText = false;
    bool operator<(const SortValue &o) const { return isText ? text < o.text : number < o.number; }
    bool operator==(const SortValue &o) const { return isText ? text == o.text : number == o.number; }
};

// A key not named here, including "id" and an empty one, falls through to the bill's id. Without
// any sort key the list is therefore ordered by id.
SortValue sortValue(const Json &bill, const QString &key) {
    const auto text = [](const QString &t) { return SortValue{0, t, true}; };
    if (key == QLatin1String("account_time"))
        return text(textOf(bill, "account_time"));
    if (key == QLatin1String("qty"))
        return {numOf(bill, "qty")};
    if (key == QLatin1String("total"))
        return {numOf(bill, "final_total")};
    // What is still owed: a final_total of 120 with cash_money 50 sorts as 70.
    if (key == QLatin1String("debt"))
        return {numOf(bill, "final_total") - numOf(bill, "cash_money")};
    if (key == QLatin1String("bill_date"))
        return text(textOf(bill, "date"));
    if (key == QLatin1String("tp"))
        return text(textOf(bill, "tp_name"));
    if (key == QLatin1String("owner"))
        return text(textOf(bill, "owner_name"));
    if (key == QLatin1String("whse"))
        return text(textOf(bill, "whse_name"));
    return {double(intOf(bill, "id"))};
}

// A group's key and the name the list shows above it.
QPair<QString, QString> groupOf(const Json &bill, const QString &key) {
    // Partners, owners and warehouses group by id rather than by name, so two partners of the same
    // name are counted apart.
    const auto idOf = [&](const char *id) { return QString::number(intOf(bill, id)); };
    if (key == QLatin1String("bill_date"))
        return {textOf(bill, "date"), textOf(bill, "date")};
    if (key == QLatin1String("account_time")) {
        // Bills group by day although they sort by the full time. The day is the start of that
        // text, so "2024-03-05 09:10" and "2024-03-05 17:40" share a group and stay next to each
        // other in the order. Bills without a time form a group with an empty key.
        const QString day = textOf(bill, "account_time").left(10);
        return {day, day.isEmpty() ? QStringLiteral("未下单") : day};
    }
    if (key == QLatin1String("tp"))
        return {idOf("tp_id"), textOf(bill, "tp_name")};
    if (key == QLatin1String("owner"))
        return {idOf("owner_id"), textOf(bill, "owner_name")};
    if (key == QLatin1String("whse"))
        return {idOf("whse_id"), textOf(bill, "whse_name")};
    return {QString(), QString()};
}

// A name the bill keeps, else the one its id has in the world's list.
std::string nameIn(const Json &bill, const char *nameKey, const Json &list, const char *idKey) {
    // The bill's own name comes first, so a later rename in the world's list does not change what
    // such a bill shows. If neither place has a name, the result is an empty string.
    const std::string kept = bill.value(nameKey, std::string());
    if (!kept.empty() || !list.is_array())
        return kept;
    const Json found = SandboxWorld::findIn(list, intOf(bill, idKey));
    return found.is_object() ? found.value("name", std::string()) : std::string();
}

// The row shared by the list and the search. ordered_json writes fields in the order they are
// first assigned, so moving a line changes the order in the reply. The group fields get neutral
// values here, and the list overwrites them when it groups.
Json rowOf(const SandboxWorld &world, const Json &bill) {
    Json row;
    row["bill_count"] = nullptr;
    row["code"] = bill.value("code", "");
    row["comment"] = bill.value("comment", "");
    row["create_time"] = bill.value("create_time", "");
    row["final_total"] = numOf(bill, "final_total");
    row["group_key"] = "";
    row["group_name"] = "";
    row["id"] = intOf(bill, "id");
    row["maker_id"] = bill.value("maker_id", Json());
    row["maker_name"] = bill.value("maker_name", "");
    row["qty"] = numOf(bill, "qty");
    row["settle"] = intOf(bill, "settle");
    row["source"] = intOf(bill, "source");
    row["status"] = intOf(bill, "status");
    row["summary"] = bill.value("summary", "");
    row["tp_name"] = bill.value("tp_name", "");
    row["type_id"] = intOf(bill, "type_id");
    row["whse_name"] = nameIn(bill, "whse_name", world.warehouses, "whse_id");
    row["whse_ex_name"] = nameIn(bill, "whse_ex_name", world.warehouses, "whse_ex_id");
    row["account_time"] = bill.value("account_time", "");
    row["owner_name"] = nameIn(bill, "owner_name", world.owners, "owner_id");
    row["date"] = bill.value("date", "");
    row["send_time"] = bill.value("send_time", "");
    for (const char *key : {"total", "cash_money", "expenses_money"})
        row[key] = numOf(bill, key);
    // a bill kept without its discounted amount took nothing off
    row["cart_total"] = bill.contains("cart_total") ? numOf(bill, "cart_total") : numOf(bill, "total");
    row["courier_code"] = bill.value("courier_code", "");
    row["delivery_name"] = bill.value("delivery_name", "");
    row["shop_name"] = bill.value("shop_name", "");
    return row;
}

SandboxReply list(const SandboxWorld &world, const SandboxBills &bills, const SandboxRequest &r) {
    const std::vector<const Json *> found = matching(bills, r);
    // The direction comes from which parameter is present and the key from its value; asc wins if
    // both are sent. With neither, the key is empty and the order is by id, newest first.
    const bool asc = r.hasQuery(QStringLiteral("asc"));
    const QString sortKey = r.queryValue(asc ? QStringLiteral("asc") : QStringLiteral("desc"));
    const QString groupKey = r.queryValue(QStringLiteral("group_key"));
    // Grouping replaces the sort key so that rows of a group come together; only the direction of
    // asc or desc still counts.
    const QString key = groupKey.isEmpty() ? sortKey : groupKey;
    // Missing or unreadable numbers read as 0, which makes the page 1 and the page size 1. A size
    // above 200 is cut to 200.
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int pageSize = std::clamp(r.queryValue(QStringLiteral("page_size")).toInt(), 1, 200);

    // Each bill's sort value read once; only the pages up to the asked one are put in order.
    struct Entry {
        SortValue value;
        int id = 0;
        const Json *bill = nullptr;
    };
    // Reading the values up front spares the comparisons from fetching JSON fields and building
    // strings again and again.
    std::vector<Entry> entries;
    entries.reserve(found.size());
    for (const Json *bill : found)
        entries.push_back({sortValue(*bill, key), intOf(*bill, "id"), bill});
    // Newest first inside equal values, in the asked direction.
    const auto before = [asc](const Entry &a, const Entry &b) {
        // The id decides between equal values because partial_sort is not stable. Without it,
        // bills of equal value could change places between two requests and show up on two pages
        // or on none.
        if (!(a.value == b.value))
            return asc ? a.value < b.value : b.value < a.value;
        return asc ? a.id < b.id : a.id > b.id;
    };
    // Page 3 of size 20 over 45 bills gives first 40 and end 45, so five rows. Past the last page
    // first is not below end, the sort is skipped and the reply is an empty array.
    const size_t first = size_t(page - 1) * size_t(pageSize);
    const size_t end = std::min(entries.size(), first + size_t(pageSize));
    if (first < entries.size())
        std::partial_sort(entries.begin(), entries.begin() + qsizetype(end), entries.end(), before);
    // Counted over all found bills, not the page: a group of 25 shows 25 on each of its rows even
    // when a page holds 10.
    QHash<QString, int> groupCounts;
    if (!groupKey.isEmpty())
        for (const Json *bill : found)
            ++groupCounts[groupOf(*bill, groupKey).first];

    Json rows = Json::array();
    for (size_t i = first; i < end; ++i) {
        const Json &bill = *entries[i].bill;
        Json row = rowOf(world, bill);
        if (!groupKey.isEmpty()) {
            const auto [gk, name] = groupOf(bill, groupKey);
            row["group_key"] = gk.toStdString();
            row["group_name"] = name.toStdString();
            row["bill_count"] = groupCounts.value(gk);
        }
        rows.push_back(std::move(row));
    }
    return SandboxReply::ok(rows);
}

// `text` with every place of `q` between "┋" marks (case ignored).
QString marked(const QString &text, const QString &q) {
    // An empty search text must return here: indexOf finds it at every position and the loop below
    // would never move on.
    if (q.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(q, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(q, from, Qt::CaseInsensitive)) {
        // The match is copied from the text and not from q, so its own case survives: "ab" in
        // "xABy" gives "x┋AB┋y". The search goes on behind the match, so matches do not overlap,
        // and "aa" in "aaa" marks only the first two letters.
        out += text.mid(from, at - from) + u'┋' + text.mid(at, q.size()) + u'┋';
        from = at + q.size();
    }
    return out + text.mid(from);
}

// Selection runs through the same filter as the list, so the caller's rights and any other list
// filter in the query hold here too. The order is fixed, with the highest id first.
SandboxReply searchList(const SandboxWorld &world, const SandboxBills &bills, const SandboxRequest &r) {
    std::vector<const Json *> found = matching(bills, r);
    std::sort(found.begin(), found.end(), [](const Json *a, const Json *b) { return intOf(*a, "id") > intOf(*b, "id"); });
    const QString q = r.queryValue(QStringLiteral("q")).trimmed();
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int pageSize = std::clamp(r.queryValue(QStringLiteral("page_size")).toInt(), 1, 200);
    Json rows = Json::array();
    // A start beyond the last hit skips the loop and yields an empty array; otherwise it ends at
    // the page size or the last hit.
    for (size_t i = size_t(page - 1) * size_t(pageSize); i < found.size() && rows.size() < size_t(pageSize); ++i) {
        const Json &bill = *found[i];
        const Json type = world.billType(intOf(bill, "type_id"));
        QStringList goods;
        // Each goods name is listed once, at its first place, even if several rows of the bill
        // carry it.
        for (const Json &row : bill.value("rows", Json::array()))
            if (const QString name = textOf(row, "goods_name"); !name.isEmpty() && !goods.contains(name))
                goods << name;
        // Marks are set on the finished text, so the type name and date can be marked although the
        // filter does not search them. A bill found only by its code or the partner's telephone
        // may show no marks at all.
        const QString info = (type.is_null() ? QString() : textOf(type, "type_name")) + QStringLiteral("  ")
                             + textOf(bill, "tp_name") + QStringLiteral("  ") + textOf(bill, "date")
                             + QStringLiteral("\n") + goods.join(QStringLiteral("、"));
        rows.push_back(Json{{"bill", rowOf(world, bill)},
                            {"bill_info", marked(info, q).toStdString()},
                            {"search_str", (textOf(bill, "code") + u' ' + textOf(bill, "tp_name")).toStdString()}});
    }
    return SandboxReply::ok(rows);
}

} // namespace
} // namespace bill_list_route

void register_bill_list(SandboxServer &server) {
    // The handlers capture both objects by reference, so these must live as long as the server can
    // call the routes.
    SandboxBills &bills = SandboxBills::of(server);
    const SandboxWorld &world = SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("bill/list"),
                 [&world, &bills](const SandboxRequest &r) { return bill_list_route::list(world, bills, r); });
    server.route(QStringLiteral("GET"), QStringLiteral("bill/search_list"), [&world, &bills](const SandboxRequest &r) {
        return bill_list_route::searchList(world, bills, r);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("bill/count"), [&bills](const SandboxRequest &r) {
        // No paging is applied, so the count covers all pages of a bill/list with the same
        // filters.
        return SandboxReply::ok(nlohmann::ordered_json{{"count", bill_list_route::matching(bills, r).size()}});
    });
}

// Hands out copies, so the caller may keep or change them without touching the store. They come in
// store order, and the sort, group and page parameters of the request have no effect.
QList<nlohmann::ordered_json> sandboxListedBills(const SandboxBills &bills, const SandboxRequest &r) {
    QList<nlohmann::ordered_json> out;
    for (const nlohmann::ordered_json *bill : bill_list_route::matching(bills, r))
        out << *bill;
    return out;
}
