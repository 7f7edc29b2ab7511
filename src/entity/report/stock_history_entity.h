/*
 * Maps the stock history reply to C++ values: the reply record holds a list of movement records,
 * and KELVO_FIELDS in each struct pairs its members with their JSON keys.
 */
#pragma once

#include "json/record.h"

// One stock movement of a goods, made by one bill.
struct StockHistoryData {
    Opt<int> billId;
    Opt<int> billTypeId;
    Opt<QString> billTypeName;
    Opt<QString> comment;
    Opt<QString> summary;
    Opt<int> firmId;
    Opt<int> goodsId;
    Opt<int> id;
    Opt<int> ownerId;
    Opt<double> price;
    Opt<double> profit;
    Opt<double> qty;
    Opt<QString> time;
    Opt<double> total;
    Opt<int> tpId;
    Opt<int> whseId;
    Opt<QString> billDate;
    Opt<QString> billCode;
    Opt<int> typeId;
    // The row keys are snake case, so each differs from its member name wherever that has a
    // capital: renaming a member leaves the wire key alone, while changing a quoted key changes
    // the protocol.
    KELVO_FIELDS(StockHistoryData, (billId, "bill_id"), (billTypeId, "bill_type_id"),
                 (billTypeName, "bill_type_name"), (comment, "comment"), (summary, "summary"), (firmId, "firm_id"),
                 (goodsId, "goods_id"), (id, "id"), (ownerId, "owner_id"), (price, "price"), (profit, "profit"),
                 (qty, "qty"), (time, "time"), (total, "total"), (tpId, "tp_id"), (whseId, "whse_id"),
                 (billDate, "bill_date"), (billCode, "bill_code"), (typeId, "type_id"))
};

// Reply of "report/stock/history".
struct StockHistoryEntity {
    Opt<QList<StockHistoryData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    // retCode keeps its camel case here, unlike the row keys.
    KELVO_FIELDS(StockHistoryEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"),
                 (count, "count"))
};
