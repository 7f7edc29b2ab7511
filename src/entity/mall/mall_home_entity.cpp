/*
 * Expands the record macro for the home page envelope and its blocks.
 */
#include "entity/mall/mall_home_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MallHomeEntity)
KELVO_RECORD_IMPL(MallHomeData)
