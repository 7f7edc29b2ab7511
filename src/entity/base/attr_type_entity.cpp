/*
 * Expands the record implementation macro for attribute types and their reply.
 */
#include "entity/base/attr_type_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(AttrTypeData)
KELVO_RECORD_IMPL(AttrTypeEntity)
