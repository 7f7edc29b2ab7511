#pragma once

#include "json/record.h"

// The tracked price of one spec.
struct PriceTrackDetailDataDetail {
    Opt<double> discount;
    Opt<double> finalPrice;
    Opt<double> price;
    Opt<int> specId;
    Opt<QString> specName;
    KELVO_FIELDS(PriceTrackDetailDataDetail, (discount, "discount"), (finalPrice, "final_price"), (price, "price"),
                 (specId, "spec_id"), (specName, "spec_name"))
};

// The tracked prices of one goods for one partner, per spec.
struct PriceTrackDetailData {
    QList<PriceTrackDetailDataDetail> detail;
    Opt<QString> goodsCode;
    Opt<int> goodsId;
    Opt<QString> goodsName;
    Opt<QString> goodsPhoto;
    Opt<int> tpId;
    Opt<QString> tpImg;
    Opt<QString> tpName;
    Opt<QString> tpTel;
    Opt<int> levelId;
    Opt<QString> levelName;
    Opt<int> tpType;
    Opt<QString> updateTime;
    KELVO_FIELDS(PriceTrackDetailData, (detail, "detail"), (goodsCode, "goods_code"), (goodsId, "goods_id"),
                 (goodsName, "goods_name"), (goodsPhoto, "goods_photo"), (tpId, "tp_id"), (tpImg, "tp_img"),
                 (tpName, "tp_name"), (tpTel, "tp_tel"), (levelId, "level_id"), (levelName, "level_name"),
                 (tpType, "tp_type"), (updateTime, "update_time"))
};

// Reply of "report/price_track/detail".
struct PriceTrackDetailEntity {
    Opt<QList<PriceTrackDetailData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(PriceTrackDetailEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"), (count, "count"))
};
