/*
 * Supplies the record implementations for the period cash totals reply.
 */
#include "entity/report/cash_total_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CashTotalEntity)
KELVO_RECORD_IMPL(CashTotalData)
