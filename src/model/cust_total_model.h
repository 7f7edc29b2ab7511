#pragma once

#include "entity/base/customer_level_count_entity.h"
#include "entity/report/cust_sale_history_entity.h"
#include "entity/report/cust_sale_info_entity.h"
#include "entity/report/cust_sale_list_entity.h"
#include "entity/report/customer_trend_entity.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class QueryParams;

// The filter of the customer sales report: bounds as typed, the partner,
// warehouse and staff rows picked (sent by their "id"), at most ten labels.
struct CustReportDrawerData {
    QString minQty;
    QString maxQty;
    QString minTotal;
    QString maxTotal;
    QList<int> labelIds;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    std::optional<nlohmann::ordered_json> tp;
    std::optional<nlohmann::ordered_json> whse;
    std::optional<nlohmann::ordered_json> owner;
};

struct CustReportSortOption {
    QString title;
    QString tips;
    QString key;
};

// Server calls of the customer reports. Each screen of the customer sales
// report owns one; the trend and level counts are static. A failed call shows
// the client's toast and gives none (an empty list for the lists).
class CustTotalModel {
public:
    CustReportDrawerData drawerData;
    bool ascending = false;
    static const QList<CustReportSortOption> sortList;

    QCoro::Task<std::optional<CustSaleListData>> getCustSaleList(int page, int pageSize, QString q);
    QCoro::Task<std::optional<CustSaleInfoData>> getCustSaleInfo(int tpId, std::optional<QDateTime> startTime,
                                                                 std::optional<QDateTime> endTime);
    QCoro::Task<QList<CustSaleHistoryData>> getCustSaleHistory(int tpId, std::optional<QDateTime> startTime,
                                                               std::optional<QDateTime> endTime, int page,
                                                               int pageSize);
    // The query of a list request: the filter's partner and labels follow the staff member.
    QueryParams listQuery(int page, int pageSize, const QString &q) const;

    // The customer trend by "month" or "quarter", oldest period first; empty
    // when the reply has none or the call failed (the client's toast says why).
    static QCoro::Task<QList<CustomerTrendData>> trendList(QString dateType);
    // Customers per price level; empty when the call failed.
    static QCoro::Task<QList<CustomerLevelCountData>> levelCount();
};
