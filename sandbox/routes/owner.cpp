/*
 * Serves the staff endpoints out of one shared list, world.owners, which the handlers read or
 * change in place. A save checks the whole request against the stored record before it writes
 * anything, and a delete also asks the bill store whether the staff member is still named there.
 * The performance report joins three sources by staff id: the list itself, profit from the shared
 * report code, and sums over a per-thread cache of posted bills. That cache is brought up to date
 * on each query from the bill store's revision and change list. The register function at the end
 * binds each handler to the server's world.
 */
#include "sandbox_bills.h"
#include "sandbox_data.h"
#include "sandbox_report.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <vector>

// The firm's staff, one store (the world's owners) that sys/firm/info reads too:
//   GET    base/owner/list        q (name, code or phone), page, page_size → the staff that match, one page when asked
//   POST   base/owner/list        a record (id null: a new one) → [the saved record]
//   DELETE base/owner/list        {id} → refused for the administrator and staff named by bills
//   GET    base/owner/user_list   → the staff with a user account
//   GET    report/performance/list start_time, end_time, desc, page, page_size → one row per staff member
namespace owner_route {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::textOf;

// The keys a save may change, with the value a new record starts from.
const std::pair<const char *, Json> kOwnerDefaults[] = {
    {"action_list", ""},      {"admin", false},       {"auto_register", false},  {"avatar", ""},
    {"code", ""},             {"email", ""},          {"login", false},          {"modify_bill", true},
    {"modify_sale_price", true}, {"module_list", ""}, {"block_list", "101,102,105,104,103"},
    {"name", ""},             {"attr_list", ""},      {"tp_label_list", ""},     {"whse_list", ""},
    {"shop_list", ""},        {"nick_name", ""},      {"open_id", ""},           {"shop_id", 0},
    {"shop_name", ""},        {"status", 1},          {"sys", false},            {"tel", ""},
    {"user_id", 0},           {"view_cost_price", true}, {"view_other_bill", true}};

// Only these keys are copied from a posted body. Others in the defaults above, such as sys,
// user_id and shop_name, are ignored when sent, because the server sets or derives them.
const char *const kSavedKeys[] = {"shop_id",     "name",        "code",          "tel",       "admin",
                                  "login",       "view_cost_price", "modify_sale_price", "modify_bill",
                                  "view_other_bill", "module_list", "block_list",  "attr_list", "tp_label_list",
                                  "whse_list",   "shop_list",   "status"};

// One more than the highest value in use, and 1 for an empty list: 1, 2, 5 gives 6. Gaps are not
// filled, but a deleted highest id is handed out again. It serves both the staff id and the
// user_id.
int nextId(const Json &list, const char *key) {
    int top = 0;
    for (const auto &o : list)
        top = std::max(top, intOf(o, key));
    return top + 1;
}

// Creates or edits one record. Every refusal comes before the first write, so a refused save
// leaves the store as it was.
SandboxReply save(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("请求内容无效"));
    const bool isNew = !body.contains("id") || body["id"].is_null();
    // Points into world.owners, so nothing may be added to or removed from the list while it is in
    // use.
    Json *stored = isNew ? nullptr : sandboxAt(world.owners, intOf(body, "id"));
    if (!isNew && !stored)
        return SandboxReply::refusal(QStringLiteral("员工不存在"));
    // The name is required on edits too, even when only another key changes.
    if (textOf(body, "name").isEmpty())
        return SandboxReply::refusal(QStringLiteral("员工名称不能为空"));
    // Login and code are judged as they will stand after the save: the posted value if there is
    // one, else the stored one. An edit that only switches login on is thus checked against the
    // code already held.
    const bool login = body.value("login", stored ? stored->value("login", false) : false);
    const QString code = body.contains("code") ? textOf(body, "code") : stored ? textOf(*stored, "code") : QString();
    if (login && code.isEmpty())
        return SandboxReply::refusal(QStringLiteral("登录账号不能为空"));
    // Codes have to be unique only among staff who can log in. Comparing addresses leaves out the
    // record being edited, which may keep its own code.
    if (login)
        for (const auto &o : world.owners)
            if (&o != stored && o.value("login", false) && textOf(o, "code") == code)
                return SandboxReply::refusal(QStringLiteral("登录账号【%1】已被员工【%2】使用").arg(code, textOf(o, "name")));
    const int shopId = body.contains("shop_id") ? intOf(body, "shop_id") : stored ? intOf(*stored, "shop_id") : 0;
    const Json shop = SandboxWorld::findIn(world.shops, shopId);
    if (shop.is_null())
        return SandboxReply::refusal(QStringLiteral("所属店铺不存在"));

    // Changes are made on a copy and stored in one step further down. An edit starts from the
    // stored record, so keys the client didn't send survive.
    Json record = stored ? *stored : Json::object();
    if (!stored) {
        record["id"] = nextId(world.owners, "id");
        for (const auto &[key, value] : kOwnerDefaults)
            record[key] = value;
    }
    // A null counts as not sent and keeps the old or default value.
    for (const char *key : kSavedKeys)
        if (body.contains(key) && !body[key].is_null())
            record[key] = body[key];
    // Derived from the shop found above, so the name follows shop_id on every save.
    record["shop_name"] = shop.value("name", std::string());
    // A new login gets a user account behind it.
    if (login && intOf(record, "user_id") == 0)
        record["user_id"] = std::max(nextId(world.owners, "user_id"), 20001);
    // The pointer is written through before any growth of the list; push_back runs only when there
    // is no pointer to lose.
    if (stored)
        *stored = record;
    else
        world.owners.push_back(record);
    return SandboxReply::ok(Json::array({record}));
}

// Looks for the staff member both as owner and as maker of a bill, whatever the bill's type or
// status, so a draft also blocks the delete.
bool namedByBills(const SandboxBills &bills, int ownerId) {
    for (const auto &b : bills.stored())
        if (intOf(b, "owner_id") == ownerId || intOf(b, "maker_id") == ownerId)
            return true;
    return false;
}

// Checks run from cheap to costly, with the scan over all bills last. A body that isn't an object
// is looked up as id 0.
SandboxReply remove(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    const int id = body.is_object() ? intOf(body, "id") : 0;
    const Json *stored = sandboxAt(world.owners, id);
    if (!stored)
        return SandboxReply::refusal(QStringLiteral("员工不存在"));
    if (stored->value("admin", false) || stored->value("sys", false))
        return SandboxReply::refusal(QStringLiteral("管理员不能删除"));
    if (namedByBills(world.bills(), id))
        return SandboxReply::refusal(QStringLiteral("员工【%1】已有单据，不能删除").arg(textOf(*stored, "name")));
    // The stored pointer is dead after this, which is why its name and flags are read earlier.
    sandboxEraseIf(world.owners, [id](const Json &o) { return intOf(o, "id") == id; });
    return SandboxReply::ok();
}

// Maps staff records to user accounts; a missing flag reads as false and a missing text as empty.
Json userList(const SandboxWorld &world) {
    Json out = Json::array();
    for (const auto &o : world.owners) {
        // The account decides, not the login flag: staff whose login was switched off keep their
        // user_id and stay in the list.
        if (intOf(o, "user_id") == 0)
            continue;
        Json u = Json::object();
        u["action_list"] = o.value("action_list", "");
        u["admin"] = o.value("admin", false);
        u["avatar"] = o.value("avatar", "");
        u["block_list"] = o.value("block_list", "");
        u["code"] = o.value("code", "");
        u["email"] = o.value("email", "");
        u["name"] = o.value("name", "");
        // The id here is the account's, not the staff record's: staff 3 with user_id 20003 is
        // listed as 20003.
        u["id"] = intOf(o, "user_id");
        u["login"] = o.value("login", false);
        u["modify_bill"] = o.value("modify_bill", false);
        u["modify_sale_price"] = o.value("modify_sale_price", false);
        u["module_list"] = o.value("module_list", "");
        u["nick_name"] = o.value("nick_name", "");
        u["open_id"] = o.value("open_id", "");
        u["view_cost_price"] = o.value("view_cost_price", false);
        u["view_other_bill"] = o.value("view_other_bill", false);
        out.push_back(std::move(u));
    }
    return out;
}

// Posted bills of each staff member in the period: sales (4), sale returns (5)
// and receipts (14); the profit is the report centre's (the books' profit of
// sales and their returns). "desc" or "asc" names the figure to sort by.
// The posted sales, sale returns and receipts as the staff figures read them,
// by bill id: reading every bill's keys on each query was nearly all of its
// time on the large firm. They follow the bills: a bill stored, edited, taken
// back or removed is read again, alone.
struct StaffBill {
    int type = 0, owner = 0;
    qint64 day = 0; // Julian day; an undated bill's is QDate()'s
    // What total means depends on the type: sale amount, returned amount or money received. The
    // qty and cash are summed for sales only.
    double total = 0, qty = 0, cash = 0;
};

// Gives no value for a draft or a bill of another type. The cache relies on that to drop a row
// whose bill went back to draft.
std::optional<StaffBill> staffBillOf(const Json &b) {
    const int type = intOf(b, "type_id");
    if ((type != 4 && type != 5 && type != 14) || intOf(b, "status") < 1)
        return std::nullopt;
    // Only the first ten characters of the date are parsed, so a time after the day does no harm.
    return StaffBill{type, intOf(b, "owner_id"), QDate::fromString(textOf(b, "date").left(10), Qt::ISODate).toJulianDay(),
                     numOf(b, "final_total"), numOf(b, "qty"), numOf(b, "cash_money")};
}

// Returns a reference into this thread's cache, so finish with it before calling again for another
// world, which may move or drop entries.
const std::map<int, StaffBill> &staffBillsOf(const SandboxWorld &world) {
    // The revision tells whether anything changed, the origin whether the change list still
    // belongs to the same set of bills, and changedSeen how much of that list has been applied.
    struct Kept {
        const SandboxWorld *world;
        quint64 bills = 0, origin = 0;
        size_t changedSeen = 0;
        std::map<int, StaffBill> rows;
    };
    // A few worlds at a time: the tests run sandboxes side by side.
    thread_local std::vector<Kept> kept;
    const SandboxBills &bills = world.bills();
    Kept *k = nullptr;
    for (Kept &each : kept)
        if (each.world == &world)
            k = &each;
    if (!k) {
        // At most four worlds are kept; the one added first makes room. The pointer is taken after
        // push_back because growth moves the entries.
        if (kept.size() >= 4)
            kept.erase(kept.begin());
        kept.push_back({&world});
        k = &kept.back();
    }
    if (k->bills == bills.revision())
        return k->rows;
    const std::vector<int> &changed = bills.changedBills();
    // A full read is needed when the origin differs, when the change list is shorter than what was
    // already applied, or when no rows are held to build on.
    if (k->origin != bills.origin() || changed.size() < k->changedSeen || k->rows.empty()) {
        k->rows.clear();
        // The end hint makes each insert cheap when ids arrive in ascending order; in another
        // order the map still comes out right.
        for (const auto &b : bills.stored())
            if (const auto row = staffBillOf(b))
                k->rows.emplace_hint(k->rows.end(), intOf(b, "id"), *row);
    } else {
        // Applies only the tail of the list: with 12 seen and 15 entries, those at 12, 13 and 14.
        // Each id is read in its present state, so an id listed twice is harmless.
        for (size_t i = k->changedSeen; i < changed.size(); ++i) {
            const int id = changed[i];
            const auto b = bills.stored().constFind(id);
            // A removed bill and one that no longer counts look the same here, and both lose their
            // row.
            const auto row = b != bills.stored().constEnd() ? staffBillOf(*b) : std::nullopt;
            if (row)
                k->rows[id] = *row;
            else
                k->rows.erase(id);
        }
    }
    // Noted only after the rows are complete, since a matching revision makes the next call return
    // them unread.
    k->bills = bills.revision();
    k->origin = bills.origin();
    k->changedSeen = changed.size();
    return k->rows;
}

// Builds a row for every staff member, then sorts, then pages, so that a page is cut from the full
// ranking.
SandboxReply performance(const SandboxWorld &world, const SandboxRequest &r) {
    static const char *const sorts[] = {"sale_total", "sale_qty", "profit", "sale_bill_count", "back_total",
                                        "return_money"};
    // When both are sent, desc wins.
    const bool ascending = r.hasQuery(QStringLiteral("asc")) && !r.hasQuery(QStringLiteral("desc"));
    const QString sortKey = ascending ? QStringLiteral("asc") : QStringLiteral("desc");
    // Without a sort the rows come by sales amount (the home block sends none).
    const QString key = r.hasQuery(sortKey) ? r.queryValue(sortKey) : QStringLiteral("sale_total");
    // The accepted names are also keys of the rows below and hold numbers there. The sort reads
    // them without a check, so a name added here needs its numeric key in the row.
    if (std::none_of(std::begin(sorts), std::end(sorts), [&](const char *s) { return key == QLatin1String(s); }))
        return SandboxReply::refusal(QStringLiteral("参数 %1 无效").arg(sortKey));
    auto read = SandboxReportQuery::read(r, {.types = {4, 5}, .group = SandboxReportQuery::Group::staff},
                                         {QStringLiteral("desc"), QStringLiteral("asc")});
    if (const QString *refused = std::get_if<QString>(&read))
        return SandboxReply::refusal(*refused);
    SandboxReportQuery query = std::get<SandboxReportQuery>(read);
    const int page = query.page, pageSize = query.pageSize; // no page size: every row
    // Paging is switched off for the report itself, or profit would be known only for the staff on
    // one of its pages.
    query.page = 1;
    query.pageSize = 0;
    QHash<int, double> profit;
    for (const SandboxReportRow &row : sandboxReport(world, query).rows)
        profit.insert(row.key, row.profit);
    // An open end becomes the extreme value. An undated bill's day is that same minimum, so it
    // counts only when no start is given.
    const qint64 from = query.start.isValid() ? query.start.toJulianDay() : std::numeric_limits<qint64>::min();
    const qint64 to = query.end.isValid() ? query.end.toJulianDay() : std::numeric_limits<qint64>::max();
    struct Figures {
        double sale = 0, qty = 0, back = 0, money = 0;
        int count = 0;
    };
    QHash<int, Figures> byOwner;
    for (const auto &[id, b] : staffBillsOf(world)) {
        if (b.day < from || b.day > to)
            continue;
        // The first bill of an owner creates zeroed figures. Owners not in the staff list gather
        // sums too but get no row.
        Figures &f = byOwner[b.owner];
        switch (b.type) {
        case 4:
            f.sale += b.total;
            f.qty += b.qty;
            f.money += b.cash;
            ++f.count;
            break;
        case 5: f.back += b.total; break;
        // Only receipts reach this, as the cache holds no types but 4, 5 and 14. A sale with 100
        // in cash and a later receipt of 200 make 300 in return_money.
        default: f.money += b.total; break;
        }
    }
    // Takes off the drift of summed doubles: 12.346 becomes 12.35.
    const auto cents = [](double v) { return std::round(v * 100) / 100; };
    Json rows = Json::array();
    for (const auto &o : world.owners) {
        const int id = intOf(o, "id");
        // Staff without bills get zeros and still appear.
        const Figures f = byOwner.value(id);
        rows.push_back({{"back_total", cents(f.back)},
                        {"id", id},
                        {"name", o.value("name", "")},
                        {"profit", cents(profit.value(id))},
                        {"return_money", cents(f.money)},
                        {"sale_bill_count", f.count},
                        {"sale_qty", f.qty},
                        {"sale_total", cents(f.sale)}});
    }
    const std::string field = key.toStdString();
    // Stable, so staff with equal figures keep their order in the store and pages don't shuffle
    // between requests.
    std::stable_sort(rows.begin(), rows.end(), [&field, ascending](const Json &a, const Json &b) {
        return ascending ? a[field].get<double>() < b[field].get<double>() : a[field].get<double>() > b[field].get<double>();
    });
    if (pageSize > 0) {
        Json shown = Json::array();
        // Page 2 of 20 shows indexes 20 to 39; a page past the end is an empty list.
        for (size_t i = size_t(page - 1) * size_t(pageSize); i < rows.size() && shown.size() < size_t(pageSize); ++i)
            shown.push_back(rows[i]);
        return SandboxReply::ok(shown);
    }
    return SandboxReply::ok(rows);
}

// The staff whose name, code or phone holds "q" (all without one), one page of
// them when "page" is given (20 a page unless "page_size" says).
SandboxReply listed(const SandboxWorld &world, const SandboxRequest &r) {
    const QString q = r.queryValue(QStringLiteral("q")).trimmed();
    // Pointers, so that only the records sent are copied.
    std::vector<const Json *> found;
    for (const auto &o : world.owners)
        if (q.isEmpty() || textOf(o, "name").contains(q, Qt::CaseInsensitive)
            || textOf(o, "code").contains(q, Qt::CaseInsensitive) || textOf(o, "tel").contains(q))
            found.push_back(&o);
    if (!r.hasQuery(QStringLiteral("page"))) {
        Json out = Json::array();
        for (const Json *o : found)
            out.push_back(*o);
        return SandboxReply::ok(out);
    }
    // A page that is no number reads as 0 and becomes 1.
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    // A page_size of 500 is cut to 200; 0, a negative or an unreadable one gives 20.
    const int asked = r.queryValue(QStringLiteral("page_size")).toInt();
    return SandboxReply::ok(sandboxPage(found, page, asked > 0 ? std::min(asked, 200) : 20, [](const Json &o) { return o; }));
}

} // namespace
} // namespace owner_route

// The handlers keep a bare pointer to the world, which therefore has to outlive the routes.
void register_owner(SandboxServer &server) {
    SandboxWorld *world = &SandboxWorld::of(server);
    const QString list = QStringLiteral("base/owner/list");
    server.route(QStringLiteral("GET"), list, [world](const SandboxRequest &r) { return owner_route::listed(*world, r); });
    server.route(QStringLiteral("POST"), list, [world](const SandboxRequest &r) { return owner_route::save(*world, r); });
    server.route(QStringLiteral("DELETE"), list,
                 [world](const SandboxRequest &r) { return owner_route::remove(*world, r); });
    server.route(QStringLiteral("GET"), QStringLiteral("base/owner/user_list"),
                 [world](const SandboxRequest &) { return SandboxReply::ok(owner_route::userList(*world)); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/performance/list"),
                 [world](const SandboxRequest &r) { return owner_route::performance(*world, r); });
}
