/*
 * Expands the record macro for the goods page switches and their envelope.
 */
#include "entity/mall/mall_goods_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MallGoodsEntity)
KELVO_RECORD_IMPL(MallGoodsData)
