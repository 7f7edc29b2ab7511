/*
 * Looks up a list row's price by level.
 */
#include "entity/base/goods_list_entity.h"

#include "json/record_io.h"

Opt<double> GoodsListData::levelPrice(int priceLevelId) const {
    if (!price)
        return std::nullopt;
    // A matching entry without a price also gives 0, and later duplicates are ignored.
    for (const GoodsListDataPrice &p : *price)
        if (p.priceId == priceLevelId)
            return p.price.value_or(0);
    return 0.0;
}

KELVO_RECORD_IMPL(GoodsListDataPrice)
KELVO_RECORD_IMPL(GoodsListData)
KELVO_RECORD_IMPL(GoodsListEntity)
