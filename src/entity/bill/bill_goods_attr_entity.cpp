/*
 * Applies KELVO_RECORD_IMPL to the goods attribute reply and its row.
 */
#include "entity/bill/bill_goods_attr_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BillGoodsAttrEntity)
KELVO_RECORD_IMPL(BillGoodsAttrData)
