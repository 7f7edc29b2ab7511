#include "forms/form_stand_ins.h"

#include "entity/mall/coupon_list_entity.h"
#include "forms/report/stock/stock_warn_list_form.h"
#include "model/bill/bill_model.h"
#include "model/bill_list_model.h"
#include "pages/base/tp/tp_page_parts.h"
#include "widgets/routes/preparing_page.h"

QWidget *FormStandIns::stockWarnListForm(const QString &warnType) {
    return new StockWarnListForm(warnType);
}

QWidget *FormStandIns::customerTrendPage() { return new PreparingPage(QStringLiteral("CustomerTrendPage")); }

QWidget *FormStandIns::printBillPage() {
    const BM &bill = BM::inst();
    return new PreparingPage(QStringLiteral("PrintBillPage"),
                             {{"billId", bill.id}, {"typeId", bill.typeId}, {"code", bill.code.toStdString()}});
}

QWidget *FormStandIns::printBillPage(BillListModel *model) {
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (int id : model->selectedIds())
        ids.push_back(id);
    return new PreparingPage(QStringLiteral("PrintBillPage"), {{"idList", ids}, {"selectAll", model->selectAll}});
}

QWidget *FormStandIns::couponInfoPage(const CouponListData &coupon) {
    return new PreparingPage(QStringLiteral("CouponInfoPage"), coupon.toJson());
}

QWidget *FormStandIns::promoteInfoPage(const QString &screen, std::optional<qint64> id) {
    nlohmann::ordered_json args = nlohmann::ordered_json::object();
    if (id)
        args["id"] = *id;
    return new PreparingPage(screen, std::move(args));
}
