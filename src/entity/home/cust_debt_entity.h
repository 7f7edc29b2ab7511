/*
 * Pairs each customer's debt row and the list envelope with JSON keys. Check data before walking
 * it, as an unset list differs from an empty one.
 */
#pragma once

#include "json/record.h"

// One customer who owes money.
struct CustDebtData {
    Opt<double> debt;
    Opt<int> id;
    Opt<QString> img;
    Opt<QString> name;
    Opt<QString> tel;
    KELVO_FIELDS(CustDebtData, (debt, "debt"), (id, "id"), (img, "img"), (name, "name"), (tel, "tel"))
};

// The envelope of home/block/customer_debt.
struct CustDebtEntity {
    Opt<QList<CustDebtData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CustDebtEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
