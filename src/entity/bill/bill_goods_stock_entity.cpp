/*
 * Applies KELVO_RECORD_IMPL to the stock total reply and its row.
 */
#include "entity/bill/bill_goods_stock_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BillGoodsStockEntity)
KELVO_RECORD_IMPL(BillGoodsStockData)
