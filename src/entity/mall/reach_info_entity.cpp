/*
 * Supplies the record code for a full-reduction scheme and its tiers.
 */
#include "entity/mall/reach_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(ReachInfoEntity)
KELVO_RECORD_IMPL(ReachInfoData)
KELVO_RECORD_IMPL(ReachInfoDataReach)
