#pragma once

#include "json/record.h"

// One shop of the firm.
struct ShopListData {
    Opt<int> firmId;
    Opt<int> id;
    Opt<QString> name;
    Opt<bool> sys;
    KELVO_FIELDS(ShopListData, (firmId, "firm_id"), (id, "id"), (name, "name"), (sys, "sys"))
};

// The reply of base/shop/list.
struct ShopListEntity {
    Opt<QList<ShopListData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(ShopListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
