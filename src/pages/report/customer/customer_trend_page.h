#pragma once

#include "entity/base/customer_level_count_entity.h"
#include "entity/report/customer_trend_entity.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class DecoratedBox;
class QChartView;
class QScrollArea;
class QVBoxLayout;
class SuperRichText;
class TextTabBar;
namespace ReportCharts {
class RingChart;
}

// "客户趋势分析" in the phone layout: the number of customers, their price
// levels as a ring, a stacked bar per month or quarter and the periods, newest
// first, whose counts open the customers behind them.
class CustomerTrendPage : public QWidget {
    Q_OBJECT
public:
    explicit CustomerTrendPage(QWidget *parent = nullptr);

    const QString &dateType() const { return dateType_; }
    // Oldest first, as the bars stand.
    const QList<CustomerTrendData> &trend() const { return trend_; }
    const CustomerTrendData &summary() const { return summary_; }
    const QList<CustomerLevelCountData> &levels() const { return levels_; }
    int biggestLevel() const { return biggest_; }
    bool isLoading() const { return loading_; }

    TextTabBar *tabBar() const { return tabs_; }
    SuperRichText *totalText() const { return total_; }
    ReportCharts::RingChart *ringChart() const { return ring_; }
    QChartView *barChart() const { return bars_; }
    DecoratedBox *tip() const { return tip_; }
    QScrollArea *scrollArea() const { return scroll_; }
    QWidget *levelCard() const { return levelCard_; }
    // The period rows, newest first.
    QList<QWidget *> periodRows() const;

    // The biggest level (earlier of a tie), 0 when none is above 0.
    static int biggestOf(const QList<CustomerLevelCountData> &levels);
    // The biggest level's share of `all`, "%", a new line and its name; only its name without customers.
    static QString centreText(const CustomerLevelCountData &level, double all);
    // A count as its button shows it: no ".0" on whole values.
    static QString countText(double v);

    void choose(int tab);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QCoro::Task<> load();
    void rebuild();
    void rebuildChart();
    QWidget *buildLevelCard();
    QWidget *buildPeriodCard();
    void showTip(int index);
    void openDetail(const CustomerTrendData &period, const QString &kind);

    QString dateType_ = QStringLiteral("month");
    QList<CustomerTrendData> trend_;
    CustomerTrendData summary_;
    std::optional<double> top_;
    QList<CustomerLevelCountData> levels_;
    int biggest_ = 0;
    bool loading_ = false;
    bool started_ = false;
    quint64 generation_ = 0;

    TextTabBar *tabs_ = nullptr;
    SuperRichText *total_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *cards_ = nullptr;
    ReportCharts::RingChart *ring_ = nullptr;
    QVBoxLayout *chartSlot_ = nullptr;
    QChartView *bars_ = nullptr;
    DecoratedBox *tip_ = nullptr;
    QWidget *periodCard_ = nullptr;
    QWidget *levelCard_ = nullptr;
};
