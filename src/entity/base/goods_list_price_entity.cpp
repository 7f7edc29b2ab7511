/*
 * Keeps the KELVO_RECORD_IMPL lines for shared goods, their specs and envelope.
 */
#include "entity/base/goods_list_price_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsListPriceDataPriceList)
KELVO_RECORD_IMPL(GoodsListPriceData)
KELVO_RECORD_IMPL(GoodsListPriceEntity)
