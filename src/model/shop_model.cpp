#include "model/shop_model.h"

#include "network/dio_utils.h"

QCoro::Task<QList<ShopListData>> ShopModel::loadList() {
    QList<ShopListData> list;
    RequestArgs<ShopListEntity> call{
        .url = QStringLiteral("base/shop/list"),
        .onSuccess =
            [&list](std::optional<ShopListEntity> entity, int) {
                if (entity && entity->data)
                    list = *entity->data;
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(call));
    co_return list;
}
