/*
 * Implements the reply that lists a goods' stock per warehouse.
 */
#include "entity/report/goods_stock_distribute_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsStockDistributeEntity)
KELVO_RECORD_IMPL(GoodsStockDistributeData)
