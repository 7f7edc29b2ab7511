/*
 * Expands the record macro for the stock warnings, including both list row types.
 */
#include "entity/home/goods_stock_warn_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsStockWarnEntity)
KELVO_RECORD_IMPL(GoodsStockWarnData)
KELVO_RECORD_IMPL(GoodsStockWarnDataLowerList)
KELVO_RECORD_IMPL(GoodsStockWarnDataUpperList)
