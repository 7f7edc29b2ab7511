/*
 * Supplies the record code for the points programme and its envelope.
 */
#include "entity/mall/points_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(PointsInfoEntity)
KELVO_RECORD_IMPL(PointsInfoData)
