#pragma once

#include "json/record.h"

// Stock of one SKU of a goods in the asked warehouse.
struct BillGoodsStockDetailDataDetail {
    KELVO_REQ(int, colorId);
    KELVO_REQ(double, qty);
    KELVO_REQ(int, sizeId);
    KELVO_REQ(int, specId);
    KELVO_FIELDS(BillGoodsStockDetailDataDetail, (colorId, "color_id"), (qty, "qty"), (sizeId, "size_id"),
                 (specId, "spec_id"))
};

// Stock of one goods of a bill in the asked warehouse, in total and per SKU.
struct BillGoodsStockDetailData {
    KELVO_REQ(QList<BillGoodsStockDetailDataDetail>, detail);
    KELVO_REQ(int, goodsId);
    KELVO_REQ(double, qty);
    KELVO_REQ(int, whseId);
    KELVO_FIELDS(BillGoodsStockDetailData, (detail, "detail"), (goodsId, "goods_id"), (qty, "qty"),
                 (whseId, "whse_id"))
};

// The envelope of bill/goods/stock/detail.
struct BillGoodsStockDetailEntity {
    KELVO_REQ(QList<BillGoodsStockDetailData>, data);
    KELVO_REQ(QString, msg);
    KELVO_REQ(int, retCode);
    KELVO_FIELDS(BillGoodsStockDetailEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
