#pragma once

#include "json/record.h"

// One colour value of a goods.
struct GoodsSkuDataColor {
    Opt<int> id;
    Opt<QString> name;
    KELVO_FIELDS(GoodsSkuDataColor, (id, "id"), (name, "name"))
};

// One size value of a goods.
struct GoodsSkuDataSize {
    Opt<int> id;
    Opt<QString> name;
    KELVO_FIELDS(GoodsSkuDataSize, (id, "id"), (name, "name"))
};

// One spec of the goods' unit.
struct GoodsSkuDataSpec {
    Opt<int> id;
    Opt<QString> name;
    Opt<double> unitRate;
    KELVO_FIELDS(GoodsSkuDataSpec, (id, "id"), (name, "name"), (unitRate, "unit_rate"))
};

// One attribute value of a goods.
struct GoodsSkuDataAttrAttrList {
    Opt<int> id;
    Opt<QString> name;
    KELVO_FIELDS(GoodsSkuDataAttrAttrList, (id, "id"), (name, "name"))
};

// One attribute type with the goods' values of it.
struct GoodsSkuDataAttr {
    Opt<QList<GoodsSkuDataAttrAttrList>> attrList;
    Opt<int> typeId;
    Opt<QString> typeName;
    KELVO_FIELDS(GoodsSkuDataAttr, (attrList, "attr_list"), (typeId, "type_id"), (typeName, "type_name"))
};

// The SKU dimensions of one goods.
struct GoodsSkuData {
    Opt<QList<GoodsSkuDataColor>> color;
    Opt<QList<GoodsSkuDataSize>> size;
    Opt<QList<GoodsSkuDataSpec>> spec;
    Opt<QList<GoodsSkuDataAttr>> attr;
    KELVO_FIELDS(GoodsSkuData, (color, "color"), (size, "size"), (spec, "spec"), (attr, "attr"))
};

// Its envelope holds one record, not a list.
struct GoodsSkuEntity {
    Opt<GoodsSkuData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsSkuEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
