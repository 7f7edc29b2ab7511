/*
 * Pairs the ranked goods rows and their envelope with JSON keys. The rows hold no rank number, so
 * position in the list is the only order they carry.
 */
#pragma once

#include "json/record.h"

// One goods of the sales ranking.
struct GoodsRankData {
    Opt<QString> code;
    Opt<int> id;
    Opt<QString> name;
    Opt<QString> photo;
    // Fractional quantities are possible, hence double.
    Opt<double> qty;
    Opt<double> total;
    KELVO_FIELDS(GoodsRankData, (code, "code"), (id, "id"), (name, "name"), (photo, "photo"), (qty, "qty"),
                 (total, "total"))
};

// The envelope of home/block/goods_rank.
struct GoodsRankEntity {
    Opt<QList<GoodsRankData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsRankEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
