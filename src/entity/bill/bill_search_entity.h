#pragma once

#include "json/record.h"

// One hit of a bill search: the bill and the text in which the search matched.
struct BillSearchData {
    Opt<QString> code;
    Opt<int> id;
    Opt<QString> searchStr;
    Opt<int> typeId;
    KELVO_FIELDS(BillSearchData, (code, "code"), (id, "id"), (searchStr, "search_str"), (typeId, "type_id"))
};

struct BillSearchEntity {
    Opt<QList<BillSearchData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(BillSearchEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
