#pragma once

#include "json/record.h"

// The number of customers of one price level.
struct CustomerLevelCountData {
    Opt<int> count;
    Opt<int> levelId;
    Opt<QString> levelName;
    KELVO_FIELDS(CustomerLevelCountData, (count, "count"), (levelId, "level_id"), (levelName, "level_name"))
};

// The reply of base/customer/level_count.
struct CustomerLevelCountEntity {
    Opt<QList<CustomerLevelCountData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CustomerLevelCountEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
