#include "model/stock_model.h"

#include "network/dio_utils.h"

QString StockModel::queryTime(const QDateTime &time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

QCoro::Task<QList<GoodsJxcListData>> StockModel::getGoodsJxcList(QDateTime start, QDateTime end,
                                                                 std::optional<int> goodsId, int page, int pageSize,
                                                                 std::optional<QString> searchStr) {
    QueryParams params{{QStringLiteral("start_time"), queryTime(start)},
                       {QStringLiteral("end_time"), queryTime(end)},
                       {QStringLiteral("grp_type"), 0},
                       {QStringLiteral("page"), page},
                       {QStringLiteral("page_size"), pageSize}};
    if (goodsId)
        params.set(QStringLiteral("goods_id"), *goodsId);
    if (searchStr)
        params.set(QStringLiteral("q"), *searchStr);
    QList<GoodsJxcListData> list;
    RequestArgs<GoodsJxcListEntity> call{
        .url = QStringLiteral("report/goods_jxc/list"),
        .getParam = std::move(params),
        .onSuccess =
            [&list](std::optional<GoodsJxcListEntity> entity, int) {
                if (entity && entity->data)
                    list = *entity->data;
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(call));
    co_return list;
}
