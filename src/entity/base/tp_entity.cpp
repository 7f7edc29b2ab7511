/*
 * Applies KELVO_RECORD_IMPL to the trading partner reply and its row.
 */
#include "entity/base/tp_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(TpEntity)
KELVO_RECORD_IMPL(TpData)
