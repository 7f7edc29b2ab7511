#include "forms/form_stand_ins.h"

#include "widgets/routes/preparing_page.h"

QWidget *FormStandIns::billTotalForm(int typeId) {
    return new PreparingPage(QStringLiteral("BillTotalForm"), {{"typeId", typeId}});
}

QWidget *FormStandIns::stockQueryForm() { return new PreparingPage(QStringLiteral("StockQueryForm")); }

QWidget *FormStandIns::financeCashForm() { return new PreparingPage(QStringLiteral("FinanceCashForm")); }
