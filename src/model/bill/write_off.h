#pragma once

#include "entity/report/tp_acnt_bill_entity.h"

#include <QDateTime>
#include <QList>

class Decimal;

// The write-off of a money bill: how much of each of the partner's open bills
// it settles. Both layouts work on the bill's rows through these.
namespace WriteOff {

// What is still open on the row, exactly.
Decimal openOf(const TpAcntBillData &row);
// Writes `money` off the row; its balance follows.
void setWrite(TpAcntBillData &row, const Decimal &money);
// Selected: the row's whole open amount is written off; else nothing.
void select(TpAcntBillData &row, bool on);

struct Totals {
    double need = 0;  // open over all rows
    double write = 0; // written off
    int count = 0;    // rows written off
    // The span of the rows' dates, the last year when there are none.
    QDateTime start, end;
};
Totals totals(const QList<TpAcntBillData> &rows, const QDateTime &now);

// Spreads `amount` over the rows in the service's order, each reset first:
// a row is settled whole while the amount lasts, the rest goes on the next.
void allocate(QList<TpAcntBillData> &rows, double amount);

} // namespace WriteOff
