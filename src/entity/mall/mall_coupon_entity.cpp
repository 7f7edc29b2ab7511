/*
 * Expands the record macro for the coupon block settings and their coupons.
 */
#include "entity/mall/mall_coupon_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MallCouponEntity)
KELVO_RECORD_IMPL(MallCouponData)
