#pragma once

#include "json/record.h"

// A goods whose stock is out of its limits; the lower and the upper list share
// these members and their keys.
struct GoodsStockWarnItem {
    Opt<QString> code;
    Opt<int> id;
    Opt<int> lowerLimit;
    Opt<QString> name;
    Opt<QString> photo;
    Opt<double> qty;
    Opt<int> upperLimit;
    Opt<int> whseId;
    Opt<QString> whseName;
    bool operator==(const GoodsStockWarnItem &) const = default;
};

#define KELVO_GOODS_STOCK_WARN_FIELDS_(Type)                                                                      \
    KELVO_FIELDS(Type, (code, "code"), (id, "id"), (lowerLimit, "lower_limit"), (name, "name"), (photo, "photo"), \
                 (qty, "qty"), (upperLimit, "upper_limit"), (whseId, "whse_id"), (whseName, "whse_name"))

// A goods under its lower stock limit ("缺货").
struct GoodsStockWarnDataLowerList : GoodsStockWarnItem {
    KELVO_GOODS_STOCK_WARN_FIELDS_(GoodsStockWarnDataLowerList)
};

// A goods over its upper stock limit ("积压").
struct GoodsStockWarnDataUpperList : GoodsStockWarnItem {
    KELVO_GOODS_STOCK_WARN_FIELDS_(GoodsStockWarnDataUpperList)
};

#undef KELVO_GOODS_STOCK_WARN_FIELDS_

// The firm's stock warnings.
struct GoodsStockWarnData {
    Opt<QList<Opt<GoodsStockWarnDataLowerList>>> lowerList;
    Opt<QList<Opt<GoodsStockWarnDataUpperList>>> upperList;
    KELVO_FIELDS(GoodsStockWarnData, (lowerList, "lower_list"), (upperList, "upper_list"))
};

// The envelope of home/block/goods_stock_warn.
struct GoodsStockWarnEntity {
    Opt<GoodsStockWarnData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsStockWarnEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
