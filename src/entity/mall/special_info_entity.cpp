/*
 * Supplies the record code for a full special-price scheme and envelope.
 */
#include "entity/mall/special_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SpecialInfoEntity)
KELVO_RECORD_IMPL(SpecialInfoData)
