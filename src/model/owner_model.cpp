#include "model/owner_model.h"

#include "network/dio_utils.h"

QCoro::Task<QList<OwnerData>> OwnerModel::loadList() {
    QList<OwnerData> list;
    RequestArgs<OwnerEntity> call{
        .url = QStringLiteral("base/owner/list"),
        .onSuccess =
            [&list](std::optional<OwnerEntity> entity, int) {
                if (entity && entity->data)
                    list = *entity->data;
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(call));
    co_return list;
}
