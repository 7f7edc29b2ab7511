#pragma once

#include "json/record.h"

// One month or quarter of the customer trend; a figure the point lacks shows 0.
struct CustomerTrendData {
    double lazyCount = 0;
    double allCount = 0;
    QString date;
    double newCount = 0;
    double newTradeCount = 0;
    double tradeCount = 0;
    KELVO_FIELDS(CustomerTrendData, (lazyCount, "Lazy_count"), (allCount, "all_count"), (date, "date"),
                 (newCount, "new_count"), (newTradeCount, "new_trade_count"), (tradeCount, "trade_count"))
};

// Reply of "home/block/cust_trend".
struct CustomerTrendEntity {
    Opt<QList<CustomerTrendData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CustomerTrendEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
