/*
 * Supplies the record code for special-price list rows and their envelope.
 */
#include "entity/mall/special_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SpecialListEntity)
KELVO_RECORD_IMPL(SpecialListData)
