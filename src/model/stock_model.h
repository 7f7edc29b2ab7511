#pragma once

#include <QHash>

#include "entity/report/goods_jxc_info_entity.h"
#include "entity/report/goods_jxc_list_entity.h"
#include "entity/report/sn_track_entity.h"
#include "entity/report/stock_batch_exp_entity.h"
#include "entity/report/stock_history_entity.h"
#include "entity/report/stock_info_entity.h"
#include "entity/report/stock_list_entity.h"
#include "entity/report/stock_warn_list_entity.h"
#include "model/bill/cart_goods.h"
#include "model/report_page.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

// The server client of the stock reports: static calls only, nothing kept
// between them. A failed call shows the client's toast and gives an empty
// result (none for the stock of one goods).
class StockModel {
public:
    StockModel() = delete;

    // One page of goods with their stock; "whse_id", "class_id" and "barcode"
    // only when they restrict; "desc" is the field sorted by.
    static QCoro::Task<QList<StockListData>> loadStockList(int classId, int page, int pageSize, QString search,
                                                           bool showZero, QString sortKey, int whseId);
    // The same page with the whole result's sums and row count the reply tells.
    static QCoro::Task<ReportPage<StockListData>> loadStockListPage(int classId, int page, int pageSize,
                                                                    QString search, bool showZero, QString sortKey,
                                                                    int whseId);
    // The stock of one goods over its warehouses; an empty record when the
    // reply holds none, nothing when the call failed.
    static QCoro::Task<std::optional<StockInfoData>> loadStockInfo(int goodsId);
    // One page of the goods' stock ledger, of one warehouse unless 0; "q"
    // (bill code, remark, summary or partner name) only when a search is given.
    static QCoro::Task<QList<StockHistoryData>> loadStockHistory(int goodsId, int page, int pageSize, int whseId,
                                                                 QString search = QString());
    static QCoro::Task<ReportPage<StockHistoryData>> loadStockHistoryPage(int goodsId, int page, int pageSize,
                                                                          int whseId, QString search = QString());
    // Goods above ("upper") or below ("lower") their limits; "warn_type" always sent.
    static QCoro::Task<QList<StockWarnListData>> getWarnList(int page, int pageSize, QString warnType,
                                                             std::optional<int> whseId = std::nullopt);
    // The same page with the whole result's sums and row count the reply tells.
    static QCoro::Task<ReportPage<StockWarnListData>> getWarnListPage(int page, int pageSize, QString warnType,
                                                                      std::optional<int> whseId = std::nullopt);
    static QCoro::Task<QList<StockBatchExpData>> getBatchExpList(QString batchStr, int expState, QString goodsStr,
                                                                 int page, int pageSize,
                                                                 std::optional<int> whseId = std::nullopt);
    static QCoro::Task<ReportPage<StockBatchExpData>> getBatchExpListPage(QString batchStr, int expState,
                                                                          QString goodsStr, int page, int pageSize,
                                                                          std::optional<int> whseId = std::nullopt);
    // The bills of one serial number; no request for an empty number.
    static QCoro::Task<QList<SnTrackData>> snTrackList(int page, int pageSize, QString snCode);
    static QCoro::Task<ReportPage<SnTrackData>> snTrackListPage(int page, int pageSize, QString snCode);
    // Sets the goods' cost price in one warehouse (the service writes a cost
    // adjustment bill); toasts on success; ends when the request has.
    static QCoro::Task<> adjustCostPrice(int goodsId, int whseId, double costPrice);

    // The serial numbers the warehouse holds for one SKU (ids by SkuKey);
    // empty when it holds none or the call fails.
    static QCoro::Task<QStringList> loadSnStock(int goodsId, SkuIds ids, int whseId);
    // The purchase–sale–stock summary over [start, end]: one row per goods, of
    // one goods when `goodsId` is given; "q" only when `searchStr` is given.
    static QCoro::Task<QList<GoodsJxcListData>> getGoodsJxcList(QDateTime start, QDateTime end,
                                                                std::optional<int> goodsId, int page, int pageSize,
                                                                std::optional<QString> searchStr = std::nullopt);
    static QCoro::Task<ReportPage<GoodsJxcListData>> getGoodsJxcListPage(QDateTime start, QDateTime end,
                                                                         std::optional<int> goodsId, int page,
                                                                         int pageSize,
                                                                         std::optional<QString> searchStr = std::nullopt);
    // One goods' bill lines behind its purchase–sale–stock figures.
    static QCoro::Task<QList<GoodsJxcInfoData>> getGoodsJxcHistory(QDateTime start, QDateTime end, int goodsId,
                                                                   int page, int pageSize);
    static QCoro::Task<ReportPage<GoodsJxcInfoData>> getGoodsJxcHistoryPage(QDateTime start, QDateTime end,
                                                                            int goodsId, int page, int pageSize);
    // The standard text of a date-time in these queries: 2024-05-01 23:59:59.000.
    static QString queryTime(const QDateTime &time);

    static constexpr const char *kAdjusted = "货品成本调整成功！";
};
