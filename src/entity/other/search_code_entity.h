#pragma once

#include "json/record.h"

// What the service knows of an account code typed at login; no id means no
// account has the code.
struct SearchCodeData {
    Opt<qint64> firmId;
    Opt<qint64> id;
    KELVO_REQ(bool, setPassword);
    KELVO_REQ(bool, sys);
    KELVO_FIELDS(SearchCodeData, (firmId, "firm_id"), (id, "id"), (setPassword, "set_password"), (sys, "sys"))
};

// Reply of "sys/login/search_code".
struct SearchCodeEntity {
    Opt<SearchCodeData> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(SearchCodeEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
