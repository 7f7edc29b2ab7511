#pragma once

#include "json/record.h"

// One colour or size value.
struct SkuGroupDataSkuList {
    Opt<int> id;
    Opt<int> stdId; // the standard value the firm's value was taken from
    Opt<QString> name;
    bool select = false; // marked in the value pickers
    KELVO_FIELDS(SkuGroupDataSkuList, (id, "id"), (stdId, "std_id"), (name, "name"), (select, "select"))
};

// One group of colours or of sizes; which of the two is the type of the request
// that fetched it.
struct SkuGroupData {
    Opt<int> groupId;
    Opt<QString> groupName;
    QList<SkuGroupDataSkuList> skuList;
    Opt<QString> skuStr;
    KELVO_FIELDS(SkuGroupData, (groupId, "group_id"), (groupName, "group_name"), (skuList, "sku_list"),
                 (skuStr, "sku_str"))
};

// Reply of "base/sku/list" and "base/std/sku_group".
struct SkuGroupEntity {
    Opt<QList<SkuGroupData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(SkuGroupEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
