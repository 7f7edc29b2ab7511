#pragma once

#include "json/record.h"

// One auxiliary attribute type of the firm (brand, origin …).
struct AttrTypeData {
    Opt<QString> attrNames;
    Opt<int> classId; // 0 marks a stock attribute
    Opt<int> id;
    Opt<QString> name;
    Opt<bool> valid;
    Opt<int> stdId;
    bool multi = false;
    KELVO_FIELDS(AttrTypeData, (attrNames, "attr_names"), (classId, "class_id"), (id, "id"), (name, "name"),
                 (valid, "valid"), (stdId, "std_id"), (multi, "multi"))
};

// The reply of base/attr/type.
struct AttrTypeEntity {
    Opt<QList<AttrTypeData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(AttrTypeEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
