/*
 * Supplies the record code for the recharge programme, tiers and price levels.
 */
#include "entity/mall/recharge_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(RechargeInfoEntity)
KELVO_RECORD_IMPL(RechargeInfoData)
KELVO_RECORD_IMPL(RechargeInfoDataRecharge)
KELVO_RECORD_IMPL(RechargeInfoDataTpList)
