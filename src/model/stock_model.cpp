#include "model/stock_model.h"

#include "entity/report/stock_goods_sn_entity.h"
#include "network/dio_utils.h"

QCoro::Task<QStringList> StockModel::loadSnStock(int goodsId, SkuIds ids, int whseId) {
    QStringList list;
    RequestArgs<StockGoodsSnEntity> call{
        .url = QStringLiteral("report/stock/goods_sn"),
        .getParam = QueryParams{{QStringLiteral("whse_id"), whseId},
                                {QStringLiteral("goods_id"), goodsId},
                                {QStringLiteral("spec_id"), ids.value(SkuKey::spec, 0)},
                                {QStringLiteral("color_id"), ids.value(SkuKey::color, 0)},
                                {QStringLiteral("size_id"), ids.value(SkuKey::size, 0)}},
        .onSuccess =
            [&list](std::optional<StockGoodsSnEntity> entity, int) {
                if (entity && entity->data)
                    list = *entity->data;
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(call));
    co_return list;
}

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
