#pragma once

#include "entity/report/customer_trend_entity.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

// Server calls of the customer reports.
class CustTotalModel {
public:
    CustTotalModel() = delete;

    // The customer trend by "month" or "quarter", oldest period first; empty
    // when the reply has none or the call failed (the client's toast says why).
    static QCoro::Task<QList<CustomerTrendData>> trendList(QString dateType);
};
