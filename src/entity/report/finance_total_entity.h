#pragma once

#include "json/record.h"

// The total of one account subject in a period; also built by hand as the head of
// that subject's ledger.
struct FinanceTotalData {
    Opt<int> shopId;
    Opt<QString> subjectCode;
    Opt<QString> subjectName;
    Opt<double> total;
    KELVO_FIELDS(FinanceTotalData, (shopId, "shop_id"), (subjectCode, "subject_code"), (subjectName, "subject_name"),
                 (total, "total"))
};

// Reply of "report/finance/total".
struct FinanceTotalEntity {
    Opt<QList<FinanceTotalData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(FinanceTotalEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
