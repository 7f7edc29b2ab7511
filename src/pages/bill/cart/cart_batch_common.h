#pragma once

#include "model/bill/bill_math.h"
#include "model/bill/cart_goods.h"

#include <memory>

// What the two batch editors do alike to a line's SKU and its batches.
namespace cart_batch {

// A batch's quantity with its difference to stock, both exact.
inline void setBatchQty(GoodsBatch &batch, double qty) {
    batch.setQty(qty);
    batch.diffQty = (BillMath::dec(qty) - BillMath::dec(batch.stockQty)).toDouble();
}

inline SkuIds specKey(int specId) { return {{SkuKey::spec, specId}}; }

inline double plus(double a, double b) { return (BillMath::dec(a) + BillMath::dec(b)).toDouble(); }

// The SKU's quantity is its batches' sum; the line's totals follow and its
// listeners hear of it. The SKU may have left the line (its last batch went):
// then only the line's sums change, and a line that left its bill is left alone.
inline void refreshSkuQty(GoodsSku &sku, CartGoods *line) {
    const double qty = sku.sumBatchQty();
    sku.setQty(qty);
    sku.diffQty = (BillMath::dec(qty) - BillMath::dec(sku.stockQty)).toDouble();
    if (!line)
        return;
    line->refreshTotal();
    Q_EMIT line->changed();
}

// The line's own pointer to a SKU it holds.
inline std::shared_ptr<GoodsSku> skuHeld(const CartGoods &line, const GoodsSku *sku) {
    for (const auto &s : line.skuList)
        if (s.get() == sku)
            return s;
    return nullptr;
}

} // namespace cart_batch
