/*
 * Keeps partners, account totals and open bills as JSON arrays, each beside a hash that maps an id
 * to its position in the array. A partner enters through add(), which also opens its account;
 * post() then moves the account, the partner's debt, the posting list and the open bills together,
 * and with sign −1 moves them back. Because the hashes hold positions, an erase from an array has
 * to be followed by correcting the positions behind it. The debt stands in both the partner and
 * its account, and the methods here that change it write both.
 */
#include "sandbox_values.h"
#include "sandbox_partners.h"

#include "sandbox_world.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <utility>

namespace sandbox_partners {

using Json = nlohmann::ordered_json;
using sandbox_json::cents;

// Cents kept exact: the amounts have two places.
double number(const Json &j, const char *key) {
    // A missing key and a value that is no number both read as 0, so a bill may leave out amounts.
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// With a total of 100, cash of 100 gives 2, 40 gives 1 and 0 gives 0. Coverage is tested first, so
// a total of 0 without cash is already 2.
int settleOf(double finalTotal, double cash) { return cash >= finalTotal ? 2 : cash != 0 ? 1 : 0; }

} // namespace sandbox_partners

SandboxPartners &SandboxPartners::of(SandboxServer &server) { return SandboxWorld::of(server).partners(); }

const SandboxPartners::Json *SandboxPartners::partner(int id) const {
    const auto it = partnerAt_.constFind(id);
    // The pointer leads into the array itself, so adding or removing a partner can invalidate it.
    return it == partnerAt_.constEnd() ? nullptr : &partners_[*it];
}

SandboxPartners::Json *SandboxPartners::partner(int id) {
    // The cast only takes off the const that as_const put on; the object itself is not const here.
    return const_cast<Json *>(std::as_const(*this).partner(id));
}

const SandboxPartners::Json *SandboxPartners::account(int tpId) const {
    const auto it = accountAt_.constFind(tpId);
    return it == accountAt_.constEnd() ? nullptr : &accounts_[*it];
}

SandboxPartners::Json *SandboxPartners::account(int tpId) {
    return const_cast<Json *>(std::as_const(*this).account(tpId));
}

const SandboxPartners::Json *SandboxPartners::openBill(int billId) const {
    const auto it = openBillAt_.constFind(billId);
    return it == openBillAt_.constEnd() ? nullptr : &openBills_[*it];
}

SandboxPartners::Json *SandboxPartners::openBill(int billId) {
    return const_cast<Json *>(std::as_const(*this).openBill(billId));
}

void SandboxPartners::add(Json p, double openingDebt) {
    const int id = p.value("id", 0);
    // Rounded before it is stored, so the record and openingDebt_ hold the same figure and later
    // changes are measured from it.
    p["debt"] = sandbox_partners::cents(openingDebt);
    openingDebt_.insert(id, p["debt"].get<double>());
    // The size before the push is the position the new record gets.
    partnerAt_.insert(id, partners_.size());
    partners_.push_back(std::move(p));
    // The debt is set here, not added to, so a partner has to be added before its bills are
    // posted.
    Json *a = accountFor(id);
    (*a)["debt"] = openingDebt_.value(id);
}

void SandboxPartners::addAddress(Json address) {
    // Follows the highest id seen, so that newAddressId() hands out one above it.
    lastAddressId_ = std::max(lastAddressId_, address.value("id", 0));
    addresses_.push_back(std::move(address));
}

// Opens an empty account on first use, so the result is not null. The pointer holds until another
// account is opened.
SandboxPartners::Json *SandboxPartners::accountFor(int tpId) {
    if (Json *a = account(tpId))
        return a;
    accountAt_.insert(tpId, accounts_.size());
    accounts_.push_back(Json{{"tp_id", tpId}, {"acnt_count", 0}, {"acnt_total", 0.0}, {"bill_count", 0},
                             {"bill_total", 0.0}, {"debt", 0.0}});
    return &accounts_.back();
}

void SandboxPartners::reindexOpenBills() {
    openBillAt_.clear();
    for (size_t i = 0; i < openBills_.size(); ++i)
        openBillAt_.insert(openBills_[i].value("id", 0), i);
}

// A trade bill adds its open amount (negative for returns) to the debt and
// stays open for receipts and payments; a receipt or payment lowers the debt
// by its cash and settles the bills it writes off.
void SandboxPartners::post(const Json &bill, int sign) {
    using sandbox_partners::cents;
    using sandbox_partners::number;
    using sandbox_partners::settleOf;
    const int tpId = int(number(bill, "tp_id"));
    const int typeId = int(number(bill, "type_id"));
    const double finalTotal = number(bill, "final_total");
    const double cash = number(bill, "cash_money");
    Json *a = accountFor(tpId);
    // Taking back subtracts what the same bill would add, so the bill must carry the amounts it
    // was posted with or a remainder stays in the debt.
    const double debtChange = sign * debtChangeOf(bill);
    const double s = typeId == 2 || typeId == 5 ? -1 : 1; // returns count against
    const int id = int(number(bill, "id"));
    std::vector<Posting> &list = postings_[tpId];
    if (sign > 0) {
        // Only the first ten characters of the date are parsed; bills of one day are ordered by
        // id, not by time.
        const Posting entry{.day = QDate::fromString(QString::fromStdString(bill.value("date", std::string())).left(10),
                                                     Qt::ISODate).toJulianDay(),
                            .billId = id,
                            .debtChange = debtChange,
                            .total = typeId == 13 || typeId == 14 ? 0.0 : s * finalTotal,
                            .money = s * cash};
        // Inserting at the upper bound keeps the list sorted by day and id without sorting it
        // again.
        list.insert(std::upper_bound(list.begin(), list.end(), entry), entry);
    } else {
        std::erase_if(list, [id](const Posting &p) { return p.billId == id; });
    }
    if (typeId == 13 || typeId == 14) {
        (*a)["acnt_count"] = a->value("acnt_count", 0) + sign;
        (*a)["acnt_total"] = cents(number(*a, "acnt_total") + sign * cash);
        // Stands in for a missing write-off list, so the loop below simply runs zero times.
        static const Json kNone = Json::array();
        const auto writeOff = bill.find("write_off");
        const Json &lines = writeOff != bill.end() && writeOff->is_array() ? *writeOff : kNone;
        for (const auto &w : lines) {
            // Bills that are not open here are passed over. For an open total of 100 with 60 paid,
            // writing off 40 gives 100 and settle 2; taking that back gives 60 and settle 1.
            if (Json *open = openBill(int(number(w, "write_bill_id")))) {
                (*open)["cash_money"] = cents(number(*open, "cash_money") + sign * number(w, "write_money"));
                (*open)["settle"] = settleOf(number(*open, "final_total"), number(*open, "cash_money"));
            }
        }
    } else {
        (*a)["bill_count"] = a->value("bill_count", 0) + sign;
        (*a)["bill_total"] = cents(number(*a, "bill_total") + sign * s * finalTotal);
        // Money paid with the trade bill itself counts as an account movement too.
        if (cash != 0) {
            (*a)["acnt_count"] = a->value("acnt_count", 0) + sign;
            (*a)["acnt_total"] = cents(number(*a, "acnt_total") + sign * s * cash);
        }
        if (sign > 0) {
            Json open;
            open["tp_id"] = tpId;
            // Amounts are stored signed, settle comes from the unsigned ones: a return of 50 with
            // 20 paid is kept as −50 and −20 with settle 1.
            open["cash_money"] = cents(s * cash);
            open["code"] = bill["code"];
            open["date"] = bill["date"];
            open["final_total"] = cents(s * finalTotal);
            open["id"] = id;
            open["settle"] = settleOf(finalTotal, cash);
            open["status"] = bill["status"];
            open["type_id"] = typeId;
            openBillAt_.insert(id, openBills_.size());
            openBills_.push_back(std::move(open));
        } else if (const auto it = openBillAt_.constFind(id); it != openBillAt_.constEnd()) {
            // only the bills after it move: a bill taken back is mostly a recent one,
            // and indexing a large firm's open bills anew cost a take-back 100 ms
            const size_t at = *it;
            // The position was copied out first, because the erase ends the iterator.
            openBillAt_.erase(it);
            openBills_.erase(openBills_.begin() + long(at));
            for (size_t i = at; i < openBills_.size(); ++i)
                openBillAt_[openBills_[i].value("id", 0)] = i;
        }
    }
    (*a)["debt"] = cents(number(*a, "debt") + debtChange);
    // A bill whose partner is not in the list still moves the account.
    if (Json *p = partner(tpId))
        (*p)["debt"] = cents(number(*p, "debt") + debtChange);
}

double SandboxPartners::debtChangeOf(const Json &bill) {
    using sandbox_partners::number;
    // A sale of 100 with 30 paid gives +70, the same as a return −70, and a receipt of 30 gives
    // −30.
    const int typeId = int(number(bill, "type_id"));
    const double cash = number(bill, "cash_money");
    if (typeId == 13 || typeId == 14)
        return -cash;
    const double s = typeId == 2 || typeId == 5 ? -1 : 1;
    return s * (number(bill, "final_total") - cash);
}

const std::vector<SandboxPartners::Posting> &SandboxPartners::postingsOf(int tpId) const {
    // Static, so that a reference to it can be returned.
    static const std::vector<Posting> kNone;
    const auto it = postings_.constFind(tpId);
    return it == postings_.constEnd() ? kNone : *it;
}

int SandboxPartners::newPartnerId() const {
    int top = 0;
    // The hash has no order, so all keys are looked at: ids 3 and 7 give 8, no partners give 1.
    // The id of a removed top partner is given out again.
    for (auto it = partnerAt_.constBegin(); it != partnerAt_.constEnd(); ++it)
        top = std::max(top, it.key());
    return top + 1;
}

void SandboxPartners::setOpeningDebt(int tpId, double debt) {
    using sandbox_partners::cents;
    // Taken before the old value is overwritten. Raising an opening debt from 100 to 150 turns a
    // debt of 180 into 230, leaving the effect of the bills alone.
    const double change = cents(debt) - openingDebt(tpId);
    openingDebt_.insert(tpId, cents(debt));
    Json *a = accountFor(tpId);
    (*a)["debt"] = cents(sandbox_partners::number(*a, "debt") + change);
    if (Json *p = partner(tpId))
        (*p)["debt"] = cents(sandbox_partners::number(*p, "debt") + change);
}

bool SandboxPartners::remove(int tpId) {
    const auto it = partnerAt_.constFind(tpId);
    if (it == partnerAt_.constEnd())
        return false;
    partners_.erase(partners_.begin() + long(*it));
    // Every partner behind the erased one moved down a place, so the positions are built anew.
    partnerAt_.clear();
    for (size_t i = 0; i < partners_.size(); ++i)
        partnerAt_.insert(partners_[i].value("id", 0), i);
    // Labels and points go with the partner; its account, postings, open bills and opening debt
    // stay.
    labelsOf_.remove(tpId);
    points_.remove(tpId);
    return true;
}
