#pragma once

#include "json/record.h"

// One goods in one warehouse whose stock has passed a limit; the limits are whole
// numbers, the quantity is not.
struct StockWarnListData {
    Opt<QString> code;
    Opt<int> id;
    Opt<int> lowerLimit;
    Opt<QString> name;
    Opt<QString> photo;
    Opt<double> qty;
    Opt<int> upperLimit;
    Opt<int> whseId;
    Opt<QString> whseName;
    Opt<QString> unitName;
    KELVO_FIELDS(StockWarnListData, (code, "code"), (id, "id"), (lowerLimit, "lower_limit"), (name, "name"),
                 (photo, "photo"), (qty, "qty"), (upperLimit, "upper_limit"), (whseId, "whse_id"),
                 (whseName, "whse_name"), (unitName, "unit_name"))
};

// Reply of "report/stock/warn".
struct StockWarnListEntity {
    Opt<QList<StockWarnListData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole filtered result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(StockWarnListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"), (count, "count"))
};
