#pragma once

#include "json/record.h"

// One module of the application with the signed-in user's right to open it.
struct ModuleData {
    Opt<Json> arguments;     // route arguments of its phone pages
    Opt<Json> formArguments; // route arguments of its desktop forms
    QString formNames;
    QString icon;
    Opt<int> id;
    Opt<QString> name;
    KELVO_REQ(bool, namedRoutes);
    QString newIcon;
    QString pageNames;
    // A module listed without the right cannot be opened.
    bool power = false;
    Opt<int> sortId;
    Opt<QString> typeName;
    KELVO_FIELDS(ModuleData, (arguments, "arguments"), (formArguments, "formArguments"), (formNames, "form_names"),
                 (icon, "icon"), (id, "id"), (name, "name"), (namedRoutes, "named_routes"), (newIcon, "new_icon"),
                 (pageNames, "page_names"), (power, "power"), (sortId, "sort_id"), (typeName, "type_name"))
};

// The reply of sys/module/list.
struct ModuleEntity {
    Opt<QList<ModuleData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(ModuleEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
