/*
 * Implements the overall totals reply and its row, one per group.
 */
#include "entity/report/report_overall_total_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(ReportOverallTotalEntity)
KELVO_RECORD_IMPL(ReportOverallTotalData)
