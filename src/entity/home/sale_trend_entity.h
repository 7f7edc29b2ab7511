#pragma once

#include "json/record.h"

// Sales and money collected in one day or month.
struct SaleTrendData {
    Opt<double> cashMoney;
    Opt<QString> date;
    Opt<int> id;
    Opt<double> saleTotal;
    KELVO_FIELDS(SaleTrendData, (cashMoney, "cash_money"), (date, "date"), (id, "id"), (saleTotal, "sale_total"))
};

// The envelope of home/block/sale_trend.
struct SaleTrendEntity {
    Opt<QList<SaleTrendData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // On the first page: the figures of every page together, and their periods.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(SaleTrendEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"), (count, "count"))
};
