#pragma once

#include "json/record.h"

// One staff member's sales figures in a period; the service sends every figure.
struct PerformanceData {
    KELVO_REQ(double, backTotal);
    Opt<int> id;
    KELVO_REQ(QString, name);
    KELVO_REQ(double, profit);
    KELVO_REQ(double, returnMoney);
    KELVO_REQ(int, saleBillCount);
    KELVO_REQ(double, saleQty);
    KELVO_REQ(double, saleTotal);
    KELVO_FIELDS(PerformanceData, (backTotal, "back_total"), (id, "id"), (name, "name"), (profit, "profit"),
                 (returnMoney, "return_money"), (saleBillCount, "sale_bill_count"), (saleQty, "sale_qty"),
                 (saleTotal, "sale_total"))
};

// Reply of "report/performance/list".
struct PerformanceEntity {
    Opt<QList<PerformanceData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(PerformanceEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
