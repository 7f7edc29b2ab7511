/*
 * Expands the record macro for the coupon list envelope and its rows.
 */
#include "entity/mall/coupon_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CouponListEntity)
KELVO_RECORD_IMPL(CouponListData)
