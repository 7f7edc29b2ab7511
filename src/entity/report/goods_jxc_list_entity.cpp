/*
 * Supplies the record implementations for the purchase, sale and stock summary.
 */
#include "entity/report/goods_jxc_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsJxcListEntity)
KELVO_RECORD_IMPL(GoodsJxcListData)
