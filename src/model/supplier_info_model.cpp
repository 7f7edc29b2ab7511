/*
 * Moves one supplier between the edit page's text fields and the service. Loading first copies the
 * record into the fields and then, for a supplier that has an id, awaits the account totals.
 * Saving goes the other way: the debt limit is checked, saveBody turns the same fields into JSON,
 * and the reply decides which record is handed back.
 */
#include "model/supplier_info_model.h"

#include "model/tp_model.h"
#include "network/dio_utils.h"
#include "util/pub_function.h"
#include "util/toast.h"

#include <cmath>

namespace supplier_info_model {
using Json = nlohmann::ordered_json;
// Also takes fractions: "8.5" gives 0.85. An empty text means full price, 1.0, and not a rate of
// 0.
double discountRate(const QString &tenths) { return tenths.isEmpty() ? 1.0 : strToDouble(tenths) / 10; }
} // namespace supplier_info_model

QCoro::Task<> SupplierInfoModel::loadSupplierInfo(std::optional<SupplierData> data) {
    if (!data)
        co_return;
    nameCtrl = data->name.value_or(QString());
    telCtrl = data->tel.value_or(QString());
    commentCtrl = data->comment.value_or(QString());
    debtCtrl = roundToTotal(data->iniDebt.value_or(0));
    status = data->status == 1;
    if (!data->id)
        co_return;
    // The token is taken before the wait because the model may be destroyed while the request
    // runs; once it has expired, no member may be touched.
    const auto alive = life_.watch();
    auto total = co_await TpModel::loadAccountTotal(*data->id);
    if (alive.expired())
        co_return;
    acntTotal = std::move(total);
}

nlohmann::ordered_json SupplierInfoModel::saveBody(std::optional<int> id) const {
    using supplier_info_model::Json;
    Json body;
    // A new supplier sends "id" as null, so the key is present either way.
    body["id"] = id ? Json(*id) : Json();
    body["name"] = nameCtrl.toStdString();
    body["tel"] = telCtrl.toStdString();
    // The opening payable travels under "debt", as typed.
    body["debt"] = debtCtrl.isEmpty() ? Json(0) : Json(debtCtrl.toStdString());
    body["discount"] = supplier_info_model::discountRate(discountCtrl);
    body["comment"] = commentCtrl.toStdString();
    body["status"] = status ? 1 : 0;
    return body;
}

QCoro::Task<std::optional<SupplierData>> SupplierInfoModel::saveSupplierInfo(std::optional<int> id) {
    // The limit holds for both signs, and exactly 999999999 still passes.
    if (std::abs(strToDouble(debtCtrl)) > kMaxDebt) {
        Toast::show(QStringLiteral("期初应付 金额过大，无法保存！"));
        co_return std::nullopt;
    }
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("base/supplier/list"), .postParam = saveBody(id)};
    const auto reply = co_await DioUtils::instance().fetch<SupplierEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    const auto list = reply.payload();
    if (list && !list->isEmpty())
        co_return list->first();
    // Saved all the same: a second save must not make a second supplier.
    SupplierData sent;
    sent.id = id;
    sent.name = nameCtrl;
    sent.tel = telCtrl;
    sent.comment = commentCtrl;
    sent.iniDebt = strToDouble(debtCtrl);
    sent.status = status ? 1 : 0;
    sent.type = 0;
    co_return sent;
}
