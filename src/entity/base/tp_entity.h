#pragma once

#include "json/record.h"

// A trading partner as the bills see it: one customer (type 1) or supplier
// (type 0). A customer or supplier record becomes one by writing it with its
// own toJson and reading that map with fromJson.
struct TpData {
    Opt<QString> birthday;
    Opt<QString> comment;
    Opt<QString> createTime;
    Opt<double> debt;     // receivable of a customer, payable of a supplier
    Opt<double> discount; // fraction of the price; 1 or absent: none
    Opt<int> id;
    Opt<QString> img;
    Opt<int> levelId; // price level
    Opt<QString> name;
    Opt<int> ownerId;
    Opt<int> status; // 1 enabled, anything else disabled
    Opt<bool> sys;
    Opt<QString> tel;
    Opt<int> type;
    KELVO_FIELDS(TpData, (birthday, "birthday"), (comment, "comment"), (createTime, "create_time"), (debt, "debt"),
                 (discount, "discount"), (id, "id"), (img, "img"), (levelId, "level_id"), (name, "name"),
                 (ownerId, "owner_id"), (status, "status"), (sys, "sys"), (tel, "tel"), (type, "type"))
};

// Reply of "base/tp/list".
struct TpEntity {
    Opt<QList<TpData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(TpEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
