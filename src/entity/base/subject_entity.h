#pragma once

#include "json/record.h"

// One account subject under a parent code. A subject's code is its parent's
// code followed by two characters; "10" settlement accounts, "60" income,
// "64" expense.
struct SubjectDataLs {
    Opt<QString> code;
    Opt<qint64> firmId;
    Opt<QString> name;
    Opt<qint64> sortId;
    Opt<bool> sys;
    Opt<qint64> typeId;
    Opt<qint64> linkId;
    KELVO_FIELDS(SubjectDataLs, (code, "code"), (firmId, "firm_id"), (name, "name"), (sortId, "sort_id"),
                 (sys, "sys"), (typeId, "type_id"), (linkId, "link_id"))
};

// The subjects directly under one parent code.
struct SubjectData {
    Opt<QList<SubjectDataLs>> ls;
    Opt<QString> parCode;
    KELVO_FIELDS(SubjectData, (ls, "ls"), (parCode, "par_code"))
};

// Reply of GET "base/subject/list".
struct SubjectEntity {
    Opt<SubjectData> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(SubjectEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
