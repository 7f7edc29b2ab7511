#pragma once

#include "json/record.h"

// One bill behind a goods' sales summary; only the remark may be missing.
struct GoodsSaleHistoryData {
    KELVO_REQ(QString, date);
    KELVO_REQ(int, id);
    KELVO_REQ(double, profit);
    KELVO_REQ(double, qty);
    KELVO_REQ(double, total);
    KELVO_REQ(int, tpId);
    KELVO_REQ(QString, tpName);
    KELVO_REQ(int, typeId);
    Opt<QString> summary;
    KELVO_FIELDS(GoodsSaleHistoryData, (date, "date"), (id, "id"), (profit, "profit"), (qty, "qty"), (total, "total"),
                 (tpId, "tp_id"), (tpName, "tp_name"), (typeId, "type_id"), (summary, "summary"))
};

// Reply of "report/goods_sale/history".
struct GoodsSaleHistoryEntity {
    KELVO_REQ(QList<GoodsSaleHistoryData>, data);
    KELVO_REQ(QString, msg);
    KELVO_REQ(int, retCode);
    // The whole result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(GoodsSaleHistoryEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"),
                 (count, "count"))
};
