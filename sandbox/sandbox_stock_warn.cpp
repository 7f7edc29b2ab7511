/*
 * Compares the stock of each goods in each warehouse with the limits in its goods record. SKU rows
 * are first summed in base units, then each sum is checked and the warnings are sorted by distance
 * from the limit. The warnings point into the world's goods records, so they must not outlive
 * them.
 */
#include "sandbox_stock_warn.h"

#include "sandbox_world.h"

#include <QHash>
#include <algorithm>
#include <cmath>

SandboxStockLimits sandboxStockLimits(const nlohmann::ordered_json &goods) {
    SandboxStockLimits limits;
    if (!goods.value("stock_warn", false))
        return limits;
    const auto limit = [&goods](const char *key) -> std::optional<int> {
        const auto it = goods.find(key);
        return it != goods.end() && it->is_number() ? std::optional<int>(it->get<int>()) : std::nullopt;
    };
    limits.lower = limit("lower_limit");
    limits.upper = limit("upper_limit");
    return limits;
}

QList<SandboxStockWarning> sandboxStockWarnings(const SandboxWorld &world) {
    // Base quantity per goods and warehouse, in the order first stocked.
    QList<QPair<int, int>> order;
    // A hash has no fixed order, so the list beside it keeps the order of first stocking.
    QHash<QPair<int, int>, double> held;
    for (const SandboxStock::Sku &sku : world.stock().allSkus()) {
        const QPair<int, int> key(sku.key.goodsId, sku.key.whseId);
        auto it = held.find(key);
        if (it == held.end()) {
            it = held.insert(key, 0.0);
            order.append(key);
        }
        *it += sku.qty * world.goods().unitRate(sku.key.goodsId, sku.key.specId);
    }
    QList<SandboxStockWarning> out;
    for (const auto &key : order) {
        const auto *goods = world.goods().find(key.first);
        if (!goods)
            continue;
        const SandboxStockLimits limits = sandboxStockLimits(*goods);
        const double qty = std::round(held.value(key) * 1e6) / 1e6;
        // Stock exactly at a limit gives no warning, and the upper limit is tried first, so a pair
        // gives one warning at most.
        if (limits.upper && qty > *limits.upper)
            out.append({goods, key.second, qty, true, *limits.upper});
        else if (limits.lower && qty < *limits.lower)
            out.append({goods, key.second, qty, false, *limits.lower});
    }
    std::stable_sort(out.begin(), out.end(), [](const SandboxStockWarning &a, const SandboxStockWarning &b) {
        return std::abs(a.qty - a.limit) > std::abs(b.qty - b.limit);
    });
    return out;
}
