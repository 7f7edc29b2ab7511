#pragma once

#include "json/record.h"

// One bill of one period of the sales and collection trend.
struct SaleTrendDetailData {
    Opt<double> cartTotal;
    Opt<double> cashMoney;
    Opt<QString> code;
    Opt<QString> date;
    Opt<int> id;
    Opt<double> qty;
    Opt<int> typeId;
    Opt<QString> summary;
    KELVO_FIELDS(SaleTrendDetailData, (cartTotal, "cart_total"), (cashMoney, "cash_money"), (code, "code"),
                 (date, "date"), (id, "id"), (qty, "qty"), (typeId, "type_id"), (summary, "summary"))
};

// Reply of "report/sale_trend/detail".
struct SaleTrendDetailEntity {
    Opt<QList<SaleTrendDetailData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(SaleTrendDetailEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
