#pragma once

#include <QString>

class QWidget;

// The report screens that built screens open before those screens exist: each
// a PreparingPage carrying the arguments the screen will get, so a later
// screen replaces one entry here.
namespace FormStandIns {
// The totals of one bill type (1 purchase, 4 sale …).
QWidget *billTotalForm(int typeId);
QWidget *stockQueryForm();
QWidget *financeCashForm();
} // namespace FormStandIns
