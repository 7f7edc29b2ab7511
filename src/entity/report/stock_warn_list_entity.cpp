/*
 * Expands KELVO_RECORD_IMPL for the stock warning reply and its rows.
 */
#include "entity/report/stock_warn_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(StockWarnListEntity)
KELVO_RECORD_IMPL(StockWarnListData)
