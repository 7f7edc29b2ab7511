#pragma once

#include "json/record.h"

// One subject as the service returns it after an add or a change of name.
struct SubjectInfoData {
    Opt<QString> code;
    Opt<qint64> firmId;
    Opt<QString> name;
    Opt<qint64> sortId;
    Opt<bool> sys;
    Opt<qint64> typeId;
    KELVO_FIELDS(SubjectInfoData, (code, "code"), (firmId, "firm_id"), (name, "name"), (sortId, "sort_id"),
                 (sys, "sys"), (typeId, "type_id"))
};

// Reply of POST and PUT "base/subject/list".
struct SubjectInfoEntity {
    Opt<SubjectInfoData> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(SubjectInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
