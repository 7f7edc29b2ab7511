#pragma once

#include "json/record.h"

// One bill that moved the goods' stock in the period.
struct GoodsJxcInfoData {
    Opt<QString> date;
    Opt<int> id;
    Opt<double> qty;
    Opt<double> total;
    Opt<int> tpId;
    Opt<QString> tpName;
    Opt<int> typeId;
    Opt<QString> summary;
    KELVO_FIELDS(GoodsJxcInfoData, (date, "date"), (id, "id"), (qty, "qty"), (total, "total"), (tpId, "tp_id"),
                 (tpName, "tp_name"), (typeId, "type_id"), (summary, "summary"))
};

// Reply of "report/goods_jxc/history".
struct GoodsJxcInfoEntity {
    Opt<QList<GoodsJxcInfoData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(GoodsJxcInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"),
                 (count, "count"))
};
