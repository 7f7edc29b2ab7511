#pragma once

#include "json/record.h"

// The attribute values of a goods for one attribute type, as one text (for goods labels).
struct BillGoodsAttrData {
    Opt<int> goodsId;
    Opt<QString> names;
    Opt<int> typeId;
    KELVO_FIELDS(BillGoodsAttrData, (goodsId, "goods_id"), (names, "names"), (typeId, "type_id"))
};

// The envelope of bill/goods/attr.
struct BillGoodsAttrEntity {
    Opt<QList<BillGoodsAttrData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(BillGoodsAttrEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
