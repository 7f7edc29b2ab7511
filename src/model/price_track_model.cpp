#include "model/price_track_model.h"

#include "network/dio_utils.h"

QCoro::Task<QList<PriceTrackListData>> PriceTrackModel::loadListData(int page, int pageSize, bool asc,
                                                                     std::optional<QString> sortKey) {
    QueryParams query{{QStringLiteral("page"), page}, {QStringLiteral("page_size"), pageSize}};
    if (sortKey)
        query.set(asc ? QStringLiteral("asc") : QStringLiteral("desc"), *sortKey);
    QList<PriceTrackListData> list;
    RequestArgs<PriceTrackListEntity> call{
        .url = QStringLiteral("report/price_track/list"),
        .getParam = std::move(query),
        .onSuccess =
            [&list](std::optional<PriceTrackListEntity> entity, int) {
                if (entity && entity->data)
                    list = *entity->data;
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(call));
    co_return list;
}

QCoro::Task<QList<PriceTrackDetailData>> PriceTrackModel::loadDetailData(std::optional<int> goodsId, int page,
                                                                         int pageSize, std::optional<TpData> tp) {
    QueryParams query{{QStringLiteral("page"), page}, {QStringLiteral("page_size"), pageSize}};
    if (tp) {
        query.set(QStringLiteral("tp_id"), tp->id);
        query.set(QStringLiteral("tp_type"), tp->type);
    }
    if (goodsId)
        query.set(QStringLiteral("goods_id"), *goodsId);
    QList<PriceTrackDetailData> list;
    RequestArgs<PriceTrackDetailEntity> call{
        .url = QStringLiteral("report/price_track/detail"),
        .getParam = std::move(query),
        .onSuccess =
            [&list](std::optional<PriceTrackDetailEntity> entity, int) {
                if (entity && entity->data)
                    list = *entity->data;
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(call));
    co_return list;
}
