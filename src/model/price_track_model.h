#pragma once

#include "entity/base/tp_entity.h"
#include "entity/report/price_track_detail_entity.h"
#include "entity/report/price_track_list_entity.h"
#include "model/report_page.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

// The tracked prices of goods per partner.
class PriceTrackModel {
public:
    PriceTrackModel() = delete;

    // Per goods its latest purchase and sale price, in the server's order:
    // sorted by `sortKey` ("update_time", "pur_price", "sale_price") when given.
    // Empty when there is none or the call fails.
    static QCoro::Task<QList<PriceTrackListData>> loadListData(int page, int pageSize, bool asc,
                                                               std::optional<QString> sortKey = std::nullopt);
    // The same page with the whole result's row count the reply tells.
    static QCoro::Task<ReportPage<PriceTrackListData>> loadListPage(int page, int pageSize, bool asc,
                                                                   std::optional<QString> sortKey = std::nullopt);

    // One record per goods, partner and price level, in the server's order;
    // without a partner those of every partner, without a goods those of
    // every goods. Empty when there is none or the call fails.
    static QCoro::Task<QList<PriceTrackDetailData>> loadDetailData(std::optional<int> goodsId, int page, int pageSize,
                                                                   std::optional<TpData> tp);
    // The same page with the whole result's record count the reply tells.
    static QCoro::Task<ReportPage<PriceTrackDetailData>> loadDetailPage(std::optional<int> goodsId, int page,
                                                                       int pageSize, std::optional<TpData> tp);
};
