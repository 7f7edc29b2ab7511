#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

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

// The promotion editors ("LimitInfoPage", "ReachInfoPage", "SpecialInfoPage")
// with the scheme's "id" when there is one.
QWidget *promoteInfoPage(const QString &screen, std::optional<qint64> id);
} // namespace FormStandIns
