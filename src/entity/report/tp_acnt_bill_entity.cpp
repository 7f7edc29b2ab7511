/*
 * Turns an open bill into JSON text and expands its record macros.
 */
#include "entity/report/tp_acnt_bill_entity.h"

#include "json/record_io.h"

QString TpAcntBillData::toString() const { return QString::fromStdString(toJson().dump()); }

KELVO_RECORD_IMPL(TpAcntBillEntity)
KELVO_RECORD_IMPL(TpAcntBillData)
