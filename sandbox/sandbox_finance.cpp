/*
 * Turns posted bills into amounts on subject codes and answers with totals per subject or a ledger
 * of bills for one subject. bookingsOf holds the rule for a single bill; a BookIndex keeps its
 * results per world and thread. The queries reach it through indexOf, which compares revisions and
 * lets follow rebook what changed before anything is read. totals adds opening balances, the
 * index's day sums and a stock remainder, while detail lists the bills under one code, then sorts
 * and pages them.
 */
#include "sandbox_finance.h"

#include "sandbox_bills.h"
#include "sandbox_books.h"
#include "sandbox_money.h"
#include "sandbox_partners.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QHash>
#include <QStringList>
#include <map>
#include <set>
#include <unordered_map>
#include <memory>
#include <optional>
#include <vector>
#include <algorithm>
#include <climits>
#include <cmath>

namespace sandbox_finance {
namespace {

using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::textOf;

double cents(double v) { return std::round(v * 100) / 100; }

const QString kSales = QStringLiteral("6001"), kCost = QStringLiteral("6401"), kStock = QStringLiteral("1405"),
              kReceivable = QStringLiteral("1122"), kPayable = QStringLiteral("2202"),
              kIncome = QStringLiteral("6003"), kExpense = QStringLiteral("6403");

// How a posted line moves the stock at cost: its cost in (+) or out (−).
double stockChange(const SandboxBooks::Line &l) {
    switch (l.typeId) {
    case 1: case 5: case 8: case 10:
        return l.costTotal;
    case 2: case 4: case 9:
        return -l.costTotal;
    // Lines of this type go both ways: one marked as product comes in at cost, the others go out.
    case 11:
        return l.product ? l.costTotal : -l.costTotal;
    default:
        return 0; // a transfer leaves one warehouse and enters another
    }
}

QDate dayOf(const Json &bill) { return QDate::fromString(textOf(bill, "date").left(10), Qt::ISODate); }


} // namespace

// Gives no bookings for a bill with status below 1 and skips amounts of exactly zero. The same
// code can appear more than once in the result, so callers must add up rather than look up.
QList<Booking> bookingsOf(const SandboxWorld &world, const Json &bill) {
    QList<Booking> out;
    if (intOf(bill, "status") < 1)
        return out;
    const auto add = [&out](const QString &code, double amount) {
        if (amount != 0)
            out.append({code, amount});
    };
    const int typeId = intOf(bill, "type_id");
    for (const auto &[code, change] : SandboxMoney::changesOf(bill))
        add(code, change);
    double sales = 0, cost = 0, stock = 0;
    for (const SandboxBooks::Line *l : world.books().linesOf(intOf(bill, "id"))) {
        if (l->typeId == 4 || l->typeId == 5) {
            sales += l->sign() * l->amount;
            cost += l->sign() * l->costTotal;
        }
        stock += stockChange(*l);
    }
    add(kSales, sales);
    add(kCost, cost);
    add(kStock, stock);
    if (typeId == 15 || typeId == 16) {
        const QString parent = typeId == 15 ? kExpense : kIncome;
        const auto lines = bill.find("subject");
        if (lines != bill.end() && lines->is_array())
            for (const auto &line : *lines) {
                const QString code = textOf(line, "code");
                // The code must be longer than its parent: 640301 is booked for type 15, the bare
                // heading 6403 is not.
                if (code.size() > parent.size() && code.startsWith(parent))
                    add(code, numOf(line, "money"));
            }
    }
    // A partner that is not found counts as no customer, so its debt lands on the payable subject.
    if (const int tpId = intOf(bill, "tp_id"); tpId && SandboxBills::movesDebt(typeId)) {
        const Json *p = world.partners().partner(tpId);
        const bool customer = p && intOf(*p, "type") == 1;
        add(customer ? kReceivable : kPayable, SandboxPartners::debtChangeOf(bill));
    }
    return out;
}

// The order built here is the order of the rows totals returns, and a code left out here has no
// row there. Income and expense details sit right after their heading, sorted by code; the length
// test keeps a bare 6003 or 6403 in the data from appearing beside the fixed heading.
QList<Subject> chart(const SandboxWorld &world) {
    QList<Subject> money, income, expense;
    for (const auto &s : world.subjects) {
        const QString code = textOf(s, "code"), name = textOf(s, "name");
        if (SandboxMoney::isAccount(code))
            money.append({code, name});
        else if (code.size() > 4 && code.startsWith(kIncome))
            income.append({code, name});
        else if (code.size() > 4 && code.startsWith(kExpense))
            expense.append({code, name});
    }
    const auto byCode = [](const Subject &a, const Subject &b) { return a.code < b.code; };
    for (auto *list : {&money, &income, &expense})
        std::stable_sort(list->begin(), list->end(), byCode);
    QList<Subject> out = money;
    out.append({kReceivable, QStringLiteral("应收账款")});
    out.append({kStock, QStringLiteral("库存商品")});
    out.append({kPayable, QStringLiteral("应付账款")});
    out.append({kSales, QStringLiteral("主营业务收入")});
    out.append({kIncome, QStringLiteral("其他收入"), true});
    out.append(income);
    out.append({kCost, QStringLiteral("主营业务成本")});
    out.append({kExpense, QStringLiteral("费用支出"), true});
    out.append(expense);
    return out;
}

QString subjectName(const SandboxWorld &world, const QString &code) {
    for (const Subject &s : chart(world))
        if (s.code == code)
            return s.name;
    return {};
}

// Falls back to the first shop when none is marked sys, and to 0 when there are no shops.
int systemShop(const SandboxWorld &world) {
    for (const auto &s : world.shops)
        if (s.value("sys", false))
            return intOf(s, "id");
    return world.shops.empty() ? 0 : intOf(world.shops.front(), "id");
}

QString shopName(const SandboxWorld &world, int shopId) {
    for (const auto &s : world.shops)
        if (intOf(s, "id") == shopId)
            return textOf(s, "name");
    return {};
}

double openingOf(const SandboxWorld &world, const QString &code) {
    if (SandboxMoney::isAccount(code))
        return world.money().openingBalance(code);
    if (code == kReceivable || code == kPayable) {
        double sum = 0;
        // The two comparisons must agree: for 1122 partners of type 1 are summed, for 2202 all the
        // others.
        for (const auto &p : world.partners().all())
            if ((intOf(p, "type") == 1) == (code == kReceivable))
                sum += world.partners().openingDebt(intOf(p, "id"));
        return sum;
    }
    if (code == kStock) {
        double sum = 0;
        for (const auto &[goods, whse] : world.books().holdings())
            sum += world.books().holding(goods, whse).openingValue;
        return sum;
    }
    return 0;
}

double stockValueAt(const SandboxWorld &world, const QDate &day) {
    // The limit is the start of the following day, which takes in the whole day asked; an invalid
    // day reads up to the largest time.
    const int time = day.isValid() ? SandboxBooks::timeOfDay(int(day.addDays(1).toJulianDay())) : INT_MAX;
    double sum = 0;
    for (const auto &[goods, whse] : world.books().holdings())
        sum += world.books().heldAt(goods, whse, time).second;
    return sum;
}

namespace {

// The bookings of every posted bill, by day and shop for the totals, by subject
// for the ledgers. It follows the bills and the books: a bill stored, edited,
// taken back or removed, and a bill whose lines changed cost, is booked again,
// and only its days are added up anew (in bill order, as a fresh index adds
// them, so both give the same sums).
struct BookIndex {
    struct Entry {
        int bill;
        qint64 day;
        int shop;
        double amount;
    };
    struct Booked {
        qint64 day = 0;
        int shop = 0;
        QList<Booking> bookings;
    };
    const SandboxWorld *world = nullptr;
    quint64 bills = 0, books = 0;                 // the revisions last looked at
    quint64 origin = 0, clears = 0;               // a new origin or a clear: built anew
    // How many entries of changedBills() and recostedLines() are already worked in; follow
    // continues from there.
    size_t changedSeen = 0, recostedSeen = 0;
    // Keeps exactly what was booked, because unbook must take back the old day and codes after the
    // bill itself has changed.
    std::unordered_map<int, Booked> booked;       // every posted bill with bookings
    std::map<qint64, std::set<int>> billsOfDay;
    QHash<int, bool> customers;                   // partner → a customer, as booked
    std::map<qint64, QHash<int, QHash<QString, double>>> days; // Julian day → shop → subject → sum
    std::map<qint64, double> stockByDay;                       // every shop's stock bookings
    QHash<QString, std::map<int, Entry>> bySubject;            // by bill id
    // What the books alone give, worked out when first asked: the opening
    // stock's value (fixed until the books are cleared) and the stock's value
    // at the end of a day (0: now), held per holding so that only the holdings
    // the books worked out again are read again.
    struct StockAt {
        // values[i] belongs to (*holdingKeys)[i], so an insertion into the keys must be made here
        // at the same position.
        std::vector<double> values; // as holdingKeys
        double total = 0;
    };
    mutable std::optional<double> openingStock;
    mutable std::optional<std::vector<QPair<int, int>>> holdingKeys; // as the books list them
    mutable std::map<qint64, StockAt> stockAt;
    size_t revaluedSeen = 0;
};

int endTimeOf(qint64 day) { return day ? SandboxBooks::timeOfDay(int(day + 1)) : INT_MAX; }

// Adds up from scratch instead of adjusting the total, so rounding errors do not pile up and the
// sum equals that of a fresh index.
void addUpStock(BookIndex::StockAt &at) {
    at.total = 0;
    for (const double v : at.values)
        at.total += v;
}

// The holdings the books worked out again since the last look, read again.
void followStock(BookIndex &index, const SandboxBooks &books) {
    const std::vector<quint64> &revalued = books.revaluedHoldings();
    // Without keys no day's value has been cached yet, so there is nothing to refresh;
    // stockValueOf will read current values later.
    if (!index.holdingKeys) {
        index.revaluedSeen = revalued.size();
        return;
    }
    std::set<QPair<int, int>> changed;
    // An entry packs two ids: the upper 32 bits are the goods, the lower 32 the warehouse, so (7
    // << 32) | 3 means goods 7 in warehouse 3. The set reads a holding once however often it was
    // revalued.
    for (size_t i = index.revaluedSeen; i < revalued.size(); ++i)
        changed.insert({int(revalued[i] >> 32), int(revalued[i] & 0xffffffffu)});
    index.revaluedSeen = revalued.size();
    std::vector<QPair<int, int>> &keys = *index.holdingKeys;
    for (const QPair<int, int> &k : changed) {
        // The search needs the keys in ascending order, goods first and then warehouse; a new
        // holding is inserted where it keeps that order.
        auto at = std::lower_bound(keys.begin(), keys.end(), k);
        const size_t i = size_t(at - keys.begin());
        const bool isNew = at == keys.end() || *at != k;
        if (isNew)
            keys.insert(at, k);
        for (auto &[day, values] : index.stockAt) {
            const double v = books.heldAt(k.first, k.second, endTimeOf(day)).second;
            if (isNew)
                values.values.insert(values.values.begin() + qsizetype(i), v);
            else
                values.values[i] = v;
        }
    }
    if (!changed.empty())
        for (auto &[day, values] : index.stockAt)
            addUpStock(values);
}

bool isCustomer(const SandboxWorld &world, int tpId) {
    const Json *p = world.partners().partner(tpId);
    return p && intOf(*p, "type") == 1;
}

// A partner that changed sides books its debt on the other subject (no
// revision tells of it: every query looks).
bool sidesChanged(const BookIndex &index, const SandboxWorld &world) {
    for (auto it = index.customers.constBegin(); it != index.customers.constEnd(); ++it)
        if (isCustomer(world, it.key()) != it.value())
            return true;
    return false;
}

// Takes back a bill by what was stored when it was booked, not by its present content. An id
// without bookings is ignored. The day goes into dirty, since its sums still hold the bill until
// addUpDay runs.
void unbook(BookIndex &index, int billId, std::set<qint64> &dirty) {
    const auto it = index.booked.find(billId);
    if (it == index.booked.end())
        return;
    for (const Booking &b : std::as_const(it->second.bookings)) {
        const auto subject = index.bySubject.find(b.code);
        // A bill can name a code twice; by the second round the code's entry may already be gone.
        if (subject != index.bySubject.end()) {
            subject->erase(billId);
            if (subject->empty())
                index.bySubject.erase(subject);
        }
    }
    const auto day = index.billsOfDay.find(it->second.day);
    if (day != index.billsOfDay.end()) {
        day->second.erase(billId);
        if (day->second.empty())
            index.billsOfDay.erase(day);
    }
    dirty.insert(it->second.day);
    index.booked.erase(it);
}

// Expects that the id is not booked at the moment: a bill moved to another day would otherwise
// stay listed under the old day too, so follow calls unbook first.
void book(BookIndex &index, const SandboxWorld &world, const Json &bill, std::set<qint64> &dirty) {
    if (intOf(bill, "status") < 1)
        return;
    BookIndex::Booked b{dayOf(bill).toJulianDay(), intOf(bill, "shop_id"), bookingsOf(world, bill)};
    if (b.bookings.isEmpty())
        return;
    const int id = intOf(bill, "id");
    // Remembers the side used for this partner, which sidesChanged later compares with the present
    // one.
    if (const int tpId = intOf(bill, "tp_id"); tpId && !index.customers.contains(tpId))
        index.customers.insert(tpId, isCustomer(world, tpId));
    // Merges bookings of the same code, so the ledger shows one row per bill: 100 and 50 on one
    // code become 150.
    QHash<QString, double> perBill;
    QStringList order;
    for (const Booking &k : std::as_const(b.bookings)) {
        if (!perBill.contains(k.code))
            order.append(k.code);
        perBill[k.code] += k.amount;
    }
    for (const QString &code : std::as_const(order))
        index.bySubject[code][id] = {id, b.day, b.shop, perBill.value(code)};
    index.billsOfDay[b.day].insert(id);
    dirty.insert(b.day);
    index.booked[id] = std::move(b);
}

// A day's sums anew from its bills, in id order.
void addUpDay(BookIndex &index, qint64 day) {
    // Erased first, so a day that lost its last bill vanishes from both maps.
    index.days.erase(day);
    index.stockByDay.erase(day);
    const auto bills = index.billsOfDay.find(day);
    if (bills == index.billsOfDay.end())
        return;
    for (const int id : bills->second) {
        const BookIndex::Booked &b = index.booked.at(id);
        for (const Booking &k : b.bookings) {
            index.days[day][b.shop][k.code] += k.amount;
            if (k.code == kStock)
                index.stockByDay[day] += k.amount;
        }
    }
}

void follow(BookIndex &index, const SandboxWorld &world) {
    const SandboxBills &bills = world.bills();
    const SandboxBooks &books = world.books();
    const std::vector<int> &changed = bills.changedBills();
    const std::vector<int> &recosted = books.recostedLines();
    // Starts over when following is impossible: another origin, cleared books, a list shorter than
    // what was already seen, or a partner that changed sides.
    const bool fresh = index.origin != bills.origin() || index.clears != books.clears() ||
                       changed.size() < index.changedSeen || recosted.size() < index.recostedSeen ||
                       sidesChanged(index, world);
    std::set<qint64> dirty;
    if (fresh) {
        index = BookIndex();
        index.world = &world;
        for (const Json &bill : bills.stored())
            book(index, world, bill, dirty);
        index.revaluedSeen = books.revaluedHoldings().size();
    } else {
        // A set, so a bill changed three times and recosted twice is booked again once.
        std::set<int> redo;
        for (size_t i = index.changedSeen; i < changed.size(); ++i)
            redo.insert(changed[i]);
        const std::vector<SandboxBooks::Line> &lines = books.lines();
        // A recosted line leads to its bill; positions past the end of the lines are skipped.
        for (size_t i = index.recostedSeen; i < recosted.size(); ++i)
            if (size_t(recosted[i]) < lines.size())
                redo.insert(lines[size_t(recosted[i])].billId);
        for (const int id : redo) {
            unbook(index, id, dirty);
            // A removed bill is no longer in stored(), so it is unbooked and nothing takes its
            // place.
            if (const auto bill = bills.stored().constFind(id); bill != bills.stored().constEnd())
                book(index, world, *bill, dirty);
        }
        followStock(index, books);
    }
    for (const qint64 day : dirty)
        addUpDay(index, day);
    index.origin = bills.origin();
    index.clears = books.clears();
    index.changedSeen = changed.size();
    index.recostedSeen = recosted.size();
    // Read after the bookings: reading the lines may settle the books.
    index.bills = bills.revision();
    index.books = books.revision();
}

// The returned reference is for the query at hand: a later call on the same thread can rebuild or
// drop the index behind it.
const BookIndex &indexOf(const SandboxWorld &world) {
    // A few worlds at a time: the tests run sandboxes side by side.
    thread_local std::vector<std::unique_ptr<BookIndex>> kept;
    const quint64 bills = world.bills().revision(), books = world.books().revision();
    for (const auto &i : kept)
        if (i->world == &world) {
            if (i->bills != bills || i->books != books || sidesChanged(*i, world))
                follow(*i, world);
            return *i;
        }
    // Makes room by dropping the index created first, even if it was used last.
    if (kept.size() >= 4)
        kept.erase(kept.begin());
    auto index = std::make_unique<BookIndex>();
    follow(*index, world);
    kept.push_back(std::move(index));
    return *kept.back();
}

} // namespace

namespace {

// Walking every holding of the books is most of a query's time: once per state of the books.
double openingStockOf(const SandboxWorld &world, const BookIndex &index) {
    if (!index.openingStock)
        index.openingStock = openingOf(world, kStock);
    return *index.openingStock;
}

// As stockValueAt, per holding in the same order (so to the same sum).
double stockValueOf(const SandboxWorld &world, const BookIndex &index, const QDate &day) {
    const qint64 key = day.isValid() ? day.toJulianDay() : 0;
    const auto found = index.stockAt.find(key);
    if (found != index.stockAt.end())
        return found->second.total;
    const SandboxBooks &books = world.books();
    if (!index.holdingKeys) {
        const QList<QPair<int, int>> all = books.holdings();
        index.holdingKeys.emplace(all.begin(), all.end());
    }
    BookIndex::StockAt at;
    const int time = endTimeOf(key);
    at.values.reserve(index.holdingKeys->size());
    for (const auto &[goods, whse] : *index.holdingKeys)
        at.values.push_back(books.heldAt(goods, whse, time).second);
    addUpStock(at);
    return index.stockAt.emplace(key, std::move(at)).first->second.total;
}

} // namespace

QList<QPair<Subject, double>> totals(const SandboxWorld &world, const QDate &start, const QDate &end,
                                     std::optional<int> shopId) {
    QHash<QString, double> sums;
    const QList<Subject> subjects = chart(world);
    // Opening balances are not split by shop, so they show for all shops together or under the
    // system shop.
    const bool withOpenings = !shopId || *shopId == systemShop(world);
    const BookIndex &index = indexOf(world);
    if (withOpenings)
        for (const Subject &s : subjects)
            if (isBalanceSubject(s.code))
                sums[s.code] += s.code == kStock ? openingStockOf(world, index) : openingOf(world, s.code);
    // Stock movement already explained by bills. With an opening value of 1000, bookings of 200
    // and a closing value of 1250, the remaining 50 go to the system shop, and all shops together
    // show 1250.
    double stockBooked = 0;
    const qint64 first = start.isValid() ? start.toJulianDay() : 0, last = end.isValid() ? end.toJulianDay() : 0;
    // The map runs in day order, so the loop can stop at the first day past the end.
    for (const auto &[day, shops] : index.days) {
        // An undated bill sorts before every day, as its QDate would.
        const bool dated = day != QDate().toJulianDay();
        if (end.isValid() && dated && day > last)
            break;
        // Days before the start count for balance subjects only, because these carry a balance
        // forward while the others show the movement of the period.
        const bool inPeriod = !start.isValid() || (dated && day >= first);
        // Taken across all shops, even when one shop is asked for, because the remainder below is
        // measured against the whole stock.
        if (const auto it = index.stockByDay.find(day); it != index.stockByDay.end())
            stockBooked += it->second;
        for (auto shop = shops.constBegin(); shop != shops.constEnd(); ++shop) {
            if (shopId && shop.key() != *shopId)
                continue;
            for (auto b = shop->constBegin(); b != shop->constEnd(); ++b)
                if (inPeriod || isBalanceSubject(b.key()))
                    sums[b.key()] += b.value();
        }
    }
    // What no bill moved of the stock value (cost adjustments, stock run below
    // zero held at its average) is the system shop's, so that all shops
    // together show the stock value itself.
    if (withOpenings)
        sums[kStock] += stockValueOf(world, index, end) - openingStockOf(world, index) - stockBooked;
    QList<QPair<Subject, double>> out;
    // Headings always show 0; rounding comes last, after the full sums.
    for (const Subject &s : subjects)
        out.append({s, s.parent ? 0.0 : cents(sums.value(s.code))});
    return out;
}

DetailPage detail(const SandboxWorld &world, const QString &code, const QDate &start, const QDate &end,
                  std::optional<int> shopId, int page, int pageSize) {
    struct Row {
        const Json *bill;
        double amount;
    };
    std::vector<Row> rows;
    if (!code.isEmpty()) {
        const BookIndex &index = indexOf(world);
        const auto found = index.bySubject.constFind(code);
        if (found != index.bySubject.constEnd())
            for (const auto &[id, e] : *found) {
                // The null date of an undated bill sorts before every date, so a given start drops
                // it while an end alone keeps it.
                const QDate d = QDate::fromJulianDay(e.day);
                if ((start.isValid() && d < start) || (end.isValid() && d > end) || (shopId && e.shop != *shopId))
                    continue;
                const auto bill = world.bills().stored().constFind(id);
                if (bill != world.bills().stored().constEnd())
                    rows.push_back({&*bill, e.amount});
            }
    }
    // newest first: the bill's day, then when it was entered, then its id
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        const QString da = textOf(*a.bill, "date"), db = textOf(*b.bill, "date");
        if (da != db)
            return da > db;
        const QString ta = textOf(*a.bill, "create_time"), tb = textOf(*b.bill, "create_time");
        if (ta != tb)
            return ta > tb;
        return intOf(*a.bill, "id") > intOf(*b.bill, "id");
    });
    const QString name = subjectName(world, code);
    Json out = Json::array();
    // Page 3 with 20 a page covers rows 40 to 59 counted from 0; with 45 rows it stops after 44. A
    // page past the last leaves from above to and gives an empty list, pages below 1 read as 1,
    // and a page size of 0 or less returns all rows.
    const size_t from = pageSize > 0 ? size_t(std::max(page - 1, 0)) * size_t(pageSize) : 0;
    const size_t to = pageSize > 0 ? std::min(rows.size(), from + size_t(pageSize)) : rows.size();
    for (size_t i = from; i < to; ++i) {
        const Json &bill = *rows[i].bill;
        const int shop = intOf(bill, "shop_id");
        Json row;
        row["bill_id"] = intOf(bill, "id");
        row["bill_type_id"] = intOf(bill, "type_id");
        row["comment"] = textOf(bill, "comment").toStdString();
        row["create_time"] = textOf(bill, "create_time").toStdString();
        row["firm_id"] = world.firmId;
        // Position in the whole list, not in the page: the first row of page 3 at 20 a page is 41.
        row["id"] = int(i + 1);
        row["shop_id"] = shop;
        row["subject_code"] = code.toStdString();
        row["subject_name"] = name.toStdString();
        row["shop_name"] = shopName(world, shop).toStdString();
        row["total"] = cents(rows[i].amount);
        row["tp_id"] = sandbox_json::idOf(bill, "tp_id");
        row["bill_date"] = textOf(bill, "date").left(10).toStdString();
        out.push_back(std::move(row));
    }
    // The total covers every matching row, not just the page shown, and is rounded once after
    // adding.
    double total = 0;
    for (const Row &r : rows)
        total += r.amount;
    return {std::move(out), cents(total), qint64(rows.size())};
}

} // namespace sandbox_finance
