/*
 * Implements the goods sales report's reply, its page and its goods row.
 */
#include "entity/report/goods_sale_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsSaleListEntity)
KELVO_RECORD_IMPL(GoodsSaleListDataL)
KELVO_RECORD_IMPL(GoodsSaleListData)
