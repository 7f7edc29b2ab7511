/*
 * Supplies the record implementations for the partner account totals reply.
 */
#include "entity/report/acnt_total_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(AcntTotalEntity)
KELVO_RECORD_IMPL(AcntTotalData)
