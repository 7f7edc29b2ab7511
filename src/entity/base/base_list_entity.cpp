/*
 * Expands the record implementation macro for the generic entry and its reply.
 */
#include "entity/base/base_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BaseListData)
KELVO_RECORD_IMPL(BaseListEntity)
