#pragma once

#include "json/record.h"

// The stock of one goods class in one warehouse.
struct StockRatioData {
    Opt<int> classId;
    Opt<QString> className;
    Opt<double> stockQty;
    Opt<double> stockTotal;
    Opt<int> whseId;
    Opt<QString> whseName;
    KELVO_FIELDS(StockRatioData, (classId, "classId"), (className, "class_name"), (stockQty, "stock_qty"),
                 (stockTotal, "stock_total"), (whseId, "whse_id"), (whseName, "whse_name"))
};

// The envelope of home/block/stock_ratio.
struct StockRatioEntity {
    Opt<QList<StockRatioData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(StockRatioEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
