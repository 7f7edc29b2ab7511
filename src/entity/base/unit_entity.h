#pragma once

#include "json/record.h"

// One spec of a unit: a counting unit in which goods are bought, sold and priced.
struct UnitDataSpecList {
    KELVO_REQ(int, id);
    QString name;
    Opt<int> sortId;
    Opt<double> unitRate; // base units in one of this spec; 0 or absent: no fixed rate
    KELVO_FIELDS(UnitDataSpecList, (id, "id"), (name, "name"), (sortId, "sort_id"), (unitRate, "unit_rate"))
};

// One unit of measure; its first spec is the base spec. unit_type: 0 basic,
// 1 main and auxiliary, 2 several specs, 3 several packages.
struct UnitData {
    KELVO_REQ(int, defaultSpecId);
    Opt<int> id;
    Opt<QString> name;
    QList<UnitDataSpecList> specList;
    Opt<QString> specNames;
    Opt<bool> sys;
    Opt<int> unitType;
    KELVO_FIELDS(UnitData, (defaultSpecId, "default_spec_id"), (id, "id"), (name, "name"), (specList, "spec_list"),
                 (specNames, "spec_names"), (sys, "sys"), (unitType, "unit_type"))
};

// Reply of "base/unit/list".
struct UnitEntity {
    Opt<QList<UnitData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(UnitEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
