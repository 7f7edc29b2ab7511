#pragma once

#include "sandbox_revision.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

class SandboxServer;
class SandboxWorld;

// The firm's books: the cost of every posted line and the value of the stock.
// Part of the SandboxWorld (copied and swapped with it); the bill store tells
// it of every bill it posts or takes back, so a route only reads:
//   - a bill's costs: decorate(bill, showCost) before answering it;
//   - stock value: unitCost(goods, whse) × base quantity, or skuValue/stockValue
//     (the one valuation every route shows);
//   - report figures: sandboxReport (sandbox_report.h) over lines() and the day totals;
//   - a cost adjustment: adjustCost(goods, whse, price, time) re-values what the
//     warehouse holds from that time on.
//
// Cost is a moving weighted average per goods and warehouse (every SKU of the
// goods shares it), per base unit, carried through the posted bills in time
// order (the bill's date, then the time of day it was posted, then its id).
class SandboxBooks {
public:
    using Json = nlohmann::ordered_json;

    // One SKU line of a posted bill, as the reports read it.
    struct Line {
        int billId = 0;
        int detailId = 0;
        int goodsId = 0;
        int specId = 0;
        int sizeId = 0;
        int colorId = 0;
        int time = 0;       // seconds since 2000-01-01 (the bill's date and time of day)
        int shopId = 0;
        int ownerId = 0;
        int tpId = 0;
        int whseId = 0;     // the warehouse the line leaves or enters (an assembly's product: the one it enters)
        int whseInId = 0;   // a transfer's receiving warehouse; 0 otherwise
        int classId = 0;
        std::uint8_t typeId = 0;
        std::uint8_t status = 0;
        bool alive = true;  // false once its bill was taken back
        bool product = false; // an assembly's product line
        double qty = 0;     // in the spec's units, as the bill has it (a stock check: the difference)
        double baseQty = 0; // in base units
        double amount = 0;  // after discounts and the bill's rounding share
        double gross = 0;   // before them
        double costTotal = 0; // what the line moved at cost (signed like qty)
        double price = 0;     // per spec unit, before the line's discount, as the bill has it
        double discount = 1;  // the line's rate (0.9 is 90 %)
        int day() const;    // Julian day
        // Sales count up, returns down: +1 for sales and purchases, −1 for their returns.
        int sign() const { return typeId == 2 || typeId == 5 ? -1 : 1; }
        // amount less cost for sales and sale returns (signed), 0 for every other type.
        double profit() const;
    };

    // Per day, bill type, status, shop and staff member: what the posted lines add up to.
    struct DayCell {
        int bills = 0;
        int lines = 0;
        double qty = 0;    // base units
        double amount = 0;
        double gross = 0;
        double cost = 0;
    };
    struct CellKey {
        int typeId = 0;
        int status = 0;
        int shopId = 0;
        int ownerId = 0;
        bool operator==(const CellKey &) const = default;
    };

    static SandboxBooks &of(SandboxServer &server);

    // Seconds since 2000-01-01 of a service's date-time text ("yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss").
    static int timeOf(const QString &text);
    static int timeOf(const QDateTime &t);
    // The moment a bill is booked at: its "date" and the time of day of its
    // account time (else its creation time).
    static int billTime(const Json &bill);
    static int dayOf(int time);          // Julian day
    static int timeOfDay(int julianDay); // the first second of the day

    // The current average cost per base unit of a goods in a warehouse: that
    // of its last movement, else the goods' purchase price.
    double unitCost(int goodsId, int whseId) const;
    // The same just after everything posted before `time`.
    double unitCostAt(int goodsId, int whseId, int time) const;
    // What a SKU row of the stock is worth: its quantity × the unit rate × the unit cost.
    double skuValue(int goodsId, int whseId, int specId, double qty) const;
    // The firm's stock value (whse 0: every warehouse; goods 0: every goods).
    double stockValue(int whseId = 0, int goodsId = 0) const;

    // The books' own account of a goods in a warehouse, after its last
    // movement: base quantity and value (opening + in − out).
    struct Holding {
        double openingQty = 0, openingValue = 0;
        double inValue = 0, outValue = 0; // what came in and went out, at cost (positive)
        double revalued = 0; // cost adjustments, and stock run out held at the average
        double qty = 0, value = 0;
    };
    Holding holding(int goodsId, int whseId) const;
    // What a warehouse held of a goods just before `time`: base quantity and value.
    QPair<double, double> heldAt(int goodsId, int whseId, int time) const;
    // Every goods and warehouse the books hold, as (goods, whse).
    QList<QPair<int, int>> holdings() const;

    // The lines a draft would post, valued at the current cost; empty for a posted bill.
    std::vector<Line> draftLines(const Json &bill) const;
    // Every line ever posted (those of bills taken back are not alive), in posting order.
    const std::vector<Line> &lines() const { return lines_; }
    // The alive lines of one bill; empty when it is not posted.
    std::vector<const Line *> linesOf(int billId) const;
    // The indexes into lines() of the lines of each day, in posting order (dead ones too).
    const std::map<int, std::vector<int>> &linesByDay() const { return byDay_; }
    // The day totals, by Julian day.
    const std::map<int, QHash<CellKey, DayCell>> &dayTotals() const { return cells_; }

    // The bill as bill/info answers it: every detail with "cost_price" (per
    // spec unit) and "cost_total", a sale's and a sale return's detail with
    // "profit", each row and the bill with the sums. Without the cost right
    // these keys are left out.
    void decorate(Json &bill, bool showCost) const;

    // A cost adjustment: from `time` on, what the warehouse holds of the goods
    // is worth `costPrice` per base unit; later movements go on from there.
    void adjustCost(int goodsId, int whseId, double costPrice, int time);

    // Called by the bill store: a posted bill's lines enter (sign 1) or leave (−1) the books.
    void post(const Json &bill, int sign);
    // Builds the books anew from the world's opening stock and its posted bills
    // (the generator calls it once, after the year is in; so do backups).
    void rebuild();
    // While paused, post() records nothing (the generator's year goes in by rebuild).
    void setPaused(bool paused) { paused_ = paused; }
    void clear();
    // Changes whenever a line, a cost or the opening stock does.
    quint64 revision() const { return revision_.value(); }
    // What lets an index of lines() follow the books without reading them all
    // again: lines only ever append, except that clear() starts them anew
    // (counted here) and a bill taken back kills its lines (logged here, in order).
    quint64 clears() const { return clears_; }
    const std::vector<int> &killedLines() const { return killed_; }
    // The lines whose cost changed after they were posted (a purchase dated
    // before them, a take-back, a cost adjustment), logged in order.
    const std::vector<int> &recostedLines() const { return recosted_; }
    // The holdings (goods << 32 | whse) whose movements were worked out again, logged in order.
    const std::vector<quint64> &revaluedHoldings() const { return revalued_; }

private:
    friend class SandboxWorld;
    enum class Kind : std::uint8_t { opening, fixedIn, atCost, transferIn, returnIn, productIn, adjust };
    struct Event {
        int time = 0;
        int billId = 0;
        int seq = 0;
        int line = -1; // index into lines_; −1 for the opening and adjustments
        Kind kind = Kind::atCost;
        std::int8_t writes = 1; // the line's cost is value × this (−1 going out; 0: a transfer's receiving leg)
        double qty = 0;     // base units, + in, − out
        double fixed = 0;   // opening and fixedIn: the value in; adjust: the unit cost
        int link = 0;       // returnIn: the sale it names
        // after the event
        double value = 0;   // what it moved (signed like qty)
        double revalue = 0; // stock at or below 0 is held at the average: the difference booked
        double qtyAfter = 0, valueAfter = 0, avgAfter = 0;
        bool before(const Event &o) const {
            return time != o.time ? time < o.time : billId != o.billId ? billId < o.billId : seq < o.seq;
        }
    };
    using Key = quint64; // goods << 32 | whse
    static Key keyOf(int goodsId, int whseId) { return (quint64(quint32(goodsId)) << 32) | quint32(whseId); }
    static int goodsOfKey(Key k) { return int(k >> 32); }
    static int whseOfKey(Key k) { return int(k & 0xffffffffu); }

    // A bill's goods rows: each row's warehouses, the sale a return names and its lines (no cost yet).
    struct RowLines {
        int whseId = 0, whseExId = 0, sale = 0;
        std::vector<Line> lines;
    };
    // What every line of a bill shares, read once.
    struct Head {
        int typeId = 0, billId = 0, time = 0, status = 0;
    };
    static Head headOf(const Json &bill);
    std::vector<RowLines> readLines(const Json &bill, const Head &head) const;
    void postLines(const Json &bill, const Head &head); // a posted bill of goods entering
    void postLines(const Head &head, const std::vector<RowLines> &rows); // the same, its lines read
    double purchasePrice(int goodsId) const; // per base unit
    double unitRate(int goodsId, int specId) const;
    void insertEvent(Key key, Event e);
    void markDirty(Key key, int time);
    void settle();
    // Recomputes the events of one key from `time` on; marks what depends on changed lines.
    void recompute(Key key, int time);
    void setLineCost(int line, double cost);
    void dependentsChanged(int line);
    void addToCells(const Line &l, int sign, bool countBill);
    std::vector<std::pair<Key, Event>> openingEvents() const; // the opening stock's, in the order they go in

    SandboxWorld *world_ = nullptr;
    SandboxRevision revision_;
    bool paused_ = false;
    std::vector<Line> lines_;
    quint64 clears_ = 0;
    std::vector<int> killed_;
    std::vector<int> recosted_;
    std::vector<quint64> revalued_;
    QHash<int, QPair<int, int>> billLines_; // bill → first line, count
    QHash<Key, std::vector<Event>> events_;
    QHash<int, QList<int>> returnsOf_;      // sale → the returns naming it
    std::map<int, std::vector<int>> byDay_;
    std::map<int, QHash<CellKey, DayCell>> cells_;
    std::set<std::pair<int, Key>> dirty_;
    QHash<Key, int> dirtyFrom_;
    int adjustSeq_ = 0;
};

inline size_t qHash(const SandboxBooks::CellKey &k, size_t seed = 0) {
    return qHashMulti(seed, k.typeId, k.status, k.shopId, k.ownerId);
}
