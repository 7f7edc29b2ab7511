/*
 * Expands the record macro for the sales trend envelope and its rows.
 */
#include "entity/home/sale_trend_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SaleTrendEntity)
KELVO_RECORD_IMPL(SaleTrendData)
