#pragma once

#include "json/record.h"

// One batch of a goods in one warehouse with what its expiry is computed from: it
// expires `exp_days` days after `prod_date`.
struct StockBatchExpData {
    Opt<QString> batchCode;
    Opt<int> expDays;
    Opt<QString> goodsCode;
    Opt<int> goodsId;
    Opt<QString> goodsName;
    Opt<QString> goodsPhoto;
    Opt<double> price;
    Opt<QString> prodDate;
    Opt<double> qty;
    Opt<double> sumQty;
    Opt<double> sumTotal;
    Opt<double> total;
    Opt<int> warnDays;
    Opt<int> whseId;
    Opt<QString> whseName;
    KELVO_FIELDS(StockBatchExpData, (batchCode, "batch_code"), (expDays, "exp_days"), (goodsCode, "goods_code"),
                 (goodsId, "goods_id"), (goodsName, "goods_name"), (goodsPhoto, "goods_photo"), (price, "price"),
                 (prodDate, "prod_date"), (qty, "qty"), (sumQty, "sum_qty"), (sumTotal, "sum_total"),
                 (total, "total"), (warnDays, "warn_days"), (whseId, "whse_id"), (whseName, "whse_name"))
};

// Reply of "report/stock/batch_exp".
struct StockBatchExpEntity {
    Opt<QList<StockBatchExpData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole filtered result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(StockBatchExpEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"), (count, "count"))
};
