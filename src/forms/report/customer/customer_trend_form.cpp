/*
 * Shows customer counts per month or quarter as grouped bars, a hover tip and a grid, beside a
 * ring of customer levels. Two independent requests feed it: loadPage, the grid's query, fills
 * trend_, and loadLevels, started once by the constructor, fills levels_ and biggest_. Each ends
 * in rebuildCharts, which redraws from the members alone, so the replies may land in either order.
 * A tab change goes through choose, which sets dateType_ and reloads the trend but leaves the
 * levels as they are.
 */
#include "forms/report/customer/customer_trend_form.h"

#include "forms/report/report_charts.h"
#include "model/cust_total_model.h"
#include "util/pub_function.h"
#include "util/report_chart_theme.h"
#include "util/theme.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/layout/flex_list.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QHBoxLayout>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

namespace customer_trend_form {
namespace {

// Cuts the fraction off instead of rounding, so 12.9 reads "12"; the value has to fit a qint64.
QString whole(double v) { return QString::number(static_cast<qint64>(std::trunc(v))); }

// Ties a grid field, a legend text and a colour to the member that holds the figure, so one loop
// can serve legend, bars and columns alike.
struct Series {
    const char *field;
    const char *legend;
    QColor colour;
    double CustomerTrendData::*value;
};
// The order is a contract: the constructor pairs titles[] with this list by index and sums only
// the first two columns in the footer. A fifth entry needs a fifth title there, or the loop reads
// past the array.
QList<Series> seriesList() {
    return {{"new_count", "新客户", ReportChartColor::trendNew(), &CustomerTrendData::newCount},
            {"new_trade_count", "新增交易", ReportChartColor::trendNewTrade(), &CustomerTrendData::newTradeCount},
            {"trade_count", "活跃客户", ReportChartColor::trendTrade(), &CustomerTrendData::tradeCount},
            {"Lazy_count", "沉寂客户", RGB::primary, &CustomerTrendData::lazyCount}};
}

QFont axisFont() {
    QFont f;
    // Converts 11 pixels at 96 dpi to points: 11 * 72 / 96 = 8.25.
    f.setPointSizeF(11 * 72.0 / 96);
    return f;
}

} // namespace
} // namespace customer_trend_form


CustomerTrendForm::CustomerTrendForm(QWidget *parent)
    : ReportFrame(QStringLiteral("客户趋势分析"), QStringLiteral("用于统计一段时间内的客户新增及流失状况"), parent) {
    setObjectName(QStringLiteral("CustomerTrendForm"));
    QHBoxLayout *head = this->head();
    head->addSpacing(30);
    head->addWidget(textView(QStringLiteral("统计维度："), TST::body()));
    // The tab bar's callback holds a guarded pointer, so a call that comes after the form is gone
    // does nothing.
    QPointer<CustomerTrendForm> self(this);
    tabs_ = new TextTabBar({.tabs = {QStringLiteral("月"), QStringLiteral("季")}, .onChanged = [self](int i) {
                                if (self)
                                    self->choose(i);
                            }});
    head->addWidget(tabs_, 0, Qt::AlignRight | Qt::AlignVCenter);

    auto *charts = new QHBoxLayout;
    charts->setContentsMargins(20, 0, 10, 0);
    charts->setSpacing(0);
    chartHolder_ = new QWidget;
    chartColumn_ = new QVBoxLayout(chartHolder_);
    chartColumn_->setContentsMargins(0, 0, 10, 0);
    // The stretch of 1 gives the chart the spare width; the legend keeps its 100 pixels.
    charts->addWidget(chartHolder_, 1);
    auto *legend = new QWidget;
    legend->setFixedWidth(100);
    auto *legendColumn = new QVBoxLayout(legend);
    legendColumn->setContentsMargins(0, 0, 0, 0);
    for (const customer_trend_form::Series &s : customer_trend_form::seriesList()) {
        auto *t = textView(QString::fromUtf8(s.legend), {.fontSize = 13.6, .fontWeight = 700, .color = s.colour});
        t->setObjectName(QStringLiteral("legend"));
        legendColumn->addWidget(t, 0, Qt::AlignHCenter);
    }
    charts->addWidget(legend, 0, Qt::AlignVCenter);
    charts->addSpacing(100);
    summary_ = new QWidget;
    summaryColumn_ = new QVBoxLayout(summary_);
    summaryColumn_->setContentsMargins(0, 0, 0, 0);
    charts->addWidget(summary_, 0, Qt::AlignVCenter);
    ring_ = new ReportCharts::RingChart(200, 45, 10);
    ring_->setObjectName(QStringLiteral("levelRing"));
    charts->addWidget(ring_);
    column()->addLayout(charts);

    FormGridColumns cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(MosraColumn::make({.title = QStringLiteral("日期"), .field = QStringLiteral("date"), .width = 100}));
    // Column titles, matched by index with seriesList(); they are worded differently from the
    // legend texts, so both lists need care when a series moves.
    const char *titles[] = {"新增客户", "新增有交易客户", "有交易客户", "沉寂客户"};
    const QList<customer_trend_form::Series> series = customer_trend_form::seriesList();
    for (int i = 0; i < series.size(); ++i) {
        auto c = MosraColumn::make({.title = QString::fromUtf8(titles[i]),
                                    .field = QLatin1String(series[i].field),
                                    .type = MosraColumnType::decimal({.decimalPoint = 0, .emptyZero = true}),
                                    .width = 100,
                                    .textAlign = MosraColumnTextAlign::right});
        // New customers add up over the periods; those trading or dormant in each are counted again.
        c->showTotal = i < 2;
        cols->append(std::move(c));
    }
    auto *gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(10, 10, 10, 10);
    column()->addLayout(gridBox, 1);
    build({.columns = cols,
           .query = pagesOf(this, &CustomerTrendForm::loadPage),
           .layoutKey = QString::fromLatin1(kLayoutKey),
           .place = gridBox});
    // Draws the empty state before a reply is in. ring_, chartColumn_ and summaryColumn_ must
    // exist by now, since rebuildCharts uses them unchecked.
    rebuildCharts();
    // Dropping the task at the end of the constructor does not cancel it; the coroutine runs on by
    // itself and therefore guards its own access to the form.
    auto levels = loadLevels();
    Q_UNUSED(levels);
}

// A missing count reads as 0. The strict comparison keeps the first of equals: counts 3, 7, 7 give
// index 1, while an empty list or all zeros give none.
std::optional<int> CustomerTrendForm::biggestOf(const QList<CustomerLevelCountData> &levels) {
    std::optional<int> best;
    double max = 0;
    for (int i = 0; i < levels.size(); ++i)
        if (levels[i].count.value_or(0) > max) {
            max = levels[i].count.value_or(0);
            best = i;
        }
    return best;
}

// The share sets a count from the levels request against a total from the trend request, so it
// needs both replies and stays empty until they are in.
QString CustomerTrendForm::centreText(const QList<CustomerTrendData> &trend, const QList<CustomerLevelCountData> &levels,
                                      std::optional<int> biggest) {
    if (trend.isEmpty() || !biggest || *biggest >= levels.size())
        return QString();
    // The last entry of the trend stands for the end of the period, so the list has to be in date
    // order.
    const double all = trend.last().allCount;
    const CustomerLevelCountData &level = levels[*biggest];
    const QString name = level.levelName.value_or(QString());
    // Without customers at the period's end there is no share to show.
    if (!(all > 0))
        return name;
    // With 50 customers in the level and 200 in all, 50 / 200 * 100 puts 25 through roundToTotal,
    // followed by the percent sign and the name on a second line.
    return roundToTotal(level.count.value_or(0) / all * 100) + QStringLiteral("%\n") + name;
}

// Lists the four figures in the order of the bars, one to a line, with fractions cut off.
QString CustomerTrendForm::tipText(const CustomerTrendData &p) {
    return QStringLiteral("新增：") + customer_trend_form::whole(p.newCount) + QStringLiteral("\n新增交易：") + customer_trend_form::whole(p.newTradeCount)
           + QStringLiteral("\n活跃：") + customer_trend_form::whole(p.tradeCount) + QStringLiteral("\n沉寂：") + customer_trend_form::whole(p.lazyCount);
}

// Tab 0 is the month, every other index the quarter. dateType_ must change before the reload,
// because loadPage reads it when it starts.
void CustomerTrendForm::choose(int tab) {
    dateType_ = tab == 0 ? QStringLiteral("month") : QStringLiteral("quarter");
    reload();
}

QCoro::Task<> CustomerTrendForm::loadLevels() {
    QPointer<CustomerTrendForm> self(this);
    auto loading = CustTotalModel::levelCount();
    QList<CustomerLevelCountData> levels = co_await loading;
    // The form may have been closed during the wait, so members are touched only after this check
    // and through self.
    if (!self)
        co_return;
    self->levels_ = std::move(levels);
    // biggest_ is an index into levels_, so the two must be replaced together.
    self->biggest_ = biggestOf(self->levels_);
    self->rebuildCharts();
}

QCoro::Task<QList<FormRecord>> CustomerTrendForm::loadPage(int page, int pageSize) {
    Q_UNUSED(pageSize);
    // The trend comes whole: a second page would repeat it.
    if (page > 1)
        co_return {};
    QPointer<CustomerTrendForm> self(this);
    // Numbers each first-page request. If month takes 1 and quarter takes 2 before month has
    // answered, the late month reply finds 1 != 2 and returns no rows, leaving trend_ to the
    // quarter. Later pages return before this line and so do not outdate a running request.
    const quint64 gen = ++generation_;
    auto loading = CustTotalModel::trendList(dateType_);
    QList<CustomerTrendData> trend = co_await loading;
    if (!self || gen != self->generation_)
        co_return {};
    self->trend_ = std::move(trend);
    self->rebuildCharts();
    QList<FormRecord> rows;
    for (const CustomerTrendData &p : self->trend_)
        rows << p.toJson();
    co_return rows;
}

// Tears down both columns and builds them again from trend_, levels_ and biggest_; the ring alone
// is kept and given new sections.
void CustomerTrendForm::rebuildCharts() {
    ::clearLayout(chartColumn_);
    auto *heading = textView(QStringLiteral("客户趋势"), TST::labelBold());
    chartColumn_->addWidget(heading);
    // Both pointers belong to the previous drawing. Null makes showTip and eventFilter hold still
    // until a new chart is in place, or for good when there is no trend.
    bars_ = nullptr;
    tip_ = nullptr;
    if (!trend_.isEmpty()) {
        QChart *chart = ReportCharts::plainChart(150);
        auto *series = new QBarSeries;
        series->setObjectName(QStringLiteral("trendBars"));
        // The highest value over all four series, as they share one vertical axis.
        double top = 0;
        QStringList dates;
        for (const customer_trend_form::Series &s : customer_trend_form::seriesList()) {
            auto *set = new QBarSet(QString::fromUtf8(s.legend));
            set->setColor(s.colour);
            for (const CustomerTrendData &p : trend_) {
                set->append(p.*(s.value));
                top = std::max(top, p.*(s.value));
            }
            // The index names the period and not the series, so whichever of the four bars is
            // hovered, the same tip comes up.
            connect(set, &QBarSet::hovered, this, [this](bool on, int index) { showTip(index, on); });
            series->append(set);
        }
        for (const CustomerTrendData &p : trend_)
            dates << p.date;
        chart->addSeries(series);
        auto *x = new QBarCategoryAxis;
        // QBarCategoryAxis skips a label it already holds, so labels and bar groups stay aligned
        // only while the dates are distinct.
        x->append(dates);
        x->setGridLineVisible(false);
        x->setLabelsFont(customer_trend_form::axisFont());
        x->setLabelsColor(ThemeColor::text());
        x->setLinePen(QPen(ReportChartColor::axisEdge(), 1));
        auto *y = new QValueAxis;
        // With nothing but zeros the range becomes 0 to 1, as an axis from 0 to 0 has no extent.
        y->setRange(0, top > 0 ? top : 1);
        y->applyNiceNumbers();
        // applyNiceNumbers may move both ends; this pins the bars' base to 0 again.
        y->setMin(0);
        y->setGridLineVisible(false);
        y->setLabelFormat(QStringLiteral("%.0f"));
        y->setLabelsFont(customer_trend_form::axisFont());
        y->setLabelsColor(ThemeColor::text());
        y->setLinePen(QPen(ReportChartColor::axisEdge(), 1));
        // Qt attaches an axis to a series only when both are already in the same chart, hence
        // addSeries, addAxis, then attachAxis.
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
        // Four rods of 10 and 2 between them in each group.
        ReportCharts::keepRodWidth(chart, series, int(trend_.size()), 10, 2, ThemeColor::scaffoldBackground());
        bars_ = ReportCharts::chartView(chart, QStringLiteral("trendChart"));
        bars_->setFixedHeight(140);
        // Without tracking, move events arrive only while a button is held, and hovering needs
        // them all the time.
        bars_->setMouseTracking(true);
        bars_->viewport()->setMouseTracking(true);
        bars_->installEventFilter(this);
        tip_ = ReportCharts::tipBox(bars_, QStringLiteral("trendTip"));
        chartColumn_->addWidget(bars_);
    } else {
        // As high as the chart would be, so the layout doesn't jump when data arrives.
        chartColumn_->addSpacing(140);
    }

    ::clearLayout(summaryColumn_);
    if (!trend_.isEmpty()) {
        auto *total = textView(QStringLiteral("客户总数 ") + customer_trend_form::whole(trend_.last().allCount) + QStringLiteral(" 家"),
                               TST::contentBold());
        total->setObjectName(QStringLiteral("customerTotal"));
        summaryColumn_->addWidget(total);
        summaryColumn_->addSpacing(20);
        for (int i = 0; i < levels_.size(); ++i) {
            const CustomerLevelCountData &l = levels_[i];
            // The palette index is the level's index, as in the ring below, so a line and its
            // section share a colour.
            auto *line = textView(l.levelName.value_or(QString()) + QStringLiteral("：") + QString::number(l.count.value_or(0))
                                      + QStringLiteral("家"),
                                  {.fontSize = 12, .color = ReportChartColor::palette(i)});
            line->setObjectName(QStringLiteral("levelLine"));
            summaryColumn_->addWidget(line);
        }
    }
    // Stays empty when no level has a count above 0, which also clears an earlier ring.
    QList<ReportCharts::RingSection> sections;
    if (biggest_)
        for (int i = 0; i < levels_.size(); ++i)
            sections.append({levels_[i].count.value_or(0), ReportChartColor::palette(i)});
    ring_->setSections(sections);
    const QString centre = centreText(trend_, levels_, biggest_);
    ring_->setCentre(centre, biggest_ ? ReportChartColor::palette(*biggest_) : ThemeColor::text());
}

// Hides the tip when the pointer leaves the whole view, in addition to the bars' own hover signal.
// The event is passed on, not consumed.
bool CustomerTrendForm::eventFilter(QObject *o, QEvent *e) {
    if (o == bars_ && e->type() == QEvent::Leave && tip_)
        tip_->hide();
    return QWidget::eventFilter(o, e);
}

// Also the way to hide the tip: a hover that ends or an index outside trend_ takes the first
// branch.
void CustomerTrendForm::showTip(int index, bool on) {
    if (!tip_ || !bars_ || index < 0 || index >= trend_.size() || !on) {
        if (tip_)
            tip_->hide();
        return;
    }
    ReportCharts::setTipText(tip_, tipText(trend_[index]));
    // Category i sits at x = i on a bar category axis, so this is the middle of the group.
    const QPointF group = bars_->chart()->mapToPosition(QPointF(index, 0));
    // Centres the tip on the group and keeps it inside the view. In a view of 600 with a tip of
    // 120, a group at 30 gives -30, held at 0, and one at 580 gives 520, held at 480. The inner
    // max keeps the upper bound from falling below 0, which std::clamp forbids.
    const int x = std::clamp(int(group.x()) - tip_->width() / 2, 0, std::max(0, bars_->width() - tip_->width()));
    tip_->move(x, 0);
    tip_->show();
    tip_->raise();
}
