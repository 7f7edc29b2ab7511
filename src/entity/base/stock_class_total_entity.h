/*
 * Describes the stock totals of a goods class and their reply envelope.
 */
#pragma once

#include "json/record.h"

// Stock totals of a goods class.
struct StockClassTotalData {
    Opt<double> stockQty;
    Opt<qint64> stockCount;
    Opt<double> stockTotal;
    KELVO_FIELDS(StockClassTotalData, (stockQty, "stock_qty"), (stockCount, "stock_count"),
                 (stockTotal, "stock_total"))
};

struct StockClassTotalEntity {
    // Holds a single record, not a list; both it and its totals can be absent.
    Opt<StockClassTotalData> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(StockClassTotalEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
