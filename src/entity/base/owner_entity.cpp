/*
 * Keeps the KELVO_RECORD_IMPL lines for staff members and their envelope.
 */
#include "entity/base/owner_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(OwnerData)
KELVO_RECORD_IMPL(OwnerEntity)
