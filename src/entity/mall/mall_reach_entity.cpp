/*
 * Expands the record macro for the reduction block, its tiers and goods.
 */
#include "entity/mall/mall_reach_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MallReachEntity)
KELVO_RECORD_IMPL(MallReachReach)
KELVO_RECORD_IMPL(MallReachGoodsList)
