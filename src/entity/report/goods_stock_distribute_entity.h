/*
 * Carries how the stock of one goods is spread over warehouses, as a reply holding one row per
 * warehouse.
 */
#pragma once

#include "json/record.h"

// The stock of one goods in one warehouse.
struct GoodsStockDistributeData {
    Opt<double> price;
    Opt<double> qty;
    Opt<double> total;
    Opt<int> whseId;
    Opt<QString> whseName;
    // Each pair ties a member to its JSON key, so whseId travels as "whse_id" whatever the member
    // is called.
    KELVO_FIELDS(GoodsStockDistributeData, (price, "price"), (qty, "qty"), (total, "total"), (whseId, "whse_id"),
                 (whseName, "whse_name"))
};

// Reply of "report/stock/goods_distribute".
struct GoodsStockDistributeEntity {
    Opt<QList<GoodsStockDistributeData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsStockDistributeEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
