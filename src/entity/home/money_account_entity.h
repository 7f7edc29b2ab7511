#pragma once

#include "json/record.h"

// One money account's receipts and payments in the asked period.
struct MoneyAccountData {
    Opt<double> payTotal;
    Opt<double> receiptTotal;
    Opt<QString> subjectCode;
    Opt<QString> subjectName;
    KELVO_FIELDS(MoneyAccountData, (payTotal, "pay_total"), (receiptTotal, "receipt_total"),
                 (subjectCode, "subject_code"), (subjectName, "subject_name"))
};

// The envelope of home/block/money_account.
struct MoneyAccountEntity {
    Opt<QList<MoneyAccountData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(MoneyAccountEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
