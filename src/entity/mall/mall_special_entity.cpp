/*
 * Supplies the record code for special-price block settings and their goods.
 */
#include "entity/mall/mall_special_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MallSpecialEntity)
KELVO_RECORD_IMPL(MallSpecialGoodsList)
