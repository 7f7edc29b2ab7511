#pragma once

#include "json/record.h"

// A partner's account totals: its trading bills, its receipts or payments and
// what it owes now.
struct AcntTotalData {
    Opt<int> acntCount;
    Opt<double> acntTotal;
    Opt<int> billCount;
    Opt<double> billTotal;
    Opt<double> debt;
    KELVO_FIELDS(AcntTotalData, (acntCount, "acnt_count"), (acntTotal, "acnt_total"), (billCount, "bill_count"),
                 (billTotal, "bill_total"), (debt, "debt"))
};

// Reply of "report/account/total".
struct AcntTotalEntity {
    Opt<AcntTotalData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(AcntTotalEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
