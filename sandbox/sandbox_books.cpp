/*
 * Values stock at a moving average per goods and warehouse, and gives the lines of posted bills
 * their cost. Posting appends Lines to one flat vector and puts Events into a time-ordered list
 * per key; each insertion marks its key dirty from that moment. settle() then replays dirty keys,
 * earliest first, and a replay writes costs back to lines, which can mark other keys: a transfer's
 * target, an assembled product, the returns of a sale. Sums per day in cells_ follow the same
 * changes, so a line's cost has to change through setLineCost(). The cost queries read the results
 * left in the events by the last replay.
 */
#include "sandbox_books.h"

#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QSet>
#include <algorithm>
#include <climits>
#include <cmath>
#include <future>

namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::cents;
using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::textOf;

// Moments are int seconds counted from this day, which lets them reach January 2068; days before
// it are negative.
const qint64 kEpochDay = QDate(2000, 1, 1).toJulianDay();
// Serves two tests: quantities up to this count as no stock, and a cost change below it is
// dropped, which stops a recalculation from spreading further.
constexpr double kTiny = 1e-9;

// Rounds to six decimals, so 0.1 + 0.2 is kept as 0.3. The smallest quantity left by it, 0.000001,
// is still well above kTiny.
double fine(double v) { return std::round(v * 1e6) / 1e6; }

bool goodsType(int typeId) { return typeId >= 1 && typeId <= 12; }
// Types 3, 6 and 12 get lines and count in the day sums but make no stock events, so no cost is
// written to them.
bool movesStock(int typeId) { return goodsType(typeId) && typeId != 3 && typeId != 6 && typeId != 12; }

// Gives a reference to a shared empty array when the key is missing or holds something else, so
// callers can loop without a check. The reference points into `j` and lasts no longer than it.
const Json &listAt(const Json &j, const char *key) {
    static const Json none = Json::array();
    const auto it = j.find(key);
    return it != j.end() && it->is_array() ? *it : none;
}

// Two digits of `t` at `at`, or −1.
int twoDigits(const std::string &t, size_t at) {
    // The bounds test comes first, so a short text gives −1 instead of being read past its end.
    if (at + 2 > t.size() || t[at] < '0' || t[at] > '9' || t[at + 1] < '0' || t[at + 1] > '9')
        return -1;
    return (t[at] - '0') * 10 + (t[at + 1] - '0');
}

// Returns a reference to avoid copying; a missing or non-text value reads as the shared empty
// string.
const std::string &stringAt(const Json &j, const char *key) {
    static const std::string none;
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get_ref<const std::string &>() : none;
}

} // namespace

// The moment a bill is booked at: its day and the time of day it was posted
// (account time, else creation time). The plain shapes are read by hand (the
// year's bills go through here); anything else as timeOf reads it.
int SandboxBooks::billTime(const Json &bill) {
    const std::string &date = stringAt(bill, "date");
    const std::string &account = stringAt(bill, "account_time");
    const std::string &at = account.empty() ? stringAt(bill, "create_time") : account;
    // Subtracting the start of the posting day leaves just the time of day, which is then added to
    // the bill's own date: a bill dated 2024-03-05 and posted 2024-03-06 10:00:00 is booked at
    // 2024-03-05 10:00:00.
    const auto slow = [&] {
        const QString a = QString::fromStdString(at);
        return timeOf(QString::fromStdString(date).left(10)) + (a.size() > 10 ? timeOf(a) - timeOf(a.left(10)) : 0);
    };
    if (date.size() < 10 || date[4] != '-' || date[7] != '-')
        return slow();
    const int y1 = twoDigits(date, 0), y2 = twoDigits(date, 2), m = twoDigits(date, 5), d = twoDigits(date, 8);
    // A longer date is accepted here only if a blank or T follows the day; what comes after that
    // is ignored, as the clock is taken from `at`.
    if (y1 < 0 || y2 < 0 || m < 0 || d < 0 || (date.size() > 10 && date[10] != ' ' && date[10] != 'T'))
        return slow();
    const QDate day(y1 * 100 + y2, m, d);
    if (!day.isValid())
        return slow();
    int seconds = 0;
    if (at.size() > 10) {
        // at's own day must read too, else its time counts nothing
        if (at.size() != 19 || at[4] != '-' || at[7] != '-' || at[10] != ' ' || at[13] != ':' || at[16] != ':')
            return slow();
        const int a1 = twoDigits(at, 0), a2 = twoDigits(at, 2), am = twoDigits(at, 5), ad = twoDigits(at, 8);
        const int hh = twoDigits(at, 11), mm = twoDigits(at, 14), ss = twoDigits(at, 17);
        if (a1 < 0 || a2 < 0 || am < 0 || ad < 0 || hh < 0 || mm < 0 || ss < 0 || !QDate(a1 * 100 + a2, am, ad).isValid())
            return slow();
        // An impossible clock such as 25:00:00 leaves the bill at midnight, the same result
        // timeOf() gives for it.
        if (hh < 24 && mm < 60 && ss < 60)
            seconds = hh * 3600 + mm * 60 + ss;
    }
    return int((day.toJulianDay() - kEpochDay) * 86400 + seconds);
}

SandboxBooks &SandboxBooks::of(SandboxServer &server) { return SandboxWorld::of(server).books(); }

int SandboxBooks::Line::day() const { return dayOf(time); }

// Types other than 4 and 5 have no profit. The amount is the line's share of the final total, so
// the bill's discount is already in it.
double SandboxBooks::Line::profit() const {
    if (typeId != 4 && typeId != 5)
        return 0;
    return sign() * (amount - costTotal);
}

// An unreadable date gives 0, which is also midnight of the epoch day, so callers can't tell the
// two apart. A missing or unreadable clock counts as midnight.
int SandboxBooks::timeOf(const QString &text) {
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    if (!d.isValid())
        return 0;
    const QTime t = text.size() > 10 ? QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss")) : QTime();
    return int((d.toJulianDay() - kEpochDay) * 86400 + (t.isValid() ? t.msecsSinceStartOfDay() / 1000 : 0));
}

int SandboxBooks::timeOf(const QDateTime &t) {
    return int((t.date().toJulianDay() - kEpochDay) * 86400 + t.time().msecsSinceStartOfDay() / 1000);
}

int SandboxBooks::dayOf(int time) {
    // Division is rounded down for negative times too: −1 gives −((1 + 86399) / 86400) = −1, the
    // day before the epoch. Plain integer division would give 0 and put that second on the epoch
    // day.
    return int(kEpochDay + (time >= 0 ? time / 86400 : -((-time + 86399) / 86400)));
}

int SandboxBooks::timeOfDay(int julianDay) { return int((julianDay - kEpochDay) * 86400); }

double SandboxBooks::unitRate(int goodsId, int specId) const {
    return world_ ? world_->goods().unitRate(goodsId, specId) : 1.0;
}

// The price stored under "1" for the default spec, brought to one base unit: 24 for a spec of 12
// units gives 2. Without a default spec the first one is used; unknown goods, or no matching spec,
// give 0. This is the fallback wherever a key has no cost history.
double SandboxBooks::purchasePrice(int goodsId) const {
    const Json *g = world_ ? std::as_const(world_->goods()).find(goodsId) : nullptr;
    if (!g)
        return 0;
    const int spec = intOf(*g, "default_spec_id");
    for (const auto &s : listAt(*g, "specs"))
        if (intOf(s, "id") == spec || spec == 0) {
            const double rate = s.value("unit_rate", 1.0);
            const auto prices = s.find("prices");
            const double price = prices != s.end() && prices->is_object()
                                     ? sandboxPrice(prices->value("1", Json())).value_or(0) : 0.0;
            return rate > 0 ? price / rate : price;
        }
    return 0;
}

// The average after the newest event, per base unit. The list can exist and be empty once its
// bills were taken back, hence the second test.
double SandboxBooks::unitCost(int goodsId, int whseId) const {
    const auto it = events_.constFind(keyOf(goodsId, whseId));
    if (it == events_.constEnd() || it->empty())
        return purchasePrice(goodsId);
    return it->back().avgAfter;
}

double SandboxBooks::unitCostAt(int goodsId, int whseId, int time) const {
    const auto it = events_.constFind(keyOf(goodsId, whseId));
    if (it == events_.constEnd())
        return purchasePrice(goodsId);
    // Finds the first event at or after `time`, so the answer is the average before that second:
    // events of the very same second don't count.
    const auto at = std::lower_bound(it->begin(), it->end(), time, [](const Event &e, int t) { return e.time < t; });
    return at == it->begin() ? purchasePrice(goodsId) : std::prev(at)->avgAfter;
}

// `qty` is in units of the spec, while the average is per base unit: 5 boxes of 12 at an average
// of 2 are worth 5 × 12 × 2 = 120.
double SandboxBooks::skuValue(int goodsId, int whseId, int specId, double qty) const {
    return qty * unitRate(goodsId, specId) * unitCost(goodsId, whseId);
}

// A 0 for either argument means no limit by it. Negative stock is included and lowers the sum.
double SandboxBooks::stockValue(int whseId, int goodsId) const {
    if (!world_)
        return 0;
    double sum = 0;
    const auto add = [&](const QList<SandboxStock::Sku> &skus) {
        for (const SandboxStock::Sku &s : skus)
            if (s.qty != 0 && (whseId == 0 || s.key.whseId == whseId))
                sum += skuValue(s.key.goodsId, s.key.whseId, s.key.specId, s.qty);
    };
    if (goodsId)
        add(world_->stock().skus(whseId, goodsId));
    else
        add(world_->stock().allSkus());
    return sum;
}

// Splits the value of a key by where it came from, such that openingValue + inValue − outValue +
// revalued equals value. outValue is positive, because the negative event values are subtracted.
SandboxBooks::Holding SandboxBooks::holding(int goodsId, int whseId) const {
    Holding h;
    const auto it = events_.constFind(keyOf(goodsId, whseId));
    if (it == events_.constEnd())
        return h;
    for (const Event &e : *it) {
        if (e.kind == Kind::opening) {
            h.openingQty += e.qty;
            h.openingValue += e.value;
        } else if (e.kind == Kind::adjust) {
            h.revalued += e.value;
        } else if (e.qty > 0) {
            h.inValue += e.value;
        } else {
            h.outValue -= e.value;
        }
        // The correction recompute() makes at or below zero stock belongs to no movement, so it is
        // counted as revaluation; without it the parts would not add up to the value.
        h.revalued += e.revalue;
    }
    if (!it->empty()) {
        h.qty = it->back().qtyAfter;
        h.value = it->back().valueAfter;
    }
    return h;
}

// Quantity and value just before `time`, with events of that second left out. Opening stock lies
// at INT_MIN and therefore counts for all later moments.
QPair<double, double> SandboxBooks::heldAt(int goodsId, int whseId, int time) const {
    const auto it = events_.constFind(keyOf(goodsId, whseId));
    if (it == events_.constEnd())
        return {0, 0};
    const auto at = std::lower_bound(it->begin(), it->end(), time, [](const Event &e, int t) { return e.time < t; });
    if (at == it->begin())
        return {0, 0};
    return {std::prev(at)->qtyAfter, std::prev(at)->valueAfter};
}

QList<QPair<int, int>> SandboxBooks::holdings() const {
    QList<QPair<int, int>> out;
    out.reserve(events_.size());
    for (auto it = events_.constBegin(); it != events_.constEnd(); ++it)
        out.append({goodsOfKey(it.key()), whseOfKey(it.key())});
    // Sorted by goods, then warehouse, so the result does not depend on the order of the keys in
    // events_.
    std::sort(out.begin(), out.end());
    return out;
}

// A bill's lines lie side by side, because one posting appends them all, so a start and a count
// are enough. The pointers go into lines_ and must not be kept across a posting, which may move
// the vector.
std::vector<const SandboxBooks::Line *> SandboxBooks::linesOf(int billId) const {
    std::vector<const Line *> out;
    const auto it = billLines_.constFind(billId);
    if (it == billLines_.constEnd())
        return out;
    for (int i = it->first; i < it->first + it->second; ++i)
        if (lines_[size_t(i)].alive)
            out.push_back(&lines_[size_t(i)]);
    return out;
}

// Cost fields already in the document are removed first at every level. They come back only when
// `showCost` is set and the books hold lines of the bill, so without that right no older figure
// gets through.
void SandboxBooks::decorate(Json &bill, bool showCost) const {
    static const char *const keys[] = {"cost_price", "cost_total", "profit"};
    const auto strip = [](Json &j) {
        for (const char *k : keys)
            j.erase(k);
    };
    const int typeId = intOf(bill, "type_id");
    const bool sale = typeId == 4 || typeId == 5;
    QHash<int, const Line *> byDetail;
    for (const Line *l : linesOf(intOf(bill, "id")))
        byDetail.insert(l->detailId, l);
    double billCost = 0, billProfit = 0;
    auto rows = bill.find("rows");
    if (rows != bill.end() && rows->is_array()) {
        for (auto &row : *rows) {
            double rowCost = 0, rowProfit = 0;
            auto details = row.find("details");
            if (details != row.end() && details->is_array())
                for (auto &d : *details) {
                    strip(d);
                    const Line *l = byDetail.value(intOf(d, "id"));
                    if (!showCost || !l)
                        continue;
                    // Per unit of the line, not per base unit: 2 boxes of 12 that cost 2 a piece
                    // have a total of 48 and a cost price of 24.
                    d["cost_price"] = fine(l->qty != 0 ? l->costTotal / l->qty : 0);
                    d["cost_total"] = cents(l->costTotal);
                    rowCost += l->costTotal;
                    if (sale) {
                        d["profit"] = cents(l->amount - l->costTotal);
                        rowProfit += l->amount - l->costTotal;
                    }
                }
            strip(row);
            if (!showCost || byDetail.isEmpty())
                continue;
            // Totals are added up unrounded and rounded once at each level, so they may differ by
            // a cent from the sum of the rounded details.
            row["cost_total"] = cents(rowCost);
            if (sale)
                row["profit"] = cents(rowProfit);
            billCost += rowCost;
            billProfit += rowProfit;
        }
    }
    strip(bill);
    if (!showCost || byDetail.isEmpty())
        return;
    bill["cost_total"] = cents(billCost);
    if (sale)
        bill["profit"] = cents(billProfit);
}

// Bills mostly arrive in time order, so appending is tried first. An earlier event goes into its
// place by search, after those it ties with.
void SandboxBooks::insertEvent(Key key, Event e) {
    std::vector<Event> &list = events_[key];
    if (list.empty() || list.back().before(e)) {
        list.push_back(e);
    } else {
        const auto at = std::upper_bound(list.begin(), list.end(), e, [](const Event &a, const Event &b) { return a.before(b); });
        list.insert(at, e);
    }
    markDirty(key, e.time);
}

// dirty_ orders the keys by time and dirtyFrom_ finds the time of a key; both must change
// together. One entry per key is enough, since a replay runs to the end of the list: with a key
// dirty from 500, a mark at 700 is dropped and one at 300 replaces it.
void SandboxBooks::markDirty(Key key, int time) {
    const auto it = dirtyFrom_.find(key);
    if (it != dirtyFrom_.end()) {
        if (*it <= time)
            return;
        dirty_.erase({*it, key});
        *it = time;
    } else {
        dirtyFrom_.insert(key, time);
    }
    dirty_.insert({time, key});
}

void SandboxBooks::settle() {
    revision_.touch();
    while (!dirty_.empty()) {
        const auto [time, key] = *dirty_.begin();
        // The entry is taken out before the replay, because the replay may mark the same key again
        // and that mark must survive.
        dirty_.erase(dirty_.begin());
        dirtyFrom_.remove(key);
        recompute(key, time);
    }
}

// Adds a line to its day's sums or takes it off with sign −1. Removal subtracts the line's present
// cost, so it must come before anything recalculates that cost. `countBill` is set for the first
// line of a bill alone, which makes the bill count once.
void SandboxBooks::addToCells(const Line &l, int sign, bool countBill) {
    auto &day = cells_[l.day()];
    const CellKey k{l.typeId, l.status, l.shopId, l.ownerId};
    DayCell &c = day[k];
    c.lines += sign;
    c.bills += countBill ? sign : 0;
    c.qty += sign * l.baseQty;
    c.amount += sign * l.amount;
    c.gross += sign * l.gross;
    c.cost += sign * l.costTotal;
    // Dropping the cell with its last line also drops rounding remainders left by adding and
    // subtracting.
    if (c.lines == 0) {
        day.remove(k);
        if (day.isEmpty())
            cells_.erase(l.day());
    }
}

void SandboxBooks::setLineCost(int line, double cost) {
    Line &l = lines_[size_t(line)];
    // An unchanged cost ends the chain here: nothing is reported and no dependent key is replayed.
    if (std::abs(l.costTotal - cost) < kTiny)
        return;
    // A line that is no longer alive has already left the sums, so just its own cost is changed.
    if (l.alive) {
        auto &day = cells_[l.day()];
        day[CellKey{l.typeId, l.status, l.shopId, l.ownerId}].cost += cost - l.costTotal;
    }
    l.costTotal = cost;
    recosted_.push_back(line);
    dependentsChanged(line);
}

// Marks the keys whose events read this line's cost: the target warehouse of a transfer, the
// products made from a material, and the returns that name this sale. A new kind of event that
// takes its value from another line needs its own case here, or it would keep an old cost.
void SandboxBooks::dependentsChanged(int line) {
    const Line &l = lines_[size_t(line)];
    if (l.typeId == 7 && l.whseInId)
        markDirty(keyOf(l.goodsId, l.whseInId), l.time);
    if (l.typeId == 11 && !l.product)
        for (const Line *p : linesOf(l.billId))
            if (p->product)
                markDirty(keyOf(p->goodsId, p->whseId), p->time);
    if (l.typeId == 4)
        for (const int ret : returnsOf_.value(l.billId))
            for (const Line *r : linesOf(ret))
                markDirty(keyOf(r->goodsId, r->whseId), r->time);
}

void SandboxBooks::recompute(Key key, int time) {
    revalued_.push_back(key);
    const auto found = events_.find(key);
    if (found == events_.end())
        return;
    // The reference stays valid during the walk, because costs written back only mark keys dirty
    // and leave events_ alone.
    std::vector<Event> &list = *found;
    auto it = std::lower_bound(list.begin(), list.end(), time, [](const Event &e, int t) { return e.time < t; });
    double q = 0, v = 0, avg = 0;
    // The replay goes on from the state after the event before `time`; events before that keep
    // their results.
    if (it != list.begin()) {
        const Event &prev = *std::prev(it);
        q = prev.qtyAfter;
        v = prev.valueAfter;
        avg = prev.avgAfter;
    } else {
        avg = purchasePrice(goodsOfKey(key)); // only where nothing came before
    }
    // Starting with 10 units worth 20, a purchase of 10 for 40 gives 20 units worth 60, average 3.
    // A sale of 5 then has value −15, leaves 15 units worth 45 at the same average, and its line
    // costs 15.
    for (; it != list.end(); ++it) {
        Event &e = *it;
        double value = 0;
        double unit = avg; // what an incoming unit is worth
        switch (e.kind) {
        case Kind::opening:
        case Kind::fixedIn:
            value = e.fixed;
            unit = e.qty != 0 ? e.fixed / e.qty : avg;
            break;
        case Kind::atCost:
            value = e.qty * avg;
            break;
        // Takes over the cost that the outgoing leg wrote to the shared line. If the source
        // warehouse is settled later, setLineCost() marks this key again and the value is
        // corrected then.
        case Kind::transferIn: {
            const Line &l = lines_[size_t(e.line)];
            unit = l.baseQty != 0 ? l.costTotal / l.baseQty : avg;
            value = e.qty * unit;
            break;
        }
        case Kind::returnIn: {
            const Line &l = lines_[size_t(e.line)];
            double cost = 0, base = 0, goodsCost = 0, goodsBase = 0;
            // Goods come back at what they left at: if the sale's 10 units cost 30, a return of 4
            // is worth 12. Lines of the same SKU are preferred, then any line of the goods; if the
            // sale is not in the books, the current average is used.
            for (const Line *s : linesOf(e.link)) {
                if (s->goodsId != l.goodsId || s->typeId != 4)
                    continue;
                goodsCost += s->costTotal;
                goodsBase += s->baseQty;
                if (s->specId == l.specId && s->sizeId == l.sizeId && s->colorId == l.colorId) {
                    cost += s->costTotal;
                    base += s->baseQty;
                }
            }
            unit = base != 0 ? cost / base : goodsBase != 0 ? goodsCost / goodsBase : avg;
            value = e.qty * unit;
            break;
        }
        case Kind::productIn: {
            // The cost of all materials is spread over all products by base quantity: materials of
            // 90 for 30 units make each unit 3, whichever goods it is.
            double materials = 0, products = 0;
            for (const Line *l : linesOf(e.billId)) {
                if (l->product)
                    products += l->baseQty;
                else
                    materials += l->costTotal;
            }
            unit = products != 0 ? materials / products : avg;
            value = e.qty * unit;
            break;
        }
        case Kind::adjust:
            // Changes the value and not the quantity: 10 units worth 20 set to a price of 3 give a
            // value of +10. The price is kept as the average even with no stock.
            unit = e.fixed;
            value = q * e.fixed - v;
            break;
        }
        q += e.qty;
        v += value;
        if (e.kind == Kind::adjust)
            avg = e.fixed;
        else if (q > kTiny)
            avg = v / q;
        else if (e.qty > 0)
            avg = unit; // what ran out is held at the last price that came in
        // stock at or below zero is worth its quantity at the average
        e.revalue = 0;
        // With −4 units worth −8, a receipt of 2 for 6 leads to −2 units worth −2. The average
        // becomes 3, so the value is set to −6 and the difference of −4 is kept in `revalue`.
        if (q <= kTiny) {
            e.revalue = q * avg - v;
            v = q * avg;
        }
        e.value = value;
        e.qtyAfter = q;
        e.valueAfter = v;
        e.avgAfter = avg;
        // `writes` turns the signed value into the line's cost: −1 makes an outgoing value
        // positive, 1 keeps the sign, and 0 leaves the line alone.
        if (e.line >= 0 && e.writes != 0)
            setLineCost(e.line, value * e.writes);
    }
}

// One event per goods and warehouse, with the quantities of its SKUs added up in base units and
// valued at the purchase price. It changes nothing in the books, which lets rebuild() run it on
// another thread.
std::vector<std::pair<SandboxBooks::Key, SandboxBooks::Event>> SandboxBooks::openingEvents() const {
    std::vector<std::pair<Key, Event>> out;
    if (!world_)
        return out;
    QHash<Key, double> base;
    // Keeps the keys in the order they are first met, as a QHash has no order to rely on.
    QList<Key> order;
    // A goods' SKUs come together: its record is looked up once for them.
    int lastGoods = -1;
    const Json *goods = nullptr;
    for (const SandboxStock::Sku &s : world_->openingStock().allSkus()) {
        const Key k = keyOf(s.key.goodsId, s.key.whseId);
        if (!base.contains(k))
            order.append(k);
        if (s.key.goodsId != lastGoods) {
            lastGoods = s.key.goodsId;
            goods = std::as_const(world_->goods()).find(lastGoods);
        }
        double rate = 1.0;
        if (goods)
            for (const auto &spec : listAt(*goods, "specs"))
                if (spec.value("id", 0) == s.key.specId) {
                    rate = spec.value("unit_rate", 1.0);
                    break;
                }
        base[k] += s.qty * rate;
    }
    QHash<int, double> price;
    for (const Key k : order) {
        const int goodsId = goodsOfKey(k);
        auto known = price.constFind(goodsId);
        if (known == price.constEnd())
            known = price.insert(goodsId, purchasePrice(goodsId));
        Event e;
        // Earlier than the bills, so opening stock comes first in its list.
        e.time = INT_MIN;
        e.kind = Kind::opening;
        e.qty = fine(base.value(k));
        e.fixed = e.qty * *known;
        out.emplace_back(k, e);
    }
    return out;
}

void SandboxBooks::clear() {
    revision_.touch();
    // Line indexes start from 0 again after this, so the lists of killed and recosted lines are
    // emptied along with lines_. Adjustments made by adjustCost() go too, as they exist here only
    // as events.
    ++clears_;
    lines_.clear();
    killed_.clear();
    recosted_.clear();
    revalued_.clear();
    billLines_.clear();
    events_.clear();
    returnsOf_.clear();
    byDay_.clear();
    cells_.clear();
    dirty_.clear();
    dirtyFrom_.clear();
}

void SandboxBooks::rebuild() {
    revision_.touch();
    clear();
    if (!world_)
        return;
    const bool paused = paused_;
    // While paused, post() returns at once, and taking off a bill posted twice would do nothing;
    // the former state is put back at the end.
    paused_ = false;
    // What is only read (the opening stock, the bills' lines) is read on a
    // second thread while this one posts: the large firm's year is ~200,000
    // bills. Reading touches the bills and goods alone, which nothing changes meanwhile.
    auto opening = std::async(std::launch::async, [this] { return openingEvents(); });
    struct Posted {
        Head head;
        const Json *bill;
    };
    std::vector<Posted> posted;
    size_t details = 0;
    for (const Json &b : world_->bills().documents()) {
        const int status = b.value("status", 0), typeId = intOf(b, "type_id");
        if (status >= 1 && goodsType(typeId)) {
            posted.push_back({{.typeId = typeId, .billId = intOf(b, "id"), .time = billTime(b), .status = status}, &b});
            for (const auto &row : listAt(b, "rows"))
                details += listAt(row, "details").size();
        }
    }
    // In time order new events mostly go to the end of their lists, so each settling replays
    // little. Equal times are ordered by bill id.
    std::stable_sort(posted.begin(), posted.end(), [](const Posted &a, const Posted &b) {
        return a.head.time != b.head.time ? a.head.time < b.head.time : a.head.billId < b.head.billId;
    });
    // readLines() makes one line per detail, so the count fits.
    lines_.reserve(details);
    constexpr size_t kBlock = 4096;
    using Block = std::vector<std::vector<RowLines>>;
    const auto read = [this, &posted](size_t from) {
        Block block;
        for (size_t i = from; i < std::min(posted.size(), from + kBlock); ++i)
            block.push_back(readLines(*posted[i].bill, posted[i].head));
        return block;
    };
    // One block is read ahead while the one before it is posted: 10,000 bills are read as 4096,
    // 4096 and 1808. With no bills the block is empty and is not fetched.
    std::future<Block> next = std::async(std::launch::async, read, 0);
    for (const auto &[key, e] : opening.get())
        insertEvent(key, e);
    // Settled after each bill, as posting does: settling the year once, key by
    // key, gave the same costs but no faster a rebuild (a key re-marked by the
    // transfers and returns of another is walked again).
    for (size_t from = 0; from < posted.size(); from += kBlock) {
        Block block = next.get();
        if (from + kBlock < posted.size())
            next = std::async(std::launch::async, read, from + kBlock);
        for (size_t i = 0; i < block.size(); ++i) {
            const Posted &p = posted[from + i];
            if (billLines_.contains(p.head.billId))
                post(*p.bill, -1); // posted twice: the second replaces the first
            postLines(p.head, block[i]);
        }
    }
    paused_ = paused;
}

void SandboxBooks::adjustCost(int goodsId, int whseId, double costPrice, int time) {
    revision_.touch();
    Event e;
    e.time = time;
    e.billId = INT_MAX; // after the bills of the same second
    // A rising number keeps adjustments of the same second in the order they were made, so the
    // last one decides.
    e.seq = ++adjustSeq_;
    e.kind = Kind::adjust;
    e.fixed = costPrice;
    insertEvent(keyOf(goodsId, whseId), e);
    settle();
}

SandboxBooks::Head SandboxBooks::headOf(const Json &bill) {
    return {.typeId = intOf(bill, "type_id"), .billId = intOf(bill, "id"), .time = billTime(bill),
            .status = bill.value("status", 0)};
}

// Turns a bill into lines without touching the books, so it can run beside posting. Costs are not
// set here; they come from the replay or from draftLines().
std::vector<SandboxBooks::RowLines> SandboxBooks::readLines(const Json &bill, const Head &head) const {
    std::vector<RowLines> out;
    const int typeId = head.typeId;
    const int billId = head.billId;
    const int time = head.time;
    const int shopId = intOf(bill, "shop_id"), ownerId = intOf(bill, "owner_id"), tpId = intOf(bill, "tp_id");
    const auto status = std::uint8_t(head.status);
    const char *qtyKey = typeId == 10 ? "diff_qty" : "qty";
    // A detail's amount before the bill's discount: its total, else its price × quantity.
    const auto baseOf = [&](const Json &d) {
        if (typeId == 10)
            return 0.0;
        const double t = numOf(d, "total");
        return t != 0 ? t : numOf(d, "price") * numOf(d, qtyKey);
    };
    double lineSum = 0;
    for (const auto &row : listAt(bill, "rows"))
        for (const auto &d : listAt(row, "details"))
            lineSum += baseOf(d);
    // The bill's total and its final total shared over the lines by amount, so the lines add up to both.
    const double total = numOf(bill, "total");
    const double finalTotal = numOf(bill, "final_total");
    const double grossShare = lineSum != 0 && total != 0 ? total / lineSum : 1.0;
    // Two details of 60 and 40 with a total of 100 and a final total of 90 get amounts of 54 and
    // 36, while their gross stays 60 and 40. A zero sum or final total falls back to the gross
    // share.
    const double share = lineSum != 0 && finalTotal != 0 ? finalTotal / lineSum : grossShare;
    for (const auto &row : listAt(bill, "rows")) {
        RowLines r;
        // A warehouse named on the row goes before the bill's own.
        r.whseId = intOf(row, "whse_id") ? intOf(row, "whse_id") : intOf(bill, "whse_id");
        r.whseExId = intOf(row, "whse_ex_id") ? intOf(row, "whse_ex_id") : intOf(bill, "whse_ex_id");
        const int goodsId = intOf(row, "goods_id");
        const auto expand = row.find("expand");
        const bool product = typeId == 11 && expand != row.end() && expand->is_boolean() && expand->get<bool>();
        const Json *goods = world_ ? std::as_const(world_->goods()).find(goodsId) : nullptr;
        r.sale = typeId == 5 ? intOf(row, "src_bill_id") : 0;
        for (const auto &d : listAt(row, "details")) {
            Line l;
            l.billId = billId;
            l.detailId = intOf(d, "id");
            l.goodsId = goodsId;
            l.specId = intOf(d, "spec_id");
            l.sizeId = intOf(d, "size_id");
            l.colorId = intOf(d, "color_id");
            l.time = time;
            l.shopId = shopId;
            l.ownerId = ownerId;
            l.tpId = tpId;
            // Products of type 11 go into the second warehouse, while the materials leave the
            // first, so `whseId` is where the line's own stock changes.
            l.whseId = product ? r.whseExId : r.whseId;
            l.whseInId = typeId == 7 ? r.whseExId : 0;
            l.classId = goods ? intOf(*goods, "class_id") : 0;
            l.typeId = std::uint8_t(typeId);
            l.status = status;
            l.product = product;
            const Json &batchs = listAt(d, "batchs");
            double qty = 0;
            // When a detail has batches, the sum of their quantities replaces the detail's own
            // quantity.
            if (batchs.empty())
                qty = numOf(d, qtyKey);
            else
                for (const auto &b : batchs)
                    qty += numOf(b, qtyKey);
            const auto rateAt = d.find("unit_rate");
            const double rate = rateAt != d.end() && rateAt->is_number() ? rateAt->get<double>() : 1.0;
            l.qty = fine(qty);
            // 3 boxes with a rate of 12 are 36 base units; events and averages use this figure.
            l.baseQty = fine(qty * rate);
            l.price = numOf(d, "price");
            const auto discountAt = d.find("discount");
            l.discount = discountAt != d.end() && discountAt->is_number() ? discountAt->get<double>() : 1.0;
            l.gross = baseOf(d) * grossShare;
            l.amount = baseOf(d) * share;
            r.lines.push_back(l);
        }
        out.push_back(std::move(r));
    }
    return out;
}

// Values a draft as if it were posted now. Nothing is stored, so the lines have no index and
// appear in no sum.
std::vector<SandboxBooks::Line> SandboxBooks::draftLines(const Json &bill) const {
    std::vector<Line> out;
    if (bill.value("status", 0) != 0 || !goodsType(intOf(bill, "type_id")))
        return out;
    for (const RowLines &row : readLines(bill, headOf(bill)))
        for (Line l : row.lines) {
            // valued at the cost it would leave at now
            l.costTotal = unitCost(l.goodsId, l.whseId) * l.baseQty;
            out.push_back(l);
        }
    return out;
}

void SandboxBooks::post(const Json &bill, int sign) {
    revision_.touch();
    // To take a bill off, the posted version must be passed: one whose status is already back at 0
    // stops here and its lines stay.
    if (paused_ || bill.value("status", 0) < 1)
        return;
    const int typeId = intOf(bill, "type_id");
    if (!goodsType(typeId))
        return;
    const int billId = intOf(bill, "id");
    if (sign < 0) {
        const auto range = billLines_.constFind(billId);
        if (range == billLines_.constEnd())
            return;
        QSet<Key> keys;
        int time = INT_MAX;
        for (int i = range->first; i < range->first + range->second; ++i) {
            Line &l = lines_[size_t(i)];
            if (!l.alive)
                continue;
            addToCells(l, -1, i == range->first);
            // Lines are marked dead and not erased, because events, byDay_ and billLines_ refer to
            // them by index.
            l.alive = false;
            killed_.push_back(i);
            keys.insert(keyOf(l.goodsId, l.whseId));
            if (l.whseInId)
                keys.insert(keyOf(l.goodsId, l.whseInId));
            time = std::min(time, l.time);
        }
        const int first = range->first, last = range->first + range->second;
        for (const Key k : keys) {
            auto &list = events_[k];
            // One transfer has events in two lists, so both of its keys are cleaned and replayed
            // from the bill's earliest time.
            std::erase_if(list, [&](const Event &e) { return e.billId == billId && e.line >= first && e.line < last; });
            markDirty(k, time);
        }
        // lines that came back at this sale's cost go back to the current cost
        for (auto &rets : returnsOf_)
            rets.removeAll(billId);
        // The sale's lines are dead by now, so its returns fall back to the average. The sale's
        // entry in returnsOf_ stays, so its returns are found again if it is posted anew.
        if (typeId == 4)
            for (const int ret : returnsOf_.value(billId))
                for (const Line *r : linesOf(ret))
                    markDirty(keyOf(r->goodsId, r->whseId), r->time);
        billLines_.remove(billId);
        settle();
        return;
    }
    postLines(bill, headOf(bill));
}

void SandboxBooks::postLines(const Json &bill, const Head &head) {
    if (billLines_.contains(head.billId))
        post(bill, -1); // posted twice: the second replaces the first
    postLines(head, readLines(bill, head));
}

void SandboxBooks::postLines(const Head &head, const std::vector<RowLines> &rows) {
    const int typeId = head.typeId, billId = head.billId;
    const int first = int(lines_.size());
    int seq = 0;
    const bool moves = movesStock(typeId);
    for (const RowLines &row : rows) {
        const int whseId = row.whseId, whseExId = row.whseExId, sale = row.sale;
        // Noted once per bill, however many rows name the sale. This link is how a later change of
        // the sale's cost reaches the return.
        if (sale && !returnsOf_.value(sale).contains(billId))
            returnsOf_[sale].append(billId);
        for (const Line &l : row.lines) {
            const int goodsId = l.goodsId, time = l.time;
            const bool product = l.product;
            const int index = int(lines_.size());
            lines_.push_back(l);
            // Dead lines stay in this list, so whoever reads it has to check `alive`.
            byDay_[l.day()].push_back(index);
            if (!moves || l.baseQty == 0)
                continue;
            Event e;
            e.time = time;
            e.billId = billId;
            e.line = index;
            const auto add = [&](int whse, Kind kind, double q, std::int8_t writes) {
                // Numbered through the whole bill, which keeps its events of the same second in
                // the order they were added.
                e.seq = seq++;
                e.kind = kind;
                e.qty = q;
                e.writes = writes;
                insertEvent(keyOf(goodsId, whse), e);
            };
            switch (typeId) {
            case 1:
                e.fixed = l.amount;
                add(whseId, Kind::fixedIn, l.baseQty, 1);
                break;
            case 2:
            case 4:
            case 9:
                add(whseId, Kind::atCost, -l.baseQty, -1);
                break;
            case 5:
                e.link = sale;
                // A return that names no sale comes in at the current average.
                add(whseId, sale ? Kind::returnIn : Kind::atCost, l.baseQty, 1);
                break;
            case 8:
            case 10:
                // The quantity keeps its sign: a difference of −2 at an average of 3 gives the
                // line a cost of −6.
                add(whseId, Kind::atCost, l.baseQty, 1);
                break;
            case 7:
                add(whseId, Kind::atCost, -l.baseQty, -1);
                // The incoming leg writes no cost, since the line's cost belongs to the outgoing
                // leg and is what this one reads.
                add(whseExId, Kind::transferIn, l.baseQty, 0);
                break;
            case 11:
                if (product)
                    add(whseExId, Kind::productIn, l.baseQty, 1);
                else
                    add(whseId, Kind::atCost, -l.baseQty, -1);
                break;
            default:
                break;
            }
        }
    }
    const int count = int(lines_.size()) - first;
    billLines_.insert(billId, {first, count});
    // Must come before settle(): setLineCost() adds the change of cost to the cell, so a line
    // entered afterwards would have its cost counted twice.
    for (int i = first; i < first + count; ++i)
        addToCells(lines_[size_t(i)], 1, i == first);
    settle();
}
