#pragma once

#include "json/record.h"

// One entry of the label field catalogue.
struct LabelFieldData {
    Opt<QString> entity; // goods value key or "attr"
    Opt<QString> exValue;
    Opt<qint64> firmId;
    QString title;
    KELVO_FIELDS(LabelFieldData, (entity, "entity"), (exValue, "ex_value"), (firmId, "firm_id"), (title, "title"))
};

// Reply of "other/template/label/field".
struct LabelFieldEntity {
    Opt<QList<LabelFieldData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(LabelFieldEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
