#pragma once

#include "json/record.h"

// The stock of one SKU (spec, colour and size) of a goods in one warehouse.
struct GoodsStockDetailData {
    Opt<int> colorId;
    Opt<int> firmId;
    Opt<int> goodsId;
    Opt<int> id;
    Opt<double> price;
    Opt<double> qty;
    Opt<int> sizeId;
    Opt<int> specId;
    Opt<double> total;
    Opt<int> whseId;
    KELVO_FIELDS(GoodsStockDetailData, (colorId, "color_id"), (firmId, "firm_id"), (goodsId, "goods_id"), (id, "id"),
                 (price, "price"), (qty, "qty"), (sizeId, "size_id"), (specId, "spec_id"), (total, "total"),
                 (whseId, "whse_id"))
};

// Reply of "report/stock/goods_detail".
struct GoodsStockDetailEntity {
    Opt<QList<GoodsStockDetailData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsStockDetailEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
