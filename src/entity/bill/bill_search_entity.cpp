/*
 * Expands KELVO_RECORD_IMPL for the bill search envelope and its hit type.
 */
#include "entity/bill/bill_search_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BillSearchEntity)
KELVO_RECORD_IMPL(BillSearchData)
