/*
 * Supplies the record implementations for the trend detail's customer reply.
 */
#include "entity/report/customer_trend_detail_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustomerTrendDetailEntity)
KELVO_RECORD_IMPL(CustomerTrendDetailData)
