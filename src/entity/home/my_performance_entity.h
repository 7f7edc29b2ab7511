#pragma once

#include "json/record.h"

// One day of the signed-in user's sales.
struct MyPerformanceDataSaleList {
    Opt<QString> date;
    Opt<double> total;
    KELVO_FIELDS(MyPerformanceDataSaleList, (date, "date"), (total, "total"))
};

// The signed-in user's sales per day and in the month or quarter.
struct MyPerformanceData {
    Opt<QList<Opt<MyPerformanceDataSaleList>>> saleList;
    Opt<double> sumTotal;
    KELVO_FIELDS(MyPerformanceData, (saleList, "sale_list"), (sumTotal, "sum_total"))
};

// The envelope of home/block/my_performance.
struct MyPerformanceEntity {
    Opt<MyPerformanceData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(MyPerformanceEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
