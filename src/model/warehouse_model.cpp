#include "model/warehouse_model.h"

#include "network/dio_utils.h"

QCoro::Task<QList<WhseData>> WarehouseModel::loadList(WhseListArgs args) {
    QList<WhseData> list;
    RequestArgs<WhseEntity> call{
        .url = QStringLiteral("base/warehouse/list"),
        .onSuccess =
            [&list](std::optional<WhseEntity> entity, int) {
                if (entity && entity->data)
                    list = *entity->data;
            },
    };
    if (args.id)
        call.getParam = QueryParams{{QStringLiteral("id"), *args.id}};
    co_await DioUtils::instance().requestNetwork(std::move(call));
    co_return list;
}
