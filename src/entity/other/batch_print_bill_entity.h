#pragma once

#include "json/record.h"

// One bill of a batch print: what the printing screen needs to load it.
struct BatchPrintBillData {
    Opt<qint64> id;
    Opt<qint64> typeId;
    KELVO_FIELDS(BatchPrintBillData, (id, "id"), (typeId, "type_id"))
};

// Reply of "bill/batch_print": one page of at most five bills.
struct BatchPrintBillEntity {
    Opt<QList<BatchPrintBillData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(BatchPrintBillEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
