/*
 * Supplies the record implementations for the tracking reply, parcel and steps.
 */
#include "entity/other/logistics_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(LogisticsEntity)
KELVO_RECORD_IMPL(LogisticsData)
KELVO_RECORD_IMPL(LogisticsDataList)
