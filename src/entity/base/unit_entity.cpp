/*
 * Applies KELVO_RECORD_IMPL to the unit reply, unit and spec records.
 */
#include "entity/base/unit_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(UnitEntity)
KELVO_RECORD_IMPL(UnitData)
KELVO_RECORD_IMPL(UnitDataSpecList)
