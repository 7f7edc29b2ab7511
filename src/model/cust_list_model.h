#pragma once

#include "entity/base/customer_entity.h"
#include "network/query_params.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <qcoro/qcorotask.h>

// The customer list's filter values, as typed (ranges are sent unparsed).
struct CustomerListDrawerData {
    QString minDebt, maxDebt;
    QString minTotal, maxTotal;
    QString minBillCount, maxBillCount;
    QString minRecentDays, maxRecentDays;
    QString minDiscount, maxDiscount;
    int status = 2; // 0 disabled, 1 enabled, 2 all
    QList<int> labelList;
    QList<int> levelList;
    std::optional<QDateTime> minDate, maxDate;
    std::optional<QDateTime> minBirthday, maxBirthday;
};

struct CustSortOption {
    QString title;
    QString tips;
    QString key;
};

// Pages of the firm's customers under a search text and the filter, and their deletion.
class CustListModel {
public:
    CustomerListDrawerData drawerData;
    QueryParams params; // of the last load
    static const QList<CustSortOption> &sortList();

    QCoro::Task<QList<CustomerData>> loadCustomerList(int page, int pageSize, QString searchStr);
    // The query a load sends (the tests read it too).
    QueryParams buildParams(int page, int pageSize, const QString &searchStr) const;
    static QCoro::Task<bool> deleteCust(QList<int> ids);
};
