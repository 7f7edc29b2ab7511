/*
 * Supplies the record code for the shop introduction and its envelope.
 */
#include "entity/mall/mall_shop_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MallShopEntity)
KELVO_RECORD_IMPL(MallShopData)
