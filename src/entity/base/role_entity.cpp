/*
 * Keeps the KELVO_RECORD_IMPL lines for module presets and their envelope.
 */
#include "entity/base/role_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(RoleData)
KELVO_RECORD_IMPL(RoleEntity)
