#pragma once

#include "json/record.h"

// The keys of a customer label, shared with the labels inside a customer.
#define KELVO_CUSTOMER_LABEL_KEYS                                                                       \
    (firmId, "firm_id"), (id, "id"), (name, "name"), (sortId, "sort_id"), (spell, "spell"), (sys, "sys"), \
        (typeName, "type_name")

// One customer label of a group.
struct LabelGroupDataLabelList {
    Opt<int> firmId;
    Opt<int> id;
    Opt<QString> name;
    Opt<int> sortId;
    Opt<QString> spell;
    Opt<bool> sys;
    Opt<QString> typeName;
    KELVO_FIELDS(LabelGroupDataLabelList, KELVO_CUSTOMER_LABEL_KEYS)
};

// One group of customer labels with its labels.
struct LabelGroupData {
    Opt<QList<LabelGroupDataLabelList>> labelList;
    Opt<QString> typeName;
    KELVO_FIELDS(LabelGroupData, (labelList, "label_list"), (typeName, "type_name"))
};

// The reply of base/customer/label_group.
struct LabelGroupEntity {
    Opt<QList<LabelGroupData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(LabelGroupEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
