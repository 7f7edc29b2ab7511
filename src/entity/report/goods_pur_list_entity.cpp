/*
 * Implements the goods purchase report's reply, its page and its goods row.
 */
#include "entity/report/goods_pur_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsPurListEntity)
KELVO_RECORD_IMPL(GoodsPurListDataLs)
KELVO_RECORD_IMPL(GoodsPurListData)
