#pragma once

#include "json/record.h"

// A named preset of modules for the staff editor.
struct RoleData {
    Opt<int> id;
    Opt<QString> moduleList;
    Opt<QString> name;
    KELVO_FIELDS(RoleData, (id, "id"), (moduleList, "module_list"), (name, "name"))
};

// The reply of sys/module/role.
struct RoleEntity {
    Opt<QList<RoleData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(RoleEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
