#include "model/bill_list_model.h"

#include "network/dio_utils.h"
#include "util/toast.h"

QCoro::Task<bool> BillListModel::deleteBill(int billId) {
    FetchArgs args{.method = Method::DELETE, .url = QStringLiteral("bill/info"),
                   .getParam = QueryParams{{QStringLiteral("id"), billId}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!reply.ok())
        co_return false;
    Toast::show(QStringLiteral("单据删除成功！"));
    co_return true;
}
