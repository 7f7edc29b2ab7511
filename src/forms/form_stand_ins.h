#pragma once

#include <QString>

class QDateTime;
class QWidget;

// The report screens that built screens open before those screens exist: each
// a PreparingPage carrying the arguments the screen will get, so a later
// screen replaces one entry here.
namespace FormStandIns {
// The totals of one bill type (1 purchase, 4 sale …).
QWidget *billTotalForm(int typeId);
QWidget *stockQueryForm();
QWidget *financeCashForm();
// The goods totals of one kind ("销售" …), on today when `today` is set.
QWidget *goodsTotalListForm(const QString &totalType, bool today);
// The receipts ("P") or sales of a period, item by item.
QWidget *saleTrendDetailPage(const QDateTime &start, const QDateTime &end, const QString &kind);
QWidget *saleTrendForm();
// The totals of one goods of a kind, titled by the goods.
QWidget *goodsTotalInfoForm(const QString &totalType, int goodsId, const QString &name, const QString &code,
                            const QString &photo);
// The stock of one goods in one warehouse (0: every warehouse).
QWidget *stockQueryInfoForm(int goodsId, int whseId);
} // namespace FormStandIns
