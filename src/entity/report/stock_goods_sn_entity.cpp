#include "entity/report/stock_goods_sn_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(StockGoodsSnEntity)
