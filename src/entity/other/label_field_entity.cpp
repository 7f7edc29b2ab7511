/*
 * Supplies the record implementations for the label field reply and entries.
 */
#include "entity/other/label_field_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(LabelFieldEntity)
KELVO_RECORD_IMPL(LabelFieldData)
