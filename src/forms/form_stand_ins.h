#pragma once

#include <QString>

class QDateTime;
struct StatementListData;
class QWidget;
struct FinanceTotalData;

// The report screens that built screens open before those screens exist: each
// a PreparingPage carrying the arguments the screen will get, so a later
// screen replaces one entry here.
namespace FormStandIns {
// The goods above ("upper") or below ("lower") their stock limits.
QWidget *stockWarnListForm(const QString &warnType);
// The customer reports: the trend's phone page and one partner's statement.
QWidget *customerTrendPage();
QWidget *statementDetailPage(const StatementListData &partner);
} // namespace FormStandIns
