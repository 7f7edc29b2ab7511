#pragma once

#include "entity/home/block_sale_entity.h"
#include "entity/home/sale_trend_entity.h"
#include "forms/home/block/home_block_state.h"
#include "widgets/text/number_animation.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QPointer>

class QWidget;

// What the trend chart draws of one reply: the value range, the two sums and
// the two lines, the newest period at the right end.
struct SaleTrendChartData {
    double lowest = 0;
    double highest = 0;
    double saleSum = 0;
    double cashSum = 0;
    QList<QPointF> sales;
    QList<QPointF> receipts;
};

namespace SaleTrendAxis {
// The top of the value axis: a fifth above the highest value, cut to tens,
// and the next ten beyond the highest value when that cut falls below it.
double top(double highest);
// The bottom likewise, toward the negative side.
double bottom(double lowest);
} // namespace SaleTrendAxis

SaleTrendChartData saleTrendChart(const QList<SaleTrendData> &records);
// The line chart of the figures, 200 high, answering no pointer.
QWidget *saleTrendChartView(const SaleTrendChartData &data);

// "今日销售金额": today's amount counting up, the bill count and the receipts.
class BlockSale : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockSale(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    const BlockSaleData &saleData() const { return saleData_; }
    NumberAnimation *counter() const { return counter_; }
    void tapCard();
    void tapReceipts();

protected:
    QWidget *buildBody() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    static BlockSaleData foreCopy();
    void counted();
    void redraw();
    BlockSaleData saleData_;
    double counterFrom_ = 0;
    QPointer<NumberAnimation> counter_;
    QPointer<QWidget> decorIcon_;
    int generation_ = 0;
};

// "销售回款趋势": the sales and receipts of the last 30 days or 12 months.
class BlockSaleTrend : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockSaleTrend(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    QCoro::Task<> loadSaleData(QString kind);
    QString kind() const { return kind_; }
    int pageSize() const { return kind_ == QLatin1String("month") ? 12 : 30; }
    const std::optional<SaleTrendChartData> &chartData() const { return chart_; }
    TextTabBar *tabs() const { return tabs_; }
    QWidget *chartView() const { return chartView_; }
    void tapChart();

protected:
    QWidget *buildBody() override;

private:
    QString kind_ = QStringLiteral("day");
    std::optional<SaleTrendChartData> chart_;
    QPointer<TextTabBar> tabs_;
    QWidget *chartView_ = nullptr;
    int generation_ = 0;
};
