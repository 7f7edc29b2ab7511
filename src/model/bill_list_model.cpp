#include "model/bill_list_model.h"

#include "network/dio_utils.h"
#include "util/toast.h"

QCoro::Task<bool> BillListModel::deleteBill(int billId) {
    bool ok = false;
    RequestArgs<> args{
        .method = Method::DELETE,
        .url = QStringLiteral("bill/info"),
        .getParam = QueryParams{{QStringLiteral("id"), billId}},
        .onSuccess = [&](std::optional<nlohmann::ordered_json>, int) { ok = true; },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    if (ok)
        Toast::show(QStringLiteral("单据删除成功！"));
    co_return ok;
}
