/*
 * Spreads an amount over open bills and sums up the result. A row's open amount is its final total
 * less its cash money, and writing to a row keeps writeMoney plus unTotal equal to it. Differences
 * are taken in Decimal and become doubles only when stored in the row.
 */
#include "model/bill/write_off.h"

#include "model/bill/bill_math.h"
#include "util/num_util.h"

namespace WriteOff {
namespace {
Decimal magnitude(const Decimal &d) { return d.isNegative() ? -d : d; }
} // namespace

Decimal openOf(const TpAcntBillData &row) { return NumUtil::subtractDec(row.finalTotal, row.cashMoney); }

void setWrite(TpAcntBillData &row, const Decimal &money) {
    row.writeMoney = money.toDouble();
    row.unTotal = (openOf(row) - money).toDouble();
}

void select(TpAcntBillData &row, bool on) {
    row.select = on;
    setWrite(row, on ? openOf(row) : Decimal());
}

Totals totals(const QList<TpAcntBillData> &rows, const QDateTime &now) {
    Totals t;
    BillMath::Sum need, write;
    if (rows.isEmpty()) {
        t.start = now.addDays(-365);
        t.end = now;
        return t;
    }
    t.start = now;
    // Starts far back so that rows can move it forward, while start begins at now and only moves
    // earlier.
    t.end = now.addDays(-9999);
    for (const TpAcntBillData &r : rows) {
        need += r.finalTotal;
        need -= r.cashMoney;
        if (r.writeMoney != 0) {
            ++t.count;
            write += r.writeMoney;
        }
        QDateTime d = now;
        if (r.date && !r.date->isEmpty()) {
            const QDateTime read =
                QDateTime::fromString(*r.date + QStringLiteral(" 23:59:59"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (read.isValid())
                d = read;
        }
        if (t.start.date().daysTo(d.date()) < 0)
            t.start = d;
        if (t.end.date().daysTo(d.date()) > 0)
            t.end = d;
    }
    t.need = need.value();
    t.write = write.value();
    return t;
}

void allocate(QList<TpAcntBillData> &rows, double amount) {
    for (TpAcntBillData &r : rows) {
        r.writeMoney = 0;
        r.select = false;
        r.unTotal = openOf(r).toDouble();
    }
    Decimal x = Decimal::fromDouble(amount);
    if (x.isZero())
        return;
    for (TpAcntBillData &r : rows) {
        const Decimal c = openOf(r);
        // Compared by size, so a negative row is settled too and raises what is left: 100 against
        // -30 leaves 130. With 100 over rows of 60 and 70, the first is settled and the second
        // takes 40, keeps 30 open and stays unselected.
        if (!(magnitude(x) - magnitude(c)).isNegative()) {
            setWrite(r, c);
            r.select = true;
            x = x - c;
        } else if (!x.isZero()) {
            setWrite(r, x);
            r.select = false;
            x = Decimal();
        }
    }
}

} // namespace WriteOff
