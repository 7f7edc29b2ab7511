/*
 * Implements the staff performance reply and its row of figures per staff member.
 */
#include "entity/report/performance_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(PerformanceEntity)
KELVO_RECORD_IMPL(PerformanceData)
