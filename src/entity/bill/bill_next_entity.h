#pragma once

#include "json/record.h"

// A bill named by its id and type.
struct BillNextData {
    KELVO_REQ(int, id);
    KELVO_REQ(int, typeId);
    KELVO_FIELDS(BillNextData, (id, "id"), (typeId, "type_id"))
};

struct BillNextEntity {
    Opt<BillNextData> data;
    KELVO_REQ(QString, msg);
    KELVO_REQ(int, retCode);
    KELVO_FIELDS(BillNextEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
