#pragma once

#include "json/record.h"

// Reply of "report/stock/goods_sn".
struct StockGoodsSnEntity {
    Opt<QList<QString>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(StockGoodsSnEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
