#pragma once

#include "json/record.h"

// One label assigned to a customer.
struct CustomerLabelData {
    Opt<int> id;
    Opt<QString> name;
    KELVO_FIELDS(CustomerLabelData, (id, "id"), (name, "name"))
};

// The reply of base/customer/label.
struct CustomerLabelEntity {
    Opt<QList<CustomerLabelData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CustomerLabelEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
