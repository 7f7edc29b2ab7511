#pragma once

#include "entity/report/statement_detail_entity.h"
#include "model/excel/excel_model.h"
#include "network/query_params.h"
#include "util/paged_query.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// One way of putting a statement's bills in order: the first three sort, the others group.
struct StatementSortOption {
    QString title;
    QString tips;
    QString key;
};

struct StatementLoadArgs {
    bool refresh = false;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<bool> hasGoods;
    std::optional<QString> q;
};

// The statement of account of one partner as the phone shows it: bills loaded
// a page at a time, sorted or grouped by period, searched, with goods lines on
// request; exported to a workbook and shared as a mini-program card.
class StatementClass : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr int kExportPageSize = 9999;
    static constexpr const char *kStartKey = "statementStartDate";

    StatementClass(int tpId, std::optional<QString> name, QObject *parent = nullptr);

    PagedQuery paging;
    QString q;
    bool ascending = false;
    bool hasGoods = false;
    QDateTime startTime;
    QDateTime endDate;
    int tpId = 0;
    QString name;
    QString payLabel;
    QString dueLabel;
    QString sortKey = QStringLiteral("date");
    int sortIndex = 0;
    std::optional<double> prevDebt = 0.0;
    std::optional<double> currTotal = 0.0;
    std::optional<double> currMoney = 0.0;
    double currDebt = 0;
    QList<StatementDetailDataBillList> billList;
    // How many times billList has been emptied for page 1: a view tells a new list from a longer one.
    int resets = 0;
    // The last load's reply was refused or lost: nothing asks for more by itself.
    bool lastFailed = false;

    static const QList<StatementSortOption> &sortOptions();
    bool loading() const { return paging.loading; }
    bool noMore() const { return paging.noMore; }

    // The next page, or page 1 again with `refresh`; given values replace the
    // stored ones first. A refresh during a load runs after it and the older
    // reply is dropped. True when the reply (the last one asked) was taken.
    QCoro::Task<bool> loadBillList(StatementLoadArgs args = {});
    // The same option again flips the order; another starts descending.
    void setSortType(int index);
    // The whole period, loaded page after page once any running load has
    // ended, into a workbook; nothing when a page is refused.
    QCoro::Task<> exportExcel();
    void shareWechat();

    // The query of the next load, as sent.
    QueryParams queryParams() const;
    // A bill's group title under a sort key: "2024年05月12日", "2024年第2季" …;
    // empty for the sorting keys.
    static QString groupTitle(const QString &sortKey, const std::optional<QString> &date,
                              const std::optional<QString> &groupKey);
    ExcelModel::Rows workbookRows() const;
    QString workbookName() const;

Q_SIGNALS:
    // A refresh has emptied the list and asks for page 1.
    void started();
    // A load ended (its bills, summary and paging are current).
    void changed();

private:
    void takeSummary(const StatementDetailData &data);
    bool noticeQueued_ = false;
};
