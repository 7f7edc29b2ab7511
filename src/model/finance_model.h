#pragma once

#include "entity/report/cash_account_entity.h"
#include "entity/report/cash_list_entity.h"
#include "entity/report/cash_total_entity.h"
#include "entity/report/finance_detail_entity.h"
#include "entity/report/finance_total_entity.h"
#include "entity/home/sale_trend_entity.h"
#include "model/report_page.h"

#include <QDateTime>
#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

// The finance reports: one profit or balance query held per instance (its
// subjects split into income 60…, expense 64…, assets 1…, liabilities 2…),
// and the class-level ledger and cash-account calls.
class FinanceModel : public QObject {
    Q_OBJECT
public:
    explicit FinanceModel(QObject *parent = nullptr);

    QString type = QStringLiteral("profit");
    QList<FinanceTotalData> incomeList, expenseList, assetList, liabilityList;
    double incomeTotal = 0, expenseTotal = 0, assetTotal = 0, liabilityTotal = 0;
    double profit = 0, equity = 0;
    int shopId = 0;
    std::optional<QDateTime> startTime, endTime;

    enum class Outcome { shown, failed, superseded };
    struct TotalArgs {
        std::optional<QDateTime> startTime, endTime;
        std::optional<int> shopId;
    };
    // Given arguments replace the stored ones. On success the figures are
    // replaced and changed() is emitted; on failure the figures stay and the
    // stored shop and period go back to those of the figures shown, so what
    // is shown and what a ledger opens for agree. A reply to an older query
    // is dropped.
    QCoro::Task<Outcome> getFinanceTotal(TotalArgs args);
    // Splits a reply's subjects into the four groups (what a successful query does).
    void fill(QList<FinanceTotalData> subjects);

    struct DetailArgs {
        QString subjectCode;
        int page = 1;
        int pageSize = 50;
        std::optional<QDateTime> startTime, endTime;
        std::optional<int> shopId;
    };
    static QCoro::Task<QList<FinanceDetailData>> getFinanceDetail(DetailArgs args);
    // The same page with the whole result's sums and row count the reply tells.
    static QCoro::Task<ReportPage<FinanceDetailData>> getFinanceDetailPage(DetailArgs args);

    struct CashListArgs {
        std::optional<QDateTime> startTime, endTime;
        bool grpShop = false, grpSub = false, grpDate = false;
        int page = 1;
        int pageSize = 50;
    };
    static QCoro::Task<QList<CashListData>> getCashList(CashListArgs args);
    static QCoro::Task<ReportPage<CashListData>> getCashListPage(CashListArgs args);
    // A missing date means today.
    static QCoro::Task<QList<CashAccountData>> getCashAccount(std::optional<QDateTime> start,
                                                             std::optional<QDateTime> end, int shopId = 0);
    // The money taken in and paid out from the start of `start`'s day to the
    // end of `end`'s day, over every shop, or none when the call failed.
    static QCoro::Task<std::optional<CashTotalData>> getCashTotal(QDateTime start, QDateTime end);
    // Sales and collections per "day" or "month", newest first, one page (from
    // 1); empty when the reply has none or the call failed (after its toast).
    static QCoro::Task<QList<SaleTrendData>> getSaleTrend(QString dateType, int page, int pageSize);
    // The same page; the first tells the sums and the periods of every page together.
    static QCoro::Task<ReportPage<SaleTrendData>> getSaleTrendPage(QString dateType, int page, int pageSize);

signals:
    void changed();

private:
    quint64 generation_ = 0;
    // The query of the figures shown.
    int shownShopId_ = 0;
    std::optional<QDateTime> shownStart_, shownEnd_;
};
