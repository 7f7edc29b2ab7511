/*
 * Applies KELVO_RECORD_IMPL to the staff list reply and its user.
 */
#include "entity/base/user_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(UserEntity)
KELVO_RECORD_IMPL(UserData)
