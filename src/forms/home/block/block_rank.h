#pragma once

#include "entity/home/goods_rank_entity.h"
#include "entity/home/my_performance_entity.h"
#include "forms/home/block/home_block_state.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QDate>
#include <QDateTime>
#include <QList>

class QWidget;

// One bar of the own-performance chart.
struct PerformanceBar {
    QDate day;
    double total = 0;
    bool operator==(const PerformanceBar &) const = default;
};

struct PerformanceBars {
    QList<PerformanceBar> bars;
    double lowest = 0;
    double highest = 0;
};

// The days of the requested period from its first day up to today (never
// beyond the period's end), each with the total of its first entry.
PerformanceBars performanceBars(const QDateTime &begin, const QDateTime &end, const QDate &today,
                                const QList<Opt<MyPerformanceDataSaleList>> &saleList);

// "销售排行": the best-selling goods by amount or quantity.
class BlockGoodsRank : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockGoodsRank(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    QCoro::Task<> loadRankList(QString kind);
    QString kind() const { return kind_; }
    const QList<GoodsRankData> &rows() const { return rows_; }
    TextTabBar *tabs() const { return tabs_; }
    void tapRow(int index);
    void tapMore();
    // The picture address of a goods photo: an object name or a web address, with the crop.
    static QString photoStyle() { return QStringLiteral("?imageMogr2/crop/200x200/gravity/center"); }

protected:
    QWidget *buildBody() override;

private:
    QString kind_ = QStringLiteral("total");
    QList<GoodsRankData> rows_;
    QPointer<TextTabBar> tabs_;
    int generation_ = 0;
};

// "我的业绩": the signed-in user's daily sales of the month or quarter.
class BlockMyPerformance : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockMyPerformance(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    // 0 "月", 1 "季": sets the period and reloads.
    void choose(int tab);
    QString period() const { return period_; }
    QDateTime begin() const { return begin_; }
    QDateTime end() const { return end_; }
    const PerformanceBars &bars() const { return bars_; }
    std::optional<double> sumTotal() const { return sumTotal_; }
    TextTabBar *tabs() const { return tabs_; }
    QWidget *chartView() const { return chartView_; }

protected:
    QWidget *buildBody() override;

private:
    QString period_ = QStringLiteral("月");
    QDateTime begin_;
    QDateTime end_;
    PerformanceBars bars_;
    std::optional<double> sumTotal_;
    QPointer<TextTabBar> tabs_;
    QWidget *chartView_ = nullptr;
    int generation_ = 0;
};
