/*
 * Pairs an id with a name, and wraps a list of such pairs in a reply with message and code.
 */
#pragma once

#include "json/record.h"

// A generic id and name entry.
struct BaseListData {
    Opt<int> id;
    Opt<QString> name;
    KELVO_FIELDS(BaseListData, (id, "id"), (name, "name"))
};

struct BaseListEntity {
    Opt<QList<BaseListData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(BaseListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
