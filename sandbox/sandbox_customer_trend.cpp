/*
 * Sorts a sandbox's customers into new, trading, dormant and birthday groups over a date range and
 * counts them by month or quarter. The constructor reads partners and posted bills once into a
 * customer list with each customer's trades in time order; later queries work on that list, so
 * bills posted afterwards need a new object. Both periods() and behind() decide through tradedIn
 * and isLazy, which rest on lastUpTo and its sorted trades.
 */
#include "sandbox_customer_trend.h"
#include "clock/clock.h"

#include "sandbox_bills.h"
#include "sandbox_books.h"
#include "sandbox_partners.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::textOf;

const QString kTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime fromBooksTime(int seconds) { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)).addSecs(seconds); }

QDate monthEnd(const QDate &first) { return first.addMonths(1).addDays(-1); }

// The day of the birthday in `year` (29 February on 1 March of other years).
QDate birthdayIn(const QDate &born, int year) {
    const QDate d(year, born.month(), born.day());
    return d.isValid() ? d : QDate(year, 3, 1);
}

// Whether a birthday's day starts within the range.
bool birthdayWithin(const QString &text, const QDateTime &from, const QDateTime &to) {
    const QDate born = QDate::fromString(text.left(10), Qt::ISODate);
    if (!born.isValid() || !from.isValid() || !to.isValid())
        return false;
    // Tries each year the range touches: from 20 December 2023 to 10 January 2024, a 5 January
    // birthday misses in 2023 and hits in 2024.
    for (int year = from.date().year(); year <= to.date().year(); ++year) {
        const QDateTime d(birthdayIn(born, year), QTime(0, 0));
        if (d >= from && d <= to)
            return true;
    }
    return false;
}

} // namespace

const SandboxCustomerTrend::Trade *SandboxCustomerTrend::Customer::lastUpTo(const QDateTime &end) const {
    // Finds the first trade later than the end and steps back one, so a trade exactly at the end
    // counts. The result points into the trades vector and must not be used after that vector
    // changes.
    const auto it = std::upper_bound(trades.begin(), trades.end(), end,
                                     [](const QDateTime &t, const Trade &trade) { return t < trade.time; });
    return it == trades.begin() ? nullptr : &*(it - 1);
}

bool SandboxCustomerTrend::Customer::tradedIn(const QDateTime &start, const QDateTime &end) const {
    // One look is enough: if the newest trade up to the end lies before the start, all older ones
    // do too.
    const Trade *last = lastUpTo(end);
    return last && last->time >= start;
}

SandboxCustomerTrend::SandboxCustomerTrend(const SandboxWorld &world) {
    lostDays_ = std::max(0, intOf(world.systemConfig, "lost_cust_days"));
    QHash<int, qsizetype> at;
    for (const Json &p : world.partners().all()) {
        if (intOf(p, "type") != 1 || p.value("sys", false))
            continue;
        at.insert(intOf(p, "id"), customers_.size());
        // Only the partner's address is kept, so the partner entry must stay in place as long as
        // this object is used.
        customers_.append({.partner = &p, .created = QDateTime::fromString(textOf(p, "create_time"), kTimeText)});
    }
    for (const Json &bill : world.bills().stored()) {
        if (intOf(bill, "status") < 1)
            continue;
        const auto it = at.constFind(intOf(bill, "tp_id"));
        if (it == at.constEnd())
            continue;
        customers_[*it].trades.push_back({fromBooksTime(SandboxBooks::billTime(bill)), numOf(bill, "final_total")});
    }
    // lastUpTo needs time order; trades of the same second keep the order in which the bills were
    // read.
    for (Customer &c : customers_)
        std::stable_sort(c.trades.begin(), c.trades.end(), [](const Trade &a, const Trade &b) { return a.time < b.time; });
}

bool SandboxCustomerTrend::isLazy(const Customer &c, const QDateTime &at) const {
    // With 30 lost days and a moment of 31 March, the window opens on 1 March: a customer created
    // or trading from then on is not dormant.
    const QDateTime since = at.addDays(-lostDays_);
    if (c.created.isValid() && c.created >= since)
        return false;
    if (c.created.isValid() && c.created > at)
        return false;
    return !c.tradedIn(since, at);
}

QList<const SandboxCustomerTrend::Customer *> SandboxCustomerTrend::behind(Kind kind, const QDateTime &start,
                                                                           const QDateTime &end) const {
    // For a month still running, dormancy is judged now, since days to come would count as days
    // without a trade.
    const QDateTime at = std::min(end, Clock::now());
    QList<const Customer *> out;
    for (const Customer &c : customers_) {
        bool in = false;
        switch (kind) {
        case Kind::fresh: in = c.created.isValid() && c.created >= start && c.created <= end; break;
        case Kind::active: in = c.tradedIn(start, end); break;
        case Kind::lazy: in = isLazy(c, at); break;
        case Kind::birthday: in = birthdayWithin(textOf(*c.partner, "birthday"), start, end); break;
        }
        if (in)
            out.append(&c);
    }
    std::stable_sort(out.begin(), out.end(), [&end](const Customer *a, const Customer *b) {
        const Trade *ta = a->lastUpTo(end), *tb = b->lastUpTo(end);
        if (!ta || !tb)
            return ta && !tb;
        return ta->time > tb->time;
    });
    return out;
}

// A customer without a trade up to the end gets null for date and total, which keeps it apart from
// a total of 0.
Json SandboxCustomerTrend::row(const Customer &c, const QDateTime &end) {
    const Trade *last = c.lastUpTo(end);
    return Json{{"create_time", c.created.isValid() ? Json(c.created.toString(kTimeText).toStdString()) : Json()},
                {"final_total", last ? Json(sandbox_json::cents(last->total)) : Json()},
                {"id", intOf(*c.partner, "id")},
                {"img", textOf(*c.partner, "img").toStdString()},
                {"name", textOf(*c.partner, "name").toStdString()},
                {"recent_date", last ? Json(last->time.toString(kTimeText).toStdString()) : Json()},
                {"tel", textOf(*c.partner, "tel").toStdString()}};
}

Json SandboxCustomerTrend::periods(bool quarterly, const QDate &today) const {
    const QDate month(today.year(), today.month(), 1);
    // Integer division drops back to the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 =
    // 7, so July.
    const QDate quarter(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
    Json out = Json::array();
    const int count = quarterly ? 4 : 12;
    for (int back = count - 1; back >= 0; --back) {
        const QDate first = quarterly ? quarter.addMonths(-3 * back) : month.addMonths(-back);
        const QDate last = quarterly ? monthEnd(first.addMonths(2)) : monthEnd(first);
        const QDateTime start(first, QTime(0, 0)), end(last, QTime(23, 59, 59));
        const QDateTime at = std::min(end, Clock::now());
        int all = 0, fresh = 0, trade = 0, freshTrade = 0, lazy = 0;
        for (const Customer &c : customers_) {
            // An invalid creation time passes here, so such a customer counts in every period's
            // total but never as new.
            if (c.created.isValid() && c.created > end)
                continue;
            ++all;
            const bool isNew = c.created.isValid() && c.created >= start;
            const bool traded = c.tradedIn(start, end);
            fresh += isNew;
            trade += traded;
            freshTrade += isNew && traded;
            lazy += isLazy(c, at);
        }
        const QString label = quarterly ? QStringLiteral("%1-Q%2").arg(first.year()).arg((first.month() - 1) / 3 + 1)
                                        : first.toString(QStringLiteral("yyyy-MM"));
        out.push_back(Json{{"date", label.toStdString()}, {"all_count", all}, {"new_count", fresh},
                           {"new_trade_count", freshTrade}, {"trade_count", trade}, {"Lazy_count", lazy}});
    }
    return out;
}
