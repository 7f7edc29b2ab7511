#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class BillListModel;
class QDateTime;
class QWidget;
struct FinanceTotalData;
struct CouponListData;

// The report screens that built screens open before those screens exist: each
// a PreparingPage carrying the arguments the screen will get, so a later
// screen replaces one entry here.
namespace FormStandIns {
// The goods above ("upper") or below ("lower") their stock limits.
QWidget *stockWarnListForm(const QString &warnType);
// The customer reports: the trend's phone page.
QWidget *customerTrendPage();
// The phone print page of the bill in BM::inst(), or of a list's ticked bills.
QWidget *printBillPage();
QWidget *printBillPage(BillListModel *model);

// The promotion editors: the coupon's with its record, the others ("LimitInfoPage",
// "ReachInfoPage", "SpecialInfoPage") with the scheme's "id" when there is one.
QWidget *couponInfoPage(const CouponListData &coupon);
QWidget *promoteInfoPage(const QString &screen, std::optional<qint64> id);
} // namespace FormStandIns
