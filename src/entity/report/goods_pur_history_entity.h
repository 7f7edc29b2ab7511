#pragma once

#include "json/record.h"

// One bill behind a goods' purchase summary.
struct GoodsPurHistoryData {
    Opt<QString> date;
    Opt<int> id;
    Opt<double> qty;
    Opt<double> total;
    Opt<int> tpId;
    Opt<QString> tpName;
    Opt<int> typeId;
    KELVO_FIELDS(GoodsPurHistoryData, (date, "date"), (id, "id"), (qty, "qty"), (total, "total"), (tpId, "tp_id"),
                 (tpName, "tp_name"), (typeId, "type_id"))
};

// Reply of "report/goods_pur/history".
struct GoodsPurHistoryEntity {
    Opt<QList<GoodsPurHistoryData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(GoodsPurHistoryEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"),
                 (count, "count"))
};
