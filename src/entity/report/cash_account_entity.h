/*
 * Maps the cash account report between JSON and records, with the account rows held in the reply's
 * optional list.
 */
#pragma once

#include "json/record.h"

// The income and expense of one cash account in a period.
struct CashAccountData {
    Opt<QString> billDate;
    // Expense and income are separate optionals, so either can be missing; check both before
    // computing a net figure.
    Opt<double> payTotal;
    Opt<double> receiptTotal;
    Opt<int> shopId;
    Opt<QString> subjectCode;
    Opt<QString> subjectName;
    Opt<QString> shopName;
    KELVO_FIELDS(CashAccountData, (billDate, "bill_date"), (payTotal, "pay_total"), (receiptTotal, "receipt_total"),
                 (shopId, "shop_id"), (subjectCode, "subject_code"), (subjectName, "subject_name"),
                 (shopName, "shop_name"))
};

// Reply of "report/cash/account".
struct CashAccountEntity {
    Opt<QList<CashAccountData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CashAccountEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
