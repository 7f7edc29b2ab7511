/*
 * Models stock totals per goods, without a breakdown by SKU.
 */
#pragma once

#include "json/record.h"

// Stock total of one goods.
struct BillGoodsStockData {
    Opt<int> goodsId;
    Opt<double> qty;
    KELVO_FIELDS(BillGoodsStockData, (goodsId, "goods_id"), (qty, "qty"))
};

// Both `data` and each `qty` may be absent, which differs from zero stock.
struct BillGoodsStockEntity {
    Opt<QList<BillGoodsStockData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(BillGoodsStockEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
