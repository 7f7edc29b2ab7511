/*
 * Implements the reply that offers a goods' batches to a bill line.
 */
#include "entity/report/stock_goods_batch_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(StockGoodsBatchEntity)
KELVO_RECORD_IMPL(StockGoodsBatchData)
