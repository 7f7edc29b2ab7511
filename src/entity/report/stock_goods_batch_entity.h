#pragma once

#include "json/record.h"

// One batch in stock of a goods in one warehouse, as offered to a bill line.
// A line knows a batch by its code and production date together.
struct StockGoodsBatchData {
    QString code;
    KELVO_REQ(int, id);
    // What the line being edited takes out of this batch; set by the client.
    KELVO_REQ(double, inputQty);
    Opt<double> price;
    QString prodDate;
    KELVO_REQ(double, qty);
    Opt<int> specId;
    Opt<double> total;
    KELVO_FIELDS(StockGoodsBatchData, (code, "code"), (id, "id"), (inputQty, "input_qty"), (price, "price"),
                 (prodDate, "prod_date"), (qty, "qty"), (specId, "spec_id"), (total, "total"))
};

// Reply of "report/stock/goods_batch".
struct StockGoodsBatchEntity {
    Opt<QList<StockGoodsBatchData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(StockGoodsBatchEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
