#pragma once

#include "entity/base/customer_level_count_entity.h"
#include "entity/report/customer_trend_entity.h"
#include "forms/report/report_frame.h"

#include <optional>
#include <qcoro/qcorotask.h>

class DecoratedBox;
class QChartView;
class QHBoxLayout;
class QVBoxLayout;
class TextTabBar;
namespace ReportCharts {
class RingChart;
}

// "客户趋势分析": new, trading and dormant customers per month or quarter as
// bars and a grid, beside the number of customers and their price levels as a ring.
class CustomerTrendForm : public ReportFrame {
    Q_OBJECT
public:
    explicit CustomerTrendForm(QWidget *parent = nullptr);

    static constexpr const char *kLayoutKey = "customer_trend_form";

    const QString &dateType() const { return dateType_; }
    const QList<CustomerTrendData> &trend() const { return trend_; }
    const QList<CustomerLevelCountData> &levels() const { return levels_; }
    std::optional<int> biggestLevel() const { return biggest_; }
    FormGridController *gridController() const { return controller(); }
    TextTabBar *tabBar() const { return tabs_; }
    QChartView *barChart() const { return bars_; }
    ReportCharts::RingChart *ringChart() const { return ring_; }
    DecoratedBox *tip() const { return tip_; }

    // The index of the level with the largest count (the earlier one of a tie); none when none is above 0.
    static std::optional<int> biggestOf(const QList<CustomerLevelCountData> &levels);
    // The biggest level's share of the last period's customers, "%" and its name; empty when it cannot be read.
    static QString centreText(const QList<CustomerTrendData> &trend, const QList<CustomerLevelCountData> &levels,
                              std::optional<int> biggest);
    static QString tipText(const CustomerTrendData &p);

    void choose(int tab);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QCoro::Task<> loadLevels();
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void rebuildCharts();
    void showTip(int index, bool on);

    QString dateType_ = QStringLiteral("month");
    QList<CustomerTrendData> trend_;
    QList<CustomerLevelCountData> levels_;
    std::optional<int> biggest_;
    quint64 generation_ = 0;
    TextTabBar *tabs_ = nullptr;
    QWidget *chartHolder_ = nullptr;
    QVBoxLayout *chartColumn_ = nullptr;
    QWidget *summary_ = nullptr;
    QVBoxLayout *summaryColumn_ = nullptr;
    QChartView *bars_ = nullptr;
    DecoratedBox *tip_ = nullptr;
    ReportCharts::RingChart *ring_ = nullptr;
};
