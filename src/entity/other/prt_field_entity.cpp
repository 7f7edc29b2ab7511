/*
 * Supplies the record implementations for the print field catalogue's three levels.
 */
#include "entity/other/prt_field_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(PrtFieldEntity)
KELVO_RECORD_IMPL(PrtFieldData)
KELVO_RECORD_IMPL(PrtFieldDataFieldList)
