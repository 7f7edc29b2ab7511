/*
 * Keeps the KELVO_RECORD_IMPL lines for goods attributes and their envelope.
 */
#include "entity/base/goods_attr_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsAttrData)
KELVO_RECORD_IMPL(GoodsAttrEntity)
