/*
 * Expands the record implementation macro for AttrData and its reply, AttrEntity.
 */
#include "entity/base/attr_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(AttrData)
KELVO_RECORD_IMPL(AttrEntity)
