/*
 * Queries the price tracking reports one page at a time. The two page calls build the query and
 * leave the fetching to fetchReportPage; the two data calls await them and pass on the rows alone,
 * so both forms send the same query.
 */
#include "model/price_track_model.h"

QCoro::Task<QList<PriceTrackListData>> PriceTrackModel::loadListData(int page, int pageSize, bool asc,
                                                                     std::optional<QString> sortKey) {
    auto loading = loadListPage(page, pageSize, asc, std::move(sortKey));
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<PriceTrackListData>> PriceTrackModel::loadListPage(int page, int pageSize, bool asc,
                                                                          std::optional<QString> sortKey) {
    QueryParams query{{QStringLiteral("page"), page}, {QStringLiteral("page_size"), pageSize}};
    // The direction is the key and the column its value, as in desc=pur_price. Without a sort key
    // `asc` has no effect.
    if (sortKey)
        query.set(asc ? QStringLiteral("asc") : QStringLiteral("desc"), *sortKey);
    auto loading = fetchReportPage<PriceTrackListEntity>(QStringLiteral("report/price_track/list"), std::move(query));
    co_return co_await loading;
}

QCoro::Task<QList<PriceTrackDetailData>> PriceTrackModel::loadDetailData(std::optional<int> goodsId, int page,
                                                                         int pageSize, std::optional<TpData> tp) {
    auto loading = loadDetailPage(goodsId, page, pageSize, std::move(tp));
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<PriceTrackDetailData>> PriceTrackModel::loadDetailPage(std::optional<int> goodsId, int page,
                                                                              int pageSize, std::optional<TpData> tp) {
    QueryParams query{{QStringLiteral("page"), page}, {QStringLiteral("page_size"), pageSize}};
    // The partner's id and type are sent together or not at all.
    if (tp) {
        query.set(QStringLiteral("tp_id"), tp->id);
        query.set(QStringLiteral("tp_type"), tp->type);
    }
    // Presence decides, not the value: an id of 0 would still be sent.
    if (goodsId)
        query.set(QStringLiteral("goods_id"), *goodsId);
    auto loading = fetchReportPage<PriceTrackDetailEntity>(QStringLiteral("report/price_track/detail"), std::move(query));
    co_return co_await loading;
}
