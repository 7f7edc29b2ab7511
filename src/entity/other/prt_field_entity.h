/*
 * Maps the print field catalogue between JSON and nested records: the reply holds groups, and a
 * group holds its fields.
 */
#pragma once

#include "json/record.h"

// One field of the print field catalogue.
struct PrtFieldDataFieldList {
    Opt<QString> entity;
    Opt<qint64> id;
    Opt<QString> key;
    // Declared through KELVO_REQ, unlike the Opt members around it, so don't treat it as optional.
    KELVO_REQ(QString, pivotKey);
    Opt<QString> style;
    Opt<QString> subEntity;
    Opt<bool> tabField;
    Opt<QString> title;
    Opt<QString> typeName;
    KELVO_FIELDS(PrtFieldDataFieldList, (entity, "entity"), (id, "id"), (key, "key"), (pivotKey, "pivot_key"),
                 (style, "style"), (subEntity, "sub_entity"), (tabField, "tab_field"), (title, "title"),
                 (typeName, "type_name"))
};

// One group of the catalogue.
struct PrtFieldData {
    // A plain list: a group without fields is simply empty here, with no separate absent state.
    QList<PrtFieldDataFieldList> fieldList;
    Opt<bool> tabField;
    Opt<QString> typeName;
    KELVO_FIELDS(PrtFieldData, (fieldList, "field_list"), (tabField, "tab_field"), (typeName, "type_name"))
};

// Reply of "other/template/prt/field".
struct PrtFieldEntity {
    Opt<QList<PrtFieldData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(PrtFieldEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
