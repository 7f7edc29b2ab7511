#pragma once

#include "json/record.h"

// The names of one goods' values of one attribute type.
struct GoodsAttrData {
    Opt<int> attrId;
    Opt<QString> names;
    Opt<int> typeId;
    Opt<QString> typeName;
    KELVO_FIELDS(GoodsAttrData, (attrId, "attr_id"), (names, "names"), (typeId, "type_id"), (typeName, "type_name"))
};

struct GoodsAttrEntity {
    Opt<QList<GoodsAttrData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsAttrEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
