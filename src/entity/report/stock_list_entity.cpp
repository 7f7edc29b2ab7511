/*
 * Expands KELVO_RECORD_IMPL for the stock list reply and its rows.
 */
#include "entity/report/stock_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(StockListEntity)
KELVO_RECORD_IMPL(StockListData)
