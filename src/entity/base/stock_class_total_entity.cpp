/*
 * Keeps the KELVO_RECORD_IMPL lines for stock totals and their envelope.
 */
#include "entity/base/stock_class_total_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(StockClassTotalEntity)
KELVO_RECORD_IMPL(StockClassTotalData)
