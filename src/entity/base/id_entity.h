#pragma once

#include "json/record.h"

struct IdData {
    Opt<int> id;
    KELVO_FIELDS(IdData, (id, "id"))
};

// The reply of a create, update or lookup call that names one id.
struct IdEntity {
    Opt<IdData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(IdEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
