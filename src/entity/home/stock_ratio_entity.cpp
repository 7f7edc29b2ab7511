/*
 * Expands the record macro for the stock ratio envelope and its rows.
 */
#include "entity/home/stock_ratio_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(StockRatioEntity)
KELVO_RECORD_IMPL(StockRatioData)
