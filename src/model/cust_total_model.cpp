#include "model/cust_total_model.h"

#include "network/dio_utils.h"

QCoro::Task<QList<CustomerTrendData>> CustTotalModel::trendList(QString dateType) {
    FetchArgs args{.url = QStringLiteral("home/block/cust_trend"),
                   .getParam = QueryParams{{QStringLiteral("date_type"), dateType}}};
    const auto reply = co_await DioUtils::instance().fetch<CustomerTrendEntity>(std::move(args));
    if (!reply.ok())
        co_return QList<CustomerTrendData>();
    co_return reply.payload().value_or(QList<CustomerTrendData>());
}
