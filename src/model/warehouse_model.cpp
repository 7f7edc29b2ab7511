#include "model/warehouse_model.h"

#include "network/dio_utils.h"

QCoro::Task<QList<WhseData>> WarehouseModel::loadList(WhseListArgs args) {
    FetchArgs call{.url = QStringLiteral("base/warehouse/list")};
    if (args.id)
        call.getParam = QueryParams{{QStringLiteral("id"), *args.id}};
    const auto reply = co_await DioUtils::instance().fetch<WhseEntity>(std::move(call));
    co_return reply.payload().value_or(QList<WhseData>());
}
