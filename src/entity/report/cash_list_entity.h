#pragma once

#include "json/record.h"

// The cash flow of one subject, grouped by shop, subject and date as asked.
struct CashListData {
    Opt<double> balance;
    Opt<QString> billDate;
    Opt<double> payTotal;
    Opt<double> receiptTotal;
    Opt<int> shopId;
    Opt<QString> shopName;
    Opt<QString> subjectCode;
    Opt<QString> subjectName;
    KELVO_FIELDS(CashListData, (balance, "balance"), (billDate, "bill_date"), (payTotal, "pay_total"),
                 (receiptTotal, "receipt_total"), (shopId, "shop_id"), (shopName, "shop_name"),
                 (subjectCode, "subject_code"), (subjectName, "subject_name"))
};

// Reply of "report/cash/list".
struct CashListEntity {
    Opt<QList<CashListData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(CashListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"), (count, "count"))
};
