#pragma once

#include "json/record.h"

// Reply of "report/stock/goods_sn": the serial numbers in stock of one SKU, as
// texts. A null among them empties the list (its reading is written out for that).
struct StockGoodsSnEntity {
    Opt<QList<QString>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(StockGoodsSnEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
