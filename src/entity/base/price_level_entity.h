#pragma once

#include "json/record.h"

// One price level. `type` is one letter: "P" purchase (cost), "S" wholesale,
// "R" retail.
struct PriceLevelData {
    KELVO_REQ(int, firmId);
    KELVO_REQ(int, id);
    KELVO_REQ(QString, name);
    KELVO_REQ(bool, sys);
    KELVO_REQ(QString, type);
    KELVO_FIELDS(PriceLevelData, (firmId, "firm_id"), (id, "id"), (name, "name"), (sys, "sys"), (type, "type"))
};

// The reply of base/price/level.
struct PriceLevelEntity {
    Opt<QList<PriceLevelData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(PriceLevelEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
