#pragma once

#include "json/record.h"

// One trade (line of business) a firm can belong to.
struct SysTradeData {
    Opt<qint64> id;
    Opt<QString> name;
    KELVO_FIELDS(SysTradeData, (id, "id"), (name, "name"))
};

// Reply of "sys/login/trade".
struct SysTradeEntity {
    Opt<QList<SysTradeData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(SysTradeEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
