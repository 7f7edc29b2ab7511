#pragma once

#include "json/record.h"

// One value of an attribute package.
struct AttrPackageDataAttrList {
    Opt<int> id;
    Opt<QString> name;
    KELVO_FIELDS(AttrPackageDataAttrList, (id, "id"), (name, "name"))
};

// One attribute type with all its values.
struct AttrPackageData {
    QList<AttrPackageDataAttrList> attrList;
    Opt<int> typeId;
    Opt<QString> typeName;
    KELVO_FIELDS(AttrPackageData, (attrList, "attr_list"), (typeId, "type_id"), (typeName, "type_name"))
};

// The reply of base/attr/package.
struct AttrPackageEntity {
    Opt<QList<AttrPackageData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(AttrPackageEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
