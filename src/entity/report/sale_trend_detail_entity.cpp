/*
 * Implements the reply that lists the bills behind one period of the sales trend.
 */
#include "entity/report/sale_trend_detail_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SaleTrendDetailEntity)
KELVO_RECORD_IMPL(SaleTrendDetailData)
