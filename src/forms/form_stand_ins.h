#pragma once

#include <QString>

class QDateTime;
struct StatementListData;
class QWidget;
struct FinanceTotalData;
struct PerformanceData;

// The report screens that built screens open before those screens exist: each
// a PreparingPage carrying the arguments the screen will get, so a later
// screen replaces one entry here.
namespace FormStandIns {
// The floating page of the stock of one goods in one warehouse.
QWidget *stockQueryInfoPage(int goodsId, int whseId);
// The goods above ("upper") or below ("lower") their stock limits.
QWidget *stockWarnListForm(const QString &warnType);
// The batches of an expiry state (1: near or past expiry).
QWidget *batchExpQueryPage(int expState);
QWidget *performanceForm();
// One staff member's figures of a period, item by item.
QWidget *performanceInfoPage(const PerformanceData &data, const QDateTime &start, const QDateTime &end);
// The receipts ("P") or sales of a period, item by item.
QWidget *saleTrendDetailPage(const QDateTime &start, const QDateTime &end, const QString &kind);
QWidget *saleTrendForm();
// The customer reports: the trend (desktop and phone), the customers behind a
// trend figure or the coming birthdays, and one partner's statement.
QWidget *customerTrendForm();
QWidget *customerTrendPage();
QWidget *customerTrendDetailPage(const QString &dateType, const QString &date, const QString &type);
QWidget *statementDetailPage(const StatementListData &partner);
} // namespace FormStandIns
