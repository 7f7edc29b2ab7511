/*
 * Expands KELVO_RECORD_IMPL for the six nested records of the stock info reply, outermost first.
 */
#include "entity/report/stock_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(StockInfoEntity)
KELVO_RECORD_IMPL(StockInfoDataWhseListDetailBatchList)
KELVO_RECORD_IMPL(StockInfoDataWhseListDetailSnList)
KELVO_RECORD_IMPL(StockInfoDataWhseListDetail)
KELVO_RECORD_IMPL(StockInfoDataWhseList)
KELVO_RECORD_IMPL(StockInfoData)
