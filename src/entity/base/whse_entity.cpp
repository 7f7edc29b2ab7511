/*
 * Applies KELVO_RECORD_IMPL to the warehouse list reply and its row.
 */
#include "entity/base/whse_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(WhseEntity)
KELVO_RECORD_IMPL(WhseData)
