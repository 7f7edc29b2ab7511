#pragma once

#include "entity/home/cust_debt_entity.h"
#include "entity/home/customer_lost_entity.h"
#include "entity/report/customer_birthday_entity.h"
#include "entity/report/customer_trend_entity.h"
#include "forms/home/block/home_block_state.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QList>
#include <QPointer>
#include <QString>

class QChart;
class QFont;
class QStackedBarSeries;
class QWidget;

// The three stacked parts of one trend bar, bottom up: dormant customers,
// active customers, and the rest up to all customers.
struct TrendSegments {
    double dormant = 0;
    double active = 0;
    double rest = 0;
    bool operator==(const TrendSegments &) const = default;
};

namespace CustomerTrendChart {
TrendSegments segments(const CustomerTrendData &point);
// The top of the value axis: the highest bar of all points (at least 1), so
// no earlier bar runs out of the chart.
double top(const QList<CustomerTrendData> &points);
// The bar's width as the Part draws it, from the width the chart spans.
double barWidth(double spanWidth);
// The tooltip of one bar.
QString tipText(const CustomerTrendData &point);
// One stacked bar per point ("trendBars"): the dormant, active and rest sets, bottom up.
QStackedBarSeries *bars(const QList<CustomerTrendData> &points);
// The bars' axes: their positions below, 0 to `top` on the left (with its edge line) and on the right.
void addAxes(QChart *chart, QStackedBarSeries *series, double top, const QFont &font);
} // namespace CustomerTrendChart

// "客户趋势": new, active and dormant customers per month or quarter.
class BlockCustomerTrend : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockCustomerTrend(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    // 0 "月", 1 "季": sets the date type and reloads.
    void choose(int tab);
    QString dateType() const { return dateType_; }
    const QList<CustomerTrendData> &points() const { return points_; }
    const CustomerTrendData &lastPoint() const { return last_; }
    double top() const { return top_; }
    double barWidth() const { return barWidth_; }
    TextTabBar *tabs() const { return tabs_; }
    QWidget *chartView() const { return chartView_; }
    // Shows the tooltip of bar `index` (what touching the bar does); -1 hides it.
    void showTip(int index);
    QWidget *tip() const { return tip_; }
    void tapCard();

protected:
    QWidget *buildBody() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fitBars();
    QString dateType_ = QStringLiteral("month");
    QList<CustomerTrendData> points_;
    CustomerTrendData last_;
    double top_ = 1;
    double barWidth_ = 1;
    QPointer<TextTabBar> tabs_;
    QPointer<QWidget> chartView_;
    QPointer<QWidget> tip_;
    int generation_ = 0;
};

// "客户欠款": the customers who owe money, with their total.
class BlockCustomerDebt : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockCustomerDebt(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    const QList<CustDebtData> &rows() const { return rows_; }
    double total() const { return total_; }
    void tapRow(int index);
    void tapMore();

protected:
    QWidget *buildBody() override;

private:
    QList<CustDebtData> rows_;
    double total_ = 0.0;
    int generation_ = 0;
};

// "新增流失客户": customers without trade for the firm's lost-customer days.
class BlockCustomerLost : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockCustomerLost(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    const QList<CustomerLostData> &rows() const { return rows_; }
    QCoro::Task<> tapRow(int index);
    void tapMore();

protected:
    QWidget *buildBody() override;

private:
    QList<CustomerLostData> rows_;
    int generation_ = 0;
};

// The customers whose birthday falls within the firm's notice days.
class BlockCustomerBirthday : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockCustomerBirthday(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    const QList<CustomerBirthdayData> &rows() const { return rows_; }
    QCoro::Task<> tapRow(int index);
    void tapMore();

protected:
    QWidget *buildBody() override;

private:
    QList<CustomerBirthdayData> rows_;
    int generation_ = 0;
};
