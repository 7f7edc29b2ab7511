/*
 * Supplies the record implementations for the customer trend and its points.
 */
#include "entity/report/customer_trend_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustomerTrendEntity)
KELVO_RECORD_IMPL(CustomerTrendData)
