#include "model/finance_model.h"

#include "network/dio_utils.h"
#include "util/date_utils.h"

QCoro::Task<std::optional<CashTotalData>> FinanceModel::getCashTotal(QDateTime start, QDateTime end,
                                                                     std::optional<int> shopId) {
    QueryParams query{{QStringLiteral("start_time"), TimeUtils::dayStart(start)},
                      {QStringLiteral("end_time"), TimeUtils::dayEnd(end)}};
    if (shopId)
        query.set(QStringLiteral("shop_id"), *shopId);
    FetchArgs args{.url = QStringLiteral("report/cash/total"), .getParam = std::move(query)};
    auto fetching = DioUtils::instance().fetch<CashTotalEntity>(std::move(args));
    const auto reply = co_await fetching;
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(CashTotalData());
}
