/*
 * Builds the stock warning report and the promotion editors behind a header that needs none of
 * their includes. Each call allocates a new widget without a parent, so the caller has to give it
 * one or show it.
 */
#include "forms/form_stand_ins.h"

#include "forms/report/stock/stock_warn_list_form.h"
#include "model/bill/bill_model.h"
#include "model/bill_list_model.h"
#include "pages/base/tp/tp_page_parts.h"
#include "pages/mall/promote/limit_info_page.h"
#include "pages/mall/promote/reach_info_page.h"
#include "pages/mall/promote/special_info_page.h"
#include "widgets/routes/preparing_page.h"

QWidget *FormStandIns::stockWarnListForm(const QString &warnType) {
    return new StockWarnListForm(warnType);
}

QWidget *FormStandIns::promoteInfoPage(const QString &screen, std::optional<qint64> id) {
    if (screen == QLatin1String("LimitInfoPage"))
        return new LimitInfoPage(id);
    if (screen == QLatin1String("ReachInfoPage"))
        return new ReachInfoPage(id);
    if (screen == QLatin1String("SpecialInfoPage"))
        return new SpecialInfoPage(id);
    // A name that matches none above still gets a page; "id" is left out, not null, when there is
    // none.
    nlohmann::ordered_json args = nlohmann::ordered_json::object();
    if (id)
        args["id"] = *id;
    return new PreparingPage(screen, std::move(args));
}
