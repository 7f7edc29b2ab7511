/*
 * Sums the stock of a goods over chosen SKU ids and tells whether a SKU must be chosen.
 */
#include "entity/bill/bill_goods_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BillGoodsEntity)
KELVO_RECORD_IMPL(BillGoodsData)
KELVO_RECORD_IMPL(BillGoodsDataSpec)
KELVO_RECORD_IMPL(BillGoodsDataStock)
KELVO_RECORD_IMPL(BillGoodsDataColor)
KELVO_RECORD_IMPL(BillGoodsDataSize)

double BillGoodsData::stockOf(Opt<int> specId, Opt<int> colorId, Opt<int> sizeId) const {
    // With entries of 4 and 6 that differ only in size, an absent sizeId gives 10, a given one 4
    // or 6.
    const auto matches = [](const Opt<int> &own, const Opt<int> &wanted) { return !wanted || own == wanted; };
    double sum = 0;
    for (const BillGoodsDataStock &entry : stock)
        if (matches(entry.specId, specId) && matches(entry.colorId, colorId) && matches(entry.sizeId, sizeId))
            sum += entry.qty;
    return sum;
}

// A single spec leaves nothing to choose, but a single colour or size already counts.
bool BillGoodsData::needsSkuChoice() const { return specCount > 1 || colorCount > 0 || sizeCount > 0; }
