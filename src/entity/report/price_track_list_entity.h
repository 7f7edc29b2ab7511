#pragma once

#include "json/record.h"

// The latest purchase and sale price of one goods.
struct PriceTrackListData {
    Opt<QString> goodsCode;
    Opt<int> goodsId;
    Opt<QString> goodsName;
    Opt<QString> goodsPhoto;
    Opt<double> purPrice;
    Opt<double> salePrice;
    KELVO_FIELDS(PriceTrackListData, (goodsCode, "goods_code"), (goodsId, "goods_id"), (goodsName, "goods_name"),
                 (goodsPhoto, "goods_photo"), (purPrice, "pur_price"), (salePrice, "sale_price"))
};

// Reply of "report/price_track/list".
struct PriceTrackListEntity {
    Opt<QList<PriceTrackListData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(PriceTrackListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"), (count, "count"))
};
