/*
 * Maps the customer list behind a trend figure between JSON and records.
 */
#pragma once

#include "json/record.h"

// One customer behind a trend figure or a coming birthday.
struct CustomerTrendDetailData {
    Opt<QString> createTime;
    // Optional, so a customer without a total stays distinct from one whose total is 0; keep that
    // difference when displaying it.
    Opt<double> finalTotal;
    Opt<int> id;
    Opt<QString> img;
    Opt<QString> name;
    Opt<QString> recentDate;
    Opt<QString> tel;
    KELVO_FIELDS(CustomerTrendDetailData, (createTime, "create_time"), (finalTotal, "final_total"), (id, "id"),
                 (img, "img"), (name, "name"), (recentDate, "recent_date"), (tel, "tel"))
};

// Reply of "report/customer/list".
struct CustomerTrendDetailEntity {
    Opt<QList<CustomerTrendDetailData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CustomerTrendDetailEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
