/*
 * Expands KELVO_RECORD_IMPL once for the history reply and once for its rows.
 */
#include "entity/report/stock_history_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(StockHistoryEntity)
KELVO_RECORD_IMPL(StockHistoryData)
