/*
 * Expands the record macro for the discount block settings and their goods.
 */
#include "entity/mall/mall_limit_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MallLimitEntity)
KELVO_RECORD_IMPL(MallLimitGoodsList)
