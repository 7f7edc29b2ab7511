/*
 * Answers requests about trading partners, their accounts, open bills and addresses from one
 * SandboxPartners store that every handler but the pasted-text reader shares. The query handlers
 * filter the store's lists and copy out what matches, while saving or deleting an address and
 * rolling back a bill change the store in place. Debt is held both on the partner and on its
 * account, so a rollback has to move the two together. The rollback route tries the bill store
 * first and turns to the open bills here only when that store gives no answer.
 */
#include "sandbox_values.h"
#include "sandbox_bills.h"
#include "sandbox_partners.h"
#include "sandbox_data.h"
#include "sandbox_server.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <utility>

// Trading partners of the garment shop (customers and suppliers in one id
// space), their account totals, open bills and delivery addresses.
//   GET    base/tp/list           page, page_size, id, q, type_list
//   GET    report/account/total   tp_id
//   GET    report/account/bill    tp_id, cash_or_pay, start_time, end_time
//   GET    mina/apply/search      tel
//   GET    base/customer/address  tp_id (all addresses without)
//   POST   base/customer/address  {"address": {...}} → {"address_id"}
//   DELETE base/customer/address  {"address_id"}
//   GET    base/cloud/address     address: a pasted text read into names, telephones and parts
//   POST   bill/rollback          {"id"}: a posted bill back to draft; its open amount leaves the account
// Bills posted through the bill store (bill/info) enter the accounts here too.
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::textOf;
using sandbox_json::cents;

using PartnerState = SandboxPartners;

// The filters add up: a partner has to pass id, kind and text. Paging comes last and counts
// matches only.
SandboxReply tpList(const PartnerState &s, const SandboxRequest &r) {
    const int page = std::max(1, sandbox_query::intOf(r, "page").value_or(0));
    // Keeps the page between 1 and 200 rows, so 500 gives 200.
    const int pageSize = std::clamp(sandbox_query::intOf(r, "page_size").value_or(0), 1, 200);
    const int id = sandbox_query::intOf(r, "id").value_or(0);
    const QString q = r.queryValue(QStringLiteral("q")).trimmed();
    // Kinds from type_list and type are pooled; an empty pool lets every kind through.
    QList<int> kinds;
    for (const QString &k : r.queryValue(QStringLiteral("type_list")).split(u',', Qt::SkipEmptyParts))
        kinds << k.toInt();
    if (r.hasQuery(QStringLiteral("type"))) // one kind, as the supplier pickers ask
        kinds << sandbox_query::intOf(r, "type").value_or(0);
    Json found = Json::array();
    for (const auto &p : s.all()) {
        // Filters whenever the parameter is present. An id that can't be read becomes 0 and is
        // compared as such, instead of listing everyone.
        if (r.hasQuery(QStringLiteral("id")) && p.value("id", 0) != id)
            continue;
        if (!kinds.isEmpty() && !kinds.contains(p.value("type", -1)))
            continue;
        if (!q.isEmpty() && !textOf(p, "name").contains(q) && !textOf(p, "tel").contains(q))
            continue;
        found.push_back(p);
    }
    Json pageRows = Json::array();
    // Widened before multiplying so that a huge page number doesn't overflow an int. Page 3 of 20
    // starts at index 40.
    for (qsizetype i = qsizetype(page - 1) * pageSize; i < qsizetype(found.size()) && pageRows.size() < size_t(pageSize); ++i)
        pageRows.push_back(found[size_t(i)]);
    return SandboxReply::ok(pageRows);
}

// A partner without an account gets null, not a refusal.
SandboxReply accountTotal(const PartnerState &s, const SandboxRequest &r) {
    const int tpId = sandbox_query::intOf(r, "tp_id").value_or(0);
    for (const auto &a : s.accounts()) {
        if (a.value("tp_id", 0) != tpId)
            continue;
        Json out;
        // Each account has to hold all five keys: reading a missing one with [] on a const object
        // is undefined in the JSON library.
        for (const char *key : {"acnt_count", "acnt_total", "bill_count", "bill_total", "debt"})
            out[key] = a[key];
        return SandboxReply::ok(out);
    }
    return SandboxReply::ok(nullptr);
}

// Lists the bills that a receipt or payment could still settle: posted ones in the period whose
// total and cash_money differ by at least a cent. The difference is rounded in cents, since two
// doubles for the same amount may not cancel exactly.
SandboxReply accountBill(const PartnerState &s, const SandboxRequest &r) {
    const int tpId = sandbox_query::intOf(r, "tp_id").value_or(0);
    const Json *p = s.partner(tpId);
    if (!p)
        return SandboxReply::refusal(QStringLiteral("往来单位不存在：%1").arg(tpId));
    // A receipt settles a customer's sales, a payment a supplier's purchases.
    const bool receipt = r.queryValue(QStringLiteral("cash_or_pay")) == QLatin1String("0");
    Json rows = Json::array();
    // Type 1 is a customer. A receipt asked for a supplier, or a payment for a customer, gives an
    // empty list. Anything but "0" in cash_or_pay counts as a payment.
    if (receipt != (p->value("type", 0) == 1))
        return SandboxReply::ok(rows);
    const QString start = r.queryValue(QStringLiteral("start_time")).left(10);
    const QString end = r.queryValue(QStringLiteral("end_time")).left(10);
    for (const auto &b : s.openBills()) {
        if (b.value("tp_id", 0) != tpId || b.value("status", 0) == 0)
            continue; // a draft is no debt
        // Days are compared as text, which works for year-first dates with padded digits. The
        // stored date has to be the bare day, because a time after it would sort past an equal end
        // day.
        const QString day = textOf(b, "date");
        if ((!start.isEmpty() && day < start) || (!end.isEmpty() && day > end))
            continue;
        // Written off in full: nothing left to settle.
        if (std::round((b.value("final_total", 0.0) - b.value("cash_money", 0.0)) * 100) == 0)
            continue;
        Json row;
        for (const char *key : {"cash_money", "code", "date", "final_total", "id", "settle", "status", "type_id"})
            row[key] = b[key];
        rows.push_back(row);
    }
    return SandboxReply::ok(rows);
}

// Finds the first customer whose telephone equals the whole text, or answers null.
SandboxReply applySearch(const PartnerState &s, const SandboxRequest &r) {
    const QString tel = r.queryValue(QStringLiteral("tel")).trimmed();
    // Without this check an empty search would match a customer that has no telephone.
    if (!tel.isEmpty())
        for (const auto &p : s.all())
            if (p.value("type", 0) == 1 && textOf(p, "tel") == tel)
                return SandboxReply::ok(p);
    return SandboxReply::ok(nullptr);
}

SandboxReply addressList(const PartnerState &s, const SandboxRequest &r) {
    // No tp_id means every address, while one that can't be read becomes 0 and is matched as such.
    const bool all = !r.hasQuery(QStringLiteral("tp_id"));
    const int tpId = sandbox_query::intOf(r, "tp_id").value_or(0);
    Json rows = Json::array();
    for (const auto &a : s.addresses())
        if (all || a.value("tp_id", 0) == tpId)
            rows.push_back(a);
    return SandboxReply::ok(rows);
}

// Adds an address (id absent, null or 0) or replaces one. All checks run before the default flags
// are touched, so a refusal changes nothing.
SandboxReply saveAddress(PartnerState &s, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object() || !body.contains("address") || !body["address"].is_object())
        return SandboxReply::refusal(QStringLiteral("缺少地址信息"));
    // A copy that may be changed: [] on a missing id, shop_name or tel adds a null to it, which
    // the type tests below then treat as not sent.
    Json in = body["address"];
    const int tpId = in.value("tp_id", 0);
    const Json *p = s.partner(tpId);
    if (!p || p->value("type", 0) != 1)
        return SandboxReply::refusal(QStringLiteral("客户不存在"));
    if (textOf(in, "linkman").isEmpty())
        return SandboxReply::refusal(QStringLiteral("收货人不能为空"));
    if (textOf(in, "address").isEmpty())
        return SandboxReply::refusal(QStringLiteral("详细地址不能为空"));
    const bool isDefault = in.value("def_address", false);
    const int id = in["id"].is_number_integer() ? in["id"].get<int>() : 0;
    // Points into the store's list, so the list must not grow before it is written through.
    Json *target = nullptr;
    for (auto &a : s.addresses())
        if (id && a.value("id", 0) == id)
            target = &a;
    // An address can be edited only under the customer it belongs to; another tp_id is answered as
    // if the address didn't exist.
    if (id && (!target || target->value("tp_id", 0) != tpId))
        return SandboxReply::refusal(QStringLiteral("地址不存在"));
    // Keeps one default per customer by clearing the flag on all of them first; the record written
    // below then sets its own.
    if (isDefault)
        for (auto &a : s.addresses())
            if (a.value("tp_id", 0) == tpId)
                a["def_address"] = false;
    // Built afresh and not merged with the old record, so an edit that leaves out tel stores an
    // empty one.
    Json saved;
    saved["address"] = in.value("address", std::string());
    saved["def_address"] = isDefault;
    saved["firm_id"] = 10001;
    saved["id"] = id ? id : s.newAddressId();
    saved["linkman"] = in.value("linkman", std::string());
    // Falls back to the customer's own name.
    saved["shop_name"] = in["shop_name"].is_string() ? in["shop_name"] : Json(p->value("name", std::string()));
    saved["tel"] = in["tel"].is_string() ? in["tel"] : Json("");
    saved["tp_id"] = tpId;
    if (target)
        *target = saved;
    else
        s.addresses().push_back(saved);
    Json out;
    out["address_id"] = saved["id"];
    return SandboxReply::ok(out);
}

// Returns straight after the erase, as the positions behind it have shifted.
SandboxReply deleteAddress(PartnerState &s, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    const int id = body.is_object() ? body.value("address_id", 0) : 0;
    Json &addresses = s.addresses();
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (addresses[i].value("id", 0) == id) {
            addresses.erase(addresses.begin() + long(i));
            return SandboxReply::ok();
        }
    }
    return SandboxReply::refusal(QStringLiteral("地址不存在"));
}

// Telephones are mainland mobile numbers; of the rest the longest piece is the
// address and short pieces are names. The address comes back in named parts.
SandboxReply cloudAddress(const SandboxRequest &r) {
    // Numbers are taken out before the text is split, because a pasted number often sticks to the
    // name or address beside it.
    QString rest = r.queryValue(QStringLiteral("address"));
    static const QRegularExpression mobile(QStringLiteral("1[3-9]\\d{9}"));
    Json tels = Json::array();
    for (auto it = mobile.globalMatch(rest); it.hasNext();)
        tels.push_back(it.next().captured().toStdString());
    // A space takes the number's place, so that a name before it and an address after it end up as
    // two pieces.
    rest.replace(mobile, QStringLiteral(" "));
    static const QRegularExpression separators(QStringLiteral("[\\s,，;；:：]+"));
    QStringList pieces = rest.split(separators, Qt::SkipEmptyParts);
    static const QRegularExpression captions(QStringLiteral("^(收货人|联系人|电话|手机|地址|收货地址)$"));
    // Drops a piece only when it is a caption and nothing else; a caption glued to other text
    // stays in that piece.
    pieces.removeIf([](const QString &p) { return captions.match(p).hasMatch(); });
    // A text with nothing but telephones is refused as well.
    if (pieces.isEmpty())
        return SandboxReply::refusal(QStringLiteral("没有识别到地址"));
    // Of pieces equally long the first wins.
    qsizetype longest = 0;
    for (qsizetype i = 1; i < pieces.size(); ++i)
        if (pieces[i].size() > pieces[longest].size())
            longest = i;
    QString place = pieces.takeAt(longest);
    Json names = Json::array();
    // Longer leftovers are neither address nor name and are dropped.
    for (const QString &p : pieces)
        if (p.size() <= 6)
            names.push_back(p.toStdString());
    QStringList parts;
    // Every level is optional and takes as little as it can up to its suffix. 甲省乙市丙区1号 splits into
    // 甲省, 乙市, 丙区 and 1号.
    static const QRegularExpression level(QStringLiteral("^(.+?(省|自治区))?(.+?(市|自治州))?(.+?(区|县))?(.*)$"));
    const auto m = level.match(place);
    const char *keys[] = {"province", "city", "district", "detail"};
    // The odd groups hold a part with its suffix; 2, 4 and 6 hold the suffix alone.
    const int groups[] = {1, 3, 5, 7};
    // Levels not found are left out: 乙市1号 gives city=乙市,detail=1号.
    for (int i = 0; i < 4; ++i)
        if (!m.captured(groups[i]).isEmpty())
            parts << QLatin1String(keys[i]) + QLatin1Char('=') + m.captured(groups[i]);
    Json out;
    out["address"] = parts.join(u',').toStdString();
    out["names"] = names;
    out["tels"] = tels;
    return SandboxReply::ok(out);
}

// Cents kept exact: the demo amounts have two places.
SandboxReply rollback(PartnerState &s, const SandboxRequest &r) {
    // Handles open bills that the bill store gave no answer for; the route below calls it last.
    const Json body = r.jsonBody();
    const int id = body.is_object() ? body.value("id", 0) : 0;
    if (Json *found = s.openBill(id)) {
        Json &b = *found;
        // Refusing a draft keeps its amount from being taken off the account twice.
        if (b.value("status", 0) == 0)
            return SandboxReply::refusal(QStringLiteral("单据已是草稿"));
        b["status"] = 0;
        // Only the unsettled part leaves the debt. A bill of 500 with 200 written off lowers debt
        // by 300, bill_total by 500 and bill_count by 1.
        const double open = b.value("final_total", 0.0) - b.value("cash_money", 0.0);
        const int tpId = b.value("tp_id", 0);
        if (Json *p = s.partner(tpId))
            (*p)["debt"] = cents(p->value("debt", 0.0) - open);
        if (Json *a = s.account(tpId)) {
            (*a)["debt"] = cents(a->value("debt", 0.0) - open);
            (*a)["bill_total"] = cents(a->value("bill_total", 0.0) - b.value("final_total", 0.0));
            (*a)["bill_count"] = a->value("bill_count", 1) - 1;
        }
        Json out;
        out["id"] = id;
        return SandboxReply::ok(out);
    }
    return SandboxReply::refusal(QStringLiteral("单据不存在：%1").arg(id));
}

} // namespace

// The handlers keep a bare pointer to the partner store and the rollback route a reference to the
// bill store, so both have to outlive the routes.
void register_partner(SandboxServer &server) {
    PartnerState *state = &SandboxPartners::of(server);
    const QString get = QStringLiteral("GET");
    server.route(get, QStringLiteral("base/tp/list"), [state](const SandboxRequest &r) { return tpList(*state, r); });
    server.route(get, QStringLiteral("report/account/total"),
                 [state](const SandboxRequest &r) { return accountTotal(*state, r); });
    server.route(get, QStringLiteral("report/account/bill"),
                 [state](const SandboxRequest &r) { return accountBill(*state, r); });
    server.route(get, QStringLiteral("mina/apply/search"),
                 [state](const SandboxRequest &r) { return applySearch(*state, r); });
    server.route(get, QStringLiteral("base/customer/address"),
                 [state](const SandboxRequest &r) { return addressList(*state, r); });
    server.route(QStringLiteral("POST"), QStringLiteral("base/customer/address"),
                 [state](const SandboxRequest &r) { return saveAddress(*state, r); });
    server.route(QStringLiteral("DELETE"), QStringLiteral("base/customer/address"),
                 [state](const SandboxRequest &r) { return deleteAddress(*state, r); });
    server.route(get, QStringLiteral("base/cloud/address"), [](const SandboxRequest &r) { return cloudAddress(r); });
    SandboxBills &bills = SandboxBills::of(server);
    server.route(QStringLiteral("POST"), QStringLiteral("bill/rollback"), [state, &bills](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        const int id = body.is_object() ? body.value("id", 0) : 0;
        // Receipts or payments that wrote the bill off keep it posted.
        const Json stored = bills.find(id);
        // Applies only to a posted bill that both stores know. If the open bill shows more written
        // off than the bill's own cash, another document settled part of it.
        if (const Json *open = state->openBill(id); open && !stored.is_null() && stored.value("status", 0) >= 1) {
            // Types 2 and 5 stand in the accounts with the opposite sign. A return with 50 in cash
            // is held as -50 there, and -50 + 50 is 0, so it may go back. A sale with 50 of its
            // own and 80 written off leaves 30 and is refused.
            const double sign = stored.value("type_id", 0) == 2 || stored.value("type_id", 0) == 5 ? -1 : 1;
            if (cents(open->value("cash_money", 0.0) - sign * stored.value("cash_money", 0.0)) != 0)
                return SandboxReply::refusal(QStringLiteral("单据已被收付款单核销，不能改为草稿"));
        }
        // Three outcomes: an empty text means done, a filled one is the reason for refusal, and no
        // value passes the bill on to the open bills here.
        if (const auto refused = bills.rollback(id))
            return refused->isEmpty() ? SandboxReply::ok(Json{{"id", id}}) : SandboxReply::refusal(*refused);
        return rollback(*state, r);
    });
}
