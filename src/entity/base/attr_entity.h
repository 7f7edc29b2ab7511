#pragma once

#include "json/record.h"

// One attribute value. Its map is also what goods saves send as chosen values;
// `select` is the pick sheet's own flag.
struct AttrData {
    KELVO_REQ(int, id);
    Opt<QString> name;
    Opt<int> sortId;
    Opt<bool> sys;
    Opt<int> typeId;
    Opt<bool> std;
    bool select = false;
    KELVO_FIELDS(AttrData, (id, "id"), (name, "name"), (sortId, "sort_id"), (sys, "sys"), (typeId, "type_id"),
                 (std, "std"), (select, "select"))
};

// The reply of base/attr/list and base/std/attr.
struct AttrEntity {
    Opt<QList<AttrData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(AttrEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
