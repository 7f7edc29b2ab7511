/*
 * Expands the record macro for the performance envelope, figures and daily rows.
 */
#include "entity/home/my_performance_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MyPerformanceEntity)
KELVO_RECORD_IMPL(MyPerformanceData)
KELVO_RECORD_IMPL(MyPerformanceDataSaleList)
