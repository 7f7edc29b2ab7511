#include "model/goods_list_model.h"

#include "network/dio_utils.h"

#include <QStringList>

QCoro::Task<QList<int>> GoodsListModel::getPowerGoodsIdList(QList<int> ids) {
    QList<int> result;
    if (ids.isEmpty())
        co_return result;
    QStringList joined;
    for (int id : ids)
        joined << QString::number(id);
    RequestArgs<> args{
        .url = QStringLiteral("base/goods/power"),
        .getParam = QueryParams{{QStringLiteral("id_list"), joined.join(u',')}},
        .onSuccess =
            [&](std::optional<nlohmann::ordered_json> reply, int) {
                if (!reply || !reply->contains("data") || !(*reply)["data"].is_array())
                    return;
                for (const auto &v : (*reply)["data"])
                    if (v.is_number_integer())
                        result.append(v.get<int>());
            },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return result;
}
