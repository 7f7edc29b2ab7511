/*
 * Supplies the record implementations for the subject ledger's reply and bookings.
 */
#include "entity/report/finance_detail_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(FinanceDetailEntity)
KELVO_RECORD_IMPL(FinanceDetailData)
