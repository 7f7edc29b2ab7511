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
    FetchArgs args{.url = QStringLiteral("base/goods/power"),
                   .getParam = QueryParams{{QStringLiteral("id_list"), joined.join(u',')}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (const nlohmann::ordered_json *data = replyData(reply); data && data->is_array())
        for (const auto &v : *data)
            if (v.is_number_integer())
                result.append(v.get<int>());
    co_return result;
}
