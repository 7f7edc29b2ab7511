#pragma once

#include "json/record.h"

// The cash totals of a period.
struct CashTotalData {
    Opt<double> payTotal;
    Opt<double> receiptTotal;
    Opt<double> total;
    KELVO_FIELDS(CashTotalData, (payTotal, "pay_total"), (receiptTotal, "receipt_total"), (total, "total"))
};

// Reply of "report/cash/total".
struct CashTotalEntity {
    Opt<CashTotalData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CashTotalEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
