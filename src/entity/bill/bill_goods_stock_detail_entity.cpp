/*
 * Applies KELVO_RECORD_IMPL to the stock reply, goods and SKU records.
 */
#include "entity/bill/bill_goods_stock_detail_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BillGoodsStockDetailEntity)
KELVO_RECORD_IMPL(BillGoodsStockDetailData)
KELVO_RECORD_IMPL(BillGoodsStockDetailDataDetail)
