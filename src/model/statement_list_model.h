#pragma once

#include "entity/report/statement_list_entity.h"
#include "model/report_page.h"
#include "network/query_params.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The statement list's filter: the texts as typed, the status (0 disabled,
// 1 enabled, 2 all), the chosen price levels and the creation dates.
struct TpDrawerData {
    QString minDebt, maxDebt;
    QString minTotal, maxTotal;
    QString minBillCount, maxBillCount;
    QString minRecentDays, maxRecentDays;
    int status = 2;
    QList<int> levelList;
    std::optional<QDateTime> minDate, maxDate;
};

struct StatementSortType {
    QString title;
    QString tips;
    QString key;
};

// The partners of one kind with their debts and trade, a page at a time, under
// the search text, the sort and the filter that live as long as the list screen.
class StatementListModel {
public:
    QString search;
    std::optional<int> tpType; // 1 customers, 0 suppliers
    TpDrawerData drawerData;
    bool ascending = false;
    static const QList<StatementSortType> &sortTypeList();

    int sortTypeIndex() const { return sortTypeIndex_; }
    // The same option again flips the order; another starts descending.
    void setSortTypeIndex(int index);

    // The query of a page; a given search replaces the stored one.
    QueryParams buildParams(int page, int pageSize, int tpType, const std::optional<QString> &search = std::nullopt);
    // One page of partners; empty when the reply has none or the request failed (the toast says why).
    QCoro::Task<QList<StatementListData>> loadList(int page, int pageSize, int tpType,
                                                   std::optional<QString> search = std::nullopt);
    // The same page with the whole result's sums and row count the reply tells.
    QCoro::Task<ReportPage<StatementListData>> loadPage(int page, int pageSize, int tpType,
                                                        std::optional<QString> search = std::nullopt);

private:
    int sortTypeIndex_ = 0;
};
