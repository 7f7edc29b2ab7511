#pragma once

#include "json/record.h"

// One booking on an account subject: a line of its ledger.
struct FinanceDetailData {
    Opt<int> billId;
    Opt<int> billTypeId;
    Opt<QString> comment;
    Opt<QString> createTime;
    Opt<int> firmId;
    Opt<int> id;
    Opt<int> shopId;
    Opt<QString> subjectCode;
    Opt<QString> subjectName;
    Opt<QString> shopName;
    Opt<double> total;
    Opt<int> tpId;
    Opt<QString> billDate;
    KELVO_FIELDS(FinanceDetailData, (billId, "bill_id"), (billTypeId, "bill_type_id"), (comment, "comment"),
                 (createTime, "create_time"), (firmId, "firm_id"), (id, "id"), (shopId, "shop_id"),
                 (subjectCode, "subject_code"), (subjectName, "subject_name"), (shopName, "shop_name"),
                 (total, "total"), (tpId, "tp_id"), (billDate, "bill_date"))
};

// Reply of "report/finance/detail".
struct FinanceDetailEntity {
    Opt<QList<FinanceDetailData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(FinanceDetailEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"), (count, "count"))
};
