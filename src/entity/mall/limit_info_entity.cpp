/*
 * Expands the record macro for the scheme envelope, scheme and level discounts.
 */
#include "entity/mall/limit_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(LimitInfoEntity)
KELVO_RECORD_IMPL(LimitInfoData)
KELVO_RECORD_IMPL(LimitInfoDataDiscount)
