#pragma once

#include "json/record.h"

// One row of the print template list of a bill type.
struct TemplateListData {
    Opt<QString> billTypeId;
    Opt<QString> comment;
    Opt<qint64> id;
    Opt<QString> name;
    Opt<qint64> pageDiv;
    Opt<qint64> pageWidth; // millimetres
    Opt<qint64> printType;
    Opt<qint64> pageType; // index of the paper kind, 0 to 8
    Opt<qint64> sortId;
    KELVO_FIELDS(TemplateListData, (billTypeId, "bill_type_id"), (comment, "comment"), (id, "id"), (name, "name"),
                 (pageDiv, "page_div"), (pageWidth, "page_width"), (printType, "print_type"),
                 (pageType, "page_type"), (sortId, "sort_id"))
};

// Reply of "other/template/prt/list".
struct TemplateListEntity {
    Opt<QList<TemplateListData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(TemplateListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
