#pragma once

#include "json/record.h"

// The stock of one goods over the warehouses asked for.
struct StockListData {
    Opt<QString> code;
    Opt<double> defPrice;
    Opt<int> id;
    Opt<QString> name;
    Opt<QString> photo;
    Opt<QString> barcode;
    Opt<double> stockQty;
    Opt<double> stockPrice;
    Opt<double> stockTotal;
    Opt<QString> unitName;
    Opt<QString> updateTime;
    KELVO_FIELDS(StockListData, (code, "code"), (defPrice, "def_price"), (id, "id"), (name, "name"), (photo, "photo"),
                 (barcode, "barcode"), (stockQty, "stock_qty"), (stockPrice, "stock_price"),
                 (stockTotal, "stock_total"), (unitName, "unit_name"), (updateTime, "update_time"))
};

// Reply of "report/stock/list".
struct StockListEntity {
    Opt<QList<StockListData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole filtered result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(StockListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"), (count, "count"))
};
