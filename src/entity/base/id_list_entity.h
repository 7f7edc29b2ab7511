#pragma once

#include "json/record.h"

// The reply that carries a list of ids.
struct IdListEntity {
    Opt<QList<int>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(IdListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
