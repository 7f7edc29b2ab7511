#pragma once

#include "json/record.h"

// One customer without trade in the asked period.
struct CustomerLostData {
    Opt<QString> createTime;
    Opt<int> id;
    Opt<QString> img;
    Opt<QString> name;
    Opt<QString> tel;
    KELVO_FIELDS(CustomerLostData, (createTime, "create_time"), (id, "id"), (img, "img"), (name, "name"),
                 (tel, "tel"))
};

// The envelope of home/block/customer_lost.
struct CustomerLostEntity {
    Opt<QList<CustomerLostData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CustomerLostEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
