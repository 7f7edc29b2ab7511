/*
 * Supplies the record implementations for the account code lookup's reply.
 */
#include "entity/other/search_code_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SearchCodeEntity)
KELVO_RECORD_IMPL(SearchCodeData)
