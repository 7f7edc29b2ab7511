/*
 * Pairs each staff member's sales total, and the list envelope, with JSON keys.
 */
#pragma once

#include "json/record.h"

// One staff member's sales.
struct OwnerSaleData {
    Opt<int> id;
    Opt<QString> name;
    Opt<double> total;
    KELVO_FIELDS(OwnerSaleData, (id, "id"), (name, "name"), (total, "total"))
};

// Wraps the staff rows; an unset data differs from an empty list.
struct OwnerSaleEntity {
    Opt<QList<OwnerSaleData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(OwnerSaleEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
