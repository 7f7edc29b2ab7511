#pragma once

#include "json/record.h"

// One partner row of the statement list: the partner's keys and a summary of its
// trading. Other screens build one with `id`, `name` and `type` only to open a statement.
struct StatementListData {
    Opt<QString> accountTime;
    Opt<int> billCount;
    Opt<double> billTotal;
    Opt<int> billTypeId;
    Opt<QString> comment;
    Opt<QString> createTime;
    Opt<double> debt;
    Opt<double> discount;
    Opt<int> id;
    Opt<int> levelId;
    Opt<QString> name;
    Opt<int> status;
    Opt<bool> sys;
    Opt<QString> tel;
    Opt<int> type;
    KELVO_FIELDS(StatementListData, (accountTime, "account_time"), (billCount, "bill_count"),
                 (billTotal, "bill_total"), (billTypeId, "bill_type_id"), (comment, "comment"),
                 (createTime, "create_time"), (debt, "debt"), (discount, "discount"), (id, "id"),
                 (levelId, "level_id"), (name, "name"), (status, "status"), (sys, "sys"), (tel, "tel"),
                 (type, "type"))
};

// Reply of "report/statement/list".
struct StatementListEntity {
    Opt<QList<StatementListData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(StatementListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"), (count, "count"))
};
