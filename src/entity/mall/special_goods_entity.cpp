/*
 * Supplies the record code for special-price goods and their spec prices.
 */
#include "entity/mall/special_goods_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SpecialGoodsEntity)
KELVO_RECORD_IMPL(SpecialGoodsData)
KELVO_RECORD_IMPL(SpecialGoodsDataPriceList)
