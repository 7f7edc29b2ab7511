/*
 * Implements the batch expiry reply and its row per batch and warehouse.
 */
#include "entity/report/stock_batch_exp_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(StockBatchExpEntity)
KELVO_RECORD_IMPL(StockBatchExpData)
