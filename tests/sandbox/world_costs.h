#pragma once

#include "sandbox_world.h"

#include <QHash>
#include <QStringList>
#include <cmath>

// What a shop owner reads in the books of a generated firm, held to what a shop
// would have: the average cost of every goods lies between the lowest and the
// highest price it was bought at (the opening stock at its purchase price, the
// year's purchases), no warehouse holds less than nothing, and every sale earns
// what the firm's price levels give over its cost.
namespace world_costs {

// A sale sells at the wholesale price (cost × 1.45) up to the retail price (× 2);
// a hand-written bill's amount is matched by its quantities, a few per cent off.
constexpr double kLowestMarkup = 1.40, kHighestMarkup = 2.05;

struct Range {
    double lo = 0, hi = 0;
    bool any = false;
    void add(double v) {
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    bool holds(double v) const { return v >= lo - 0.005 - 1e-6 * lo && v <= hi + 0.005 + 1e-6 * hi; }
};

// The first faults found, at most `limit`, each naming its goods; empty when there are none.
inline QStringList costFaults(const SandboxWorld &w, int limit = 12) {
    QStringList faults;
    const auto code = [&w](int goodsId) {
        const auto *g = w.goods().find(goodsId);
        return g ? QString::fromStdString(g->value("code", std::string())) : QString::number(goodsId);
    };
    QHash<int, Range> bought;
    for (const auto &[goods, whse] : w.books().holdings()) {
        const SandboxBooks::Holding h = w.books().holding(goods, whse);
        if (h.openingQty > 0)
            bought[goods].add(h.openingValue / h.openingQty);
    }
    for (const SandboxBooks::Line &l : w.books().lines())
        if (l.alive && l.typeId == 1 && l.baseQty > 0)
            bought[l.goodsId].add(l.costTotal / l.baseQty);
    for (const auto &[goods, whse] : w.books().holdings()) {
        if (faults.size() >= limit)
            break;
        const SandboxBooks::Holding h = w.books().holding(goods, whse);
        if (h.qty < -1e-6 || h.value < -0.005)
            faults << QStringLiteral("%1 in warehouse %2: %3 pieces worth %4").arg(code(goods)).arg(whse).arg(h.qty).arg(h.value);
        const Range r = bought.value(goods);
        if (h.qty > 1e-6 && r.any && !r.holds(h.value / h.qty))
            faults << QStringLiteral("%1 in warehouse %2: an average cost of %3, bought at %4 to %5")
                          .arg(code(goods)).arg(whse).arg(h.value / h.qty).arg(r.lo).arg(r.hi);
    }
    for (const SandboxBooks::Line &l : w.books().lines()) {
        if (faults.size() >= limit)
            break;
        if (!l.alive || l.typeId != 4 || l.baseQty <= 0)
            continue;
        const double markup = l.costTotal > 0 ? l.amount / l.costTotal : 0;
        if (markup < kLowestMarkup || markup > kHighestMarkup)
            faults << QStringLiteral("%1 sold %2 on bill %3 for %4 at a cost of %5")
                          .arg(code(l.goodsId)).arg(l.baseQty).arg(l.billId).arg(l.amount).arg(l.costTotal);
    }
    return faults;
}

} // namespace world_costs
