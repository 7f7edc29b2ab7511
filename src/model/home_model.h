#pragma once

#include "entity/home/block_sale_entity.h"
#include "entity/home/cust_debt_entity.h"
#include "entity/home/customer_lost_entity.h"
#include "entity/home/desktop_total_entity.h"
#include "entity/home/goods_exp_warn_entity.h"
#include "entity/home/goods_rank_entity.h"
#include "entity/home/goods_stock_warn_entity.h"
#include "entity/home/money_account_entity.h"
#include "entity/home/my_performance_entity.h"
#include "entity/home/sale_trend_entity.h"
#include "entity/home/stock_ratio_entity.h"
#include "entity/report/customer_birthday_entity.h"
#include "entity/report/performance_entity.h"

#include <QDateTime>
#include <QList>

#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

// Server calls of the desktop home tab.
class HomeModel {
public:
    HomeModel() = delete;

    // The business totals of the home tab; none when the call failed (the
    // client's toast has then shown why).
    static QCoro::Task<std::optional<DesktopTotalData>> desktopTotal();
    // Today's sales and receipts; none when the call failed or the reply had no data.
    static QCoro::Task<std::optional<BlockSaleData>> blockSale();
    // The sales and receipts of the last 30 days ("day") or 12 months
    // ("month"), newest first; none when the call failed.
    static QCoro::Task<std::optional<QList<SaleTrendData>>> saleTrend(QString dateType, int pageSize);
    // The stock by goods class and warehouse; none when the call failed.
    static QCoro::Task<std::optional<QList<StockRatioData>>> stockRatio();
    // The best-selling goods by "total" or "qty"; none when the call failed.
    static QCoro::Task<std::optional<QList<GoodsRankData>>> goodsRank(QString rankType);
    // The signed-in user's daily sales of a period ("month" or "quarter");
    // none when the call failed, an empty record when the reply had no data.
    static QCoro::Task<std::optional<MyPerformanceData>> myPerformance(QDateTime begin, QDateTime end,
                                                                       QString dateType);
    // The customers who owe money; none when the call failed, empty when the reply had no data.
    static QCoro::Task<std::optional<QList<CustDebtData>>> customerDebt();
    // The first five customers without trade since `start`; none when the call failed.
    static QCoro::Task<std::optional<QList<CustomerLostData>>> customerLost(QDateTime start, QDateTime end);
    // The first five customers whose birthday is near; none when the call failed.
    static QCoro::Task<std::optional<QList<CustomerBirthdayData>>> customerBirthday();
    // The five best-selling staff members of a period; none when the call
    // failed, empty when the reply had no data.
    static QCoro::Task<std::optional<QList<PerformanceData>>> ownerSale(QDateTime start, QDateTime end);
    // The goods outside their stock limits; none when the call failed or the reply had no data.
    static QCoro::Task<std::optional<GoodsStockWarnData>> goodsStockWarn();
    // The batches near or past expiry; none when the call failed or the reply had no data.
    static QCoro::Task<std::optional<QList<GoodsExpWarnData>>> goodsExpWarn();
    // Each money account's receipts and payments between the two times; none
    // when the call failed, empty when the reply had no data.
    static QCoro::Task<std::optional<QList<MoneyAccountData>>> moneyAccount(QDateTime start, QDateTime end);
    // The firm's hits for a text, grouped by kind in the reply's key order;
    // none for a blank text (nothing sent) and after a failed call (toast shown).
    static QCoro::Task<std::optional<nlohmann::ordered_json>> homeSearch(QString str);
};
