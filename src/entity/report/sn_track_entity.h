#pragma once

#include "json/record.h"

// One bill that a serial number went through.
struct SnTrackData {
    Opt<QString> code;
    Opt<QString> createTime;
    Opt<QString> goodsName;
    Opt<int> id;
    Opt<QString> snCode;
    Opt<QString> tpName;
    Opt<int> typeId;
    Opt<QString> whseExName;
    Opt<QString> whseName;
    KELVO_FIELDS(SnTrackData, (code, "code"), (createTime, "create_time"), (goodsName, "goods_name"), (id, "id"),
                 (snCode, "sn_code"), (tpName, "tp_name"), (typeId, "type_id"), (whseExName, "whse_ex_name"),
                 (whseName, "whse_name"))
};

// Reply of "bill/goods/sn_track".
struct SnTrackEntity {
    Opt<QList<SnTrackData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(SnTrackEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"), (count, "count"))
};
