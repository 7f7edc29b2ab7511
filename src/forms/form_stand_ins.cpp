#include "forms/form_stand_ins.h"

#include "entity/report/statement_list_entity.h"
#include "forms/report/stock/stock_warn_list_form.h"
#include "pages/base/tp/tp_page_parts.h"
#include "widgets/routes/preparing_page.h"

QWidget *FormStandIns::stockWarnListForm(const QString &warnType) {
    return new StockWarnListForm(warnType);
}

QWidget *FormStandIns::customerTrendPage() { return new PreparingPage(QStringLiteral("CustomerTrendPage")); }

QWidget *FormStandIns::statementDetailPage(const StatementListData &partner) {
    return new PreparingPage(QStringLiteral("StatementDetailPage"), partner.toJson());
}
