#pragma once

#include "json/record.h"

// One warehouse. Bills and filters also hold partial ones (only id, or id and
// name).
struct WhseData {
    Opt<QString> address;
    Opt<QString> createTime;
    Opt<int> firmId;
    Opt<int> id;
    Opt<QString> name;
    Opt<int> status; // 1 enabled, anything else disabled
    Opt<bool> sys;
    Opt<QString> tel;
    KELVO_FIELDS(WhseData, (address, "address"), (createTime, "create_time"), (firmId, "firm_id"), (id, "id"),
                 (name, "name"), (status, "status"), (sys, "sys"), (tel, "tel"))
};

// Reply of "base/warehouse/list".
struct WhseEntity {
    Opt<QList<WhseData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(WhseEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
