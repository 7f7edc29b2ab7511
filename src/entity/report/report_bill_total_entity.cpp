/*
 * Implements the bill totals reply and its row, one per group.
 */
#include "entity/report/report_bill_total_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(ReportBillTotalEntity)
KELVO_RECORD_IMPL(ReportBillTotalData)
