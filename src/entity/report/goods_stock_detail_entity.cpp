/*
 * Implements the reply that lists a goods' stock per SKU and warehouse.
 */
#include "entity/report/goods_stock_detail_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsStockDetailEntity)
KELVO_RECORD_IMPL(GoodsStockDetailData)
