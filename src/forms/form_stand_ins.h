#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class QDateTime;
class QWidget;
struct FinanceTotalData;

// The report screens that built screens open before those screens exist: each
// a PreparingPage carrying the arguments the screen will get, so a later
// screen replaces one entry here.
namespace FormStandIns {
// The goods above ("upper") or below ("lower") their stock limits.
QWidget *stockWarnListForm(const QString &warnType);

// The promotion editors ("LimitInfoPage", "ReachInfoPage", "SpecialInfoPage")
// with the scheme's "id" when there is one.
QWidget *promoteInfoPage(const QString &screen, std::optional<qint64> id);
} // namespace FormStandIns
