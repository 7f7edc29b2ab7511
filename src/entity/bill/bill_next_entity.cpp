/*
 * Applies KELVO_RECORD_IMPL to the reply naming a bill and its record.
 */
#include "entity/bill/bill_next_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BillNextEntity)
KELVO_RECORD_IMPL(BillNextData)
