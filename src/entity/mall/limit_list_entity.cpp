/*
 * Expands the record macro for the scheme list envelope and its rows.
 */
#include "entity/mall/limit_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(LimitListEntity)
KELVO_RECORD_IMPL(LimitListData)
