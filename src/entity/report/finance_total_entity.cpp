/*
 * Supplies the record implementations for the account subject totals reply.
 */
#include "entity/report/finance_total_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(FinanceTotalEntity)
KELVO_RECORD_IMPL(FinanceTotalData)
