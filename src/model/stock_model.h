#pragma once

#include "entity/report/goods_jxc_list_entity.h"
#include "model/bill/cart_goods.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// The server client of the stock reports that screens outside them ask for:
// static calls only. A failed call shows the client's toast and gives an empty result.
class StockModel {
public:
    StockModel() = delete;

    // The serial numbers the warehouse holds for one SKU (ids by SkuKey);
    // empty when it holds none or the call fails (the failure is toasted).
    static QCoro::Task<QStringList> loadSnStock(int goodsId, SkuIds ids, int whseId);
    // The purchase–sale–stock summary over [start, end]: one row per goods, of
    // one goods when `goodsId` is given; "q" only when `searchStr` is given.
    static QCoro::Task<QList<GoodsJxcListData>> getGoodsJxcList(QDateTime start, QDateTime end,
                                                                std::optional<int> goodsId, int page, int pageSize,
                                                                std::optional<QString> searchStr = std::nullopt);
    // The standard text of a date-time in these queries: 2024-05-01 23:59:59.000.
    static QString queryTime(const QDateTime &time);
};
