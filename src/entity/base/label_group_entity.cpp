/*
 * Keeps the KELVO_RECORD_IMPL lines for label groups, their labels and envelope.
 */
#include "entity/base/label_group_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(LabelGroupDataLabelList)
KELVO_RECORD_IMPL(LabelGroupData)
KELVO_RECORD_IMPL(LabelGroupEntity)
