#pragma once

#include "json/record.h"

// One row of the supplier list, also the reply of a supplier save. The service
// writes its last three keys after "type".
struct SupplierData {
    Opt<QString> comment;
    Opt<double> debt; // accumulated payable
    Opt<int> id;
    Opt<QString> name;
    Opt<bool> select;
    Opt<QString> sortData;
    Opt<int> status;
    Opt<bool> sys;
    Opt<QString> tel;
    Opt<int> type;
    Opt<QString> createTime;
    Opt<double> iniDebt; // opening payable
    Opt<int> levelId;
    KELVO_FIELDS(SupplierData, (comment, "comment"), (debt, "debt"), (id, "id"), (name, "name"), (select, "select"),
                 (sortData, "sort_data"), (status, "status"), (sys, "sys"), (tel, "tel"), (type, "type"),
                 (createTime, "create_time"), (iniDebt, "ini_debt"), (levelId, "level_id"))
};

// Reply of "base/supplier/list".
struct SupplierEntity {
    Opt<QList<SupplierData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(SupplierEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
