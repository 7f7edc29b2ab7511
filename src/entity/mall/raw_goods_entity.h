#pragma once

#include "json/record.h"

// A goods of a list of chosen goods; `price` at the firm's default price level.
struct RawGoodsData {
    Opt<QString> code;
    Opt<int> id;
    Opt<QString> name;
    Opt<QString> photo;
    Opt<double> price;
    KELVO_FIELDS(RawGoodsData, (code, "code"), (id, "id"), (name, "name"), (photo, "photo"), (price, "price"))
};

// The envelope of base/goods/raw_goods_list.
struct RawGoodsEntity {
    Opt<QList<RawGoodsData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(RawGoodsEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
