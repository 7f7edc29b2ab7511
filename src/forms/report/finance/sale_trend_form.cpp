/*
 * Shows sales and collections over days or months as two running totals, a chart of two curves and
 * a paged grid. The grid's loader, loadPage(), feeds them all: it adds the rows of a page to the
 * shared list and totals, redraws the head and chart, and hands the same rows to the grid, so the
 * chart grows as further pages load. Switching between day and month empties that shared state and
 * raises a generation number, by which replies to the earlier kind are recognised and dropped. The
 * chart comes from a static builder that needs no form, in a view that paints the shadows and date
 * labels itself.
 */
#include "forms/report/finance/sale_trend_form.h"

#include "forms/report/report_charts.h"
#include "model/finance_model.h"
#include "pages/report/sale_trend/sale_trend_detail_page.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/report_chart_theme.h"
#include "util/theme.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/routes/routes.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QSplineSeries>
#include <QValueAxis>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <cmath>

namespace sale_trend_form {
// A sum of a reply's figures past the range of doubles has no text (rounding refuses it).
inline QString sumText(double v) { return std::isfinite(v) ? roundToTotal(v) : QString(); }
namespace {

// The head texts wrap their figure in a pair of these marks and register the same mark with a
// style, so the two places have to agree.
const QString kMark = QStringLiteral("┋");

// Falls back to 2 when there is no configuration or it sets no value. The result is read once,
// when the grid's columns are built, so a later change does not reach a form that is already open.
int priceDecimals() {
    return Firm::config && Firm::config->decimalPrice.isSet() ? *Firm::config->decimalPrice : 2;
}

// Turns 11 pixels at 96 per inch into points: 11 × 72 / 96 = 8.25. The value axis and the
// hand-drawn date labels share this font, so they match.
QFont axisFont() {
    QFont f;
    f.setPointSizeF(11 * 72.0 / 96);
    return f;
}

// The curves' view: their shadows painted under them, and the "MM-dd" labels
// under the plot drawn by hand (a category axis refuses repeated labels).
class TrendChartView : public QChartView {
public:
    // Keeps its own copy of the rows, because the form clears and extends its list while a view
    // exists. The chart's animation options are read here once, so they must be set before the
    // view is made.
    TrendChartView(QChart *chart, QList<SaleTrendData> rows, bool monthly)
        : QChartView(chart), rows_(std::move(rows)), monthly_(monthly) {
        // The shadows come in as the curves rise, over the curves' own animation.
        if (chart->animationOptions() & QChart::SeriesAnimations) {
            auto *fade = new QVariantAnimation(this);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            fade->setDuration(chart->animationDuration());
            fade->setEasingCurve(QEasingCurve::Linear);
            connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                shadowOpacity_ = v.toDouble();
                viewport()->update();
            });
            // Starts the shadow invisible, so the first paint does not show it ahead of the
            // curves. Without animation the field keeps its initial 1 and the shadow is there at
            // once.
            shadowOpacity_ = 0;
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

protected:
    void drawBackground(QPainter *p, const QRectF &rect) override {
        QChartView::drawBackground(p, rect);
        if (shadowOpacity_ <= 0)
            return;
        const QSize size = viewport()->size();
        const QRectF plot = chart()->plotArea();
        const QColor colour = ThemeColor::shadow();
        // The shadow image is kept and made again only when the view's size, the plot area or the
        // theme's shadow colour changes. The points are not part of this test, since the form
        // builds a new view whenever its rows change.
        if (shadow_.isNull() || shadowSize_ != size || shadowPlot_ != plot || shadowColour_ != colour) {
            QList<QPainterPath> paths;
            for (QAbstractSeries *s : chart()->series()) {
                // Just point-based series have a path to shade; another kind of series is passed
                // over.
                auto *curve = qobject_cast<QXYSeries *>(s);
                if (!curve)
                    continue;
                QList<QPointF> at;
                at.reserve(curve->count());
                for (const QPointF &v : curve->points())
                    at << chart()->mapToPosition(v, curve);
                paths << ReportCharts::curvePath(at);
            }
            shadow_ = ReportCharts::lineShadow(paths, size, colour, 2, 10);
            shadowSize_ = size;
            shadowPlot_ = plot;
            shadowColour_ = colour;
        }
        p->save();
        // The fade is applied while painting, so its steps reuse one image instead of computing
        // the shadow again for each frame.
        p->setOpacity(shadowOpacity_);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawImage(QRectF(QPointF(0, 0), QSizeF(size)), shadow_);
        p->restore();
    }

    void drawForeground(QPainter *p, const QRectF &rect) override {
        QChartView::drawForeground(p, rect);
        const QRectF plot = chart()->plotArea();
        p->save();
        p->setFont(axisFont());
        p->setPen(ThemeColor::text());
        const QFontMetrics fm(p->font());
        // The positions may fall between two rows; axisLabel() turns each into the row it belongs
        // to.
        for (double x : SaleTrendForm::labelPositions(int(rows_.size()))) {
            const QPointF at = chart()->mapToPosition(QPointF(x, 0));
            const QString label = SaleTrendForm::axisLabel(rows_, x, monthly_);
            const int w = fm.horizontalAdvance(label);
            // Centres the text on its x. drawText takes the baseline, so the ascent is added to
            // put the top of the text 4 below the plot, within the bottom margin that trendChart()
            // reserves.
            p->drawText(QPointF(at.x() - w / 2.0, plot.bottom() + 4 + fm.ascent()), label);
        }
        p->restore();
    }

private:
    QList<SaleTrendData> rows_;
    bool monthly_;
    double shadowOpacity_ = 1;
    QImage shadow_;
    QSize shadowSize_;
    QRectF shadowPlot_;
    QColor shadowColour_;
};

} // namespace
} // namespace sale_trend_form


SaleTrendForm::SaleTrendForm(QWidget *parent)
    : ReportFrame(QStringLiteral("销售回款趋势"), QStringLiteral("用于统计一段时间内的销售趋势和回款趋势"), parent) {
    setObjectName(QStringLiteral("SaleTrendForm"));
    QHBoxLayout *head = this->head();
    periodText_ = new SuperRichText({}, QString(), {.style = TST::body(), .textAlign = Qt::AlignHCenter, .softWrap = false});
    periodText_->setObjectName(QStringLiteral("periodText"));
    head->addWidget(periodText_);
    head->addSpacing(30);
    salesText_ = new SuperRichText({{sale_trend_form::kMark, TST::primaryBold()}}, QString(),
                                   {.style = TST::body(), .textAlign = Qt::AlignHCenter, .softWrap = false});
    salesText_->setObjectName(QStringLiteral("salesTotal"));
    head->addWidget(salesText_);
    head->addSpacing(30);
    cashText_ = new SuperRichText({{sale_trend_form::kMark, {.fontSize = 14.2, .fontWeight = 700, .color = ReportChartColor::collections()}}},
                                  QString(), {.style = TST::body(), .textAlign = Qt::AlignHCenter, .softWrap = false});
    cashText_->setObjectName(QStringLiteral("collectionsTotal"));
    head->addWidget(cashText_);
    head->addSpacing(100);
    head->addWidget(textView(QStringLiteral("统计维度："), TST::body()));
    QPointer<SaleTrendForm> self(this);
    tabs_ = new TextTabBar({.tabs = {QStringLiteral("日"), QStringLiteral("月")}, .onChanged = [self](int i) {
                                if (self)
                                    self->choose(i);
                            }});
    head->addWidget(tabs_);

    chartPanel_ = new QWidget;
    chartPanel_->setObjectName(QStringLiteral("chartPanel"));
    // The fixed height holds the panel's place while there is no chart, so the grid below does not
    // jump when one is removed or added.
    chartPanel_->setFixedHeight(200);
    auto *panel = new QVBoxLayout(chartPanel_);
    panel->setContentsMargins(20, 20, 20, 0);
    column()->addWidget(chartPanel_);

    FormGridColumns cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(MosraColumn::make({.title = QStringLiteral("业务日期"), .field = QStringLiteral("date"), .width = 100}));
    // The field names have to match the keys of the records from loadPage(); openRow() also
    // compares the column's field with "cash_money".
    for (const auto &[field, title] : {std::pair{"sale_total", "销售金额"}, std::pair{"cash_money", "回款金额"}}) {
        auto c = MosraColumn::make({.title = QString::fromUtf8(title),
                                    .field = QLatin1String(field),
                                    .type = MosraColumnType::decimal({.decimalPoint = sale_trend_form::priceDecimals(), .emptyZero = true}),
                                    .width = 80,
                                    .textAlign = MosraColumnTextAlign::right});
        c->showTotal = true;
        cols->append(std::move(c));
    }
    auto *gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(10, 10, 10, 10);
    column()->addLayout(gridBox, 1);
    // Opening is bound to the cell and not to the row, because the column decides which kind of
    // bills openRow() shows.
    build({.columns = cols,
           .query = pagesOf(this, &SaleTrendForm::loadPage),
           .layoutKey = QString::fromLatin1(kLayoutKey),
           .pageSize = 20,
           .onOpenCell =
               [self](const MosraRowPtr &row, const MosraColumnPtr &column) {
                   if (self)
                       self->openRow(row, column);
               },
           .place = gridBox});
    rebuildHead();
}

// Spreads at most ten labels over the rows, as the tenth step would already lie past the last row.
// For 30 rows the step is 3 and the positions are 0, 3 … 27; for 5 rows it is 0.5, giving 0, 0.5 …
// 4. One row gives the single position 0. The small tolerance keeps a position on the last row
// that rounding has lifted slightly above it.
QList<double> SaleTrendForm::labelPositions(int rows) {
    QList<double> out;
    if (rows <= 0)
        return out;
    const double step = rows / 10.0;
    for (int i = 0; i <= 10 && i * step <= rows - 1 + 1e-9; ++i)
        out << i * step;
    return out;
}

// The fraction of x is cut off, so 0.5 still names row 0 and neighbouring labels may repeat when
// rows are few. A month such as "2024-05" has no day, so "-01" completes it and the label reads
// "05-01".
QString SaleTrendForm::axisLabel(const QList<SaleTrendData> &rows, double x, bool monthly) {
    const int i = int(x);
    if (i < 0 || i >= rows.size())
        return QString();
    const QString date = rows[i].date.value_or(QString());
    return readTimeStr(monthly ? date + QStringLiteral("-01") : date, QStringLiteral("MM-dd"));
}

// Tab 0 means days and another index means months. The kind and the generation change before
// reload(), because loadPage() reads both when it starts. Head and chart are emptied at once, so
// figures of the former kind do not stand under the new tab while its reply is awaited.
void SaleTrendForm::choose(int tab) {
    kind_ = tab == 0 ? QStringLiteral("day") : QStringLiteral("month");
    ++kindGeneration_;
    salesTotal_ = cashTotal_ = 0;
    rows_.clear();
    rebuildHead();
    rebuildChart();
    reload();
}

// Page 1 starts a new list, so the totals and rows begin again from nothing; later pages add to
// them. The generation is noted before the wait and compared after it.
QCoro::Task<QList<FormRecord>> SaleTrendForm::loadPage(int page, int pageSize) {
    QPointer<SaleTrendForm> self(this);
    if (page == 1) {
        salesTotal_ = cashTotal_ = 0;
        rows_.clear();
    }
    const quint64 gen = kindGeneration_;
    auto loading = FinanceModel::getSaleTrendPage(kind_, page, pageSize);
    const ReportPage<SaleTrendData> reply = co_await loading;
    // A reply of an earlier period kind adds nothing to the new one's totals.
    if (!self || gen != self->kindGeneration_)
        co_return {};
    // The sums and count of the whole result are taken from the first page, and only if the reply
    // carries a count.
    if (page == 1 && reply.count)
        self->setWhole(reply.sums, *reply.count);
    const QList<SaleTrendData> &rows = reply.rows;
    self->refreshTrendLine(rows);
    QList<FormRecord> records;
    for (const SaleTrendData &r : rows)
        records << r.toJson();
    co_return records;
}

// The totals cover the pages loaded so far: after a page of 20 rows and one of 15, they and the
// curves stand for 35 rows. A missing amount counts as 0.
void SaleTrendForm::refreshTrendLine(const QList<SaleTrendData> &page) {
    for (const SaleTrendData &r : page) {
        salesTotal_ += r.saleTotal.value_or(0);
        cashTotal_ += r.cashMoney.value_or(0);
    }
    rows_.append(page);
    rebuildHead();
    rebuildChart();
}

// The period shown runs from the first loaded row's date to the last one's, in the order the
// replies gave them. With no rows the text is hidden, since first() and last() need a list that is
// not empty.
void SaleTrendForm::rebuildHead() {
    periodText_->setVisible(!rows_.isEmpty());
    if (!rows_.isEmpty())
        periodText_->setText(QStringLiteral("统计时段\n") + rows_.first().date.value_or(QString()) + QStringLiteral(" ~ ")
                             + rows_.last().date.value_or(QString()));
    salesText_->setText(QStringLiteral("累计销售\n") + sale_trend_form::kMark + sale_trend_form::sumText(salesTotal_) + sale_trend_form::kMark);
    cashText_->setText(QStringLiteral("累计回款\n") + sale_trend_form::kMark + sale_trend_form::sumText(cashTotal_) + sale_trend_form::kMark);
}

void SaleTrendForm::rebuildChart() {
    // Deleting the view at once also takes it out of the panel's layout and ends its fade, which
    // is its child. The pointer is cleared before the early return, so lineChart() gives null when
    // there are no rows.
    delete chart_;
    chart_ = nullptr;
    if (rows_.isEmpty())
        return;
    chart_ = trendChart(rows_, kind_ == QLatin1String("month"));
    chartPanel_->layout()->addWidget(chart_);
}

// Returns a view without a parent, which the caller must place or delete. The view owns the chart,
// and the chart owns the series and axes added to it.
QChartView *SaleTrendForm::trendChart(const QList<SaleTrendData> &rows, bool monthly, bool animate) {
    QChart *chart = ReportCharts::plainChart(300);
    if (!animate)
        chart->setAnimationOptions(QChart::NoAnimation);
    // Room under the plot for the hand-drawn date labels.
    chart->setMargins(QMargins(0, 0, 0, 18));
    auto *sales = new QSplineSeries;
    sales->setObjectName(QStringLiteral("salesCurve"));
    auto *cash = new QSplineSeries;
    cash->setObjectName(QStringLiteral("collectionsCurve"));
    double top = 0;
    QList<QPointF> salesPoints, cashPoints;
    salesPoints.reserve(rows.size());
    cashPoints.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const double s = rows[i].saleTotal.value_or(0), c = rows[i].cashMoney.value_or(0);
        salesPoints << QPointF(i, s);
        cashPoints << QPointF(i, c);
        top = std::max({top, s, c});
    }
    sales->replace(salesPoints);
    cash->replace(cashPoints);
    sales->setPen(QPen(RGB::primary, 2));
    cash->setPen(QPen(ReportChartColor::collections(), 2));
    chart->addSeries(sales);
    chart->addSeries(cash);
    auto *x = new QValueAxis;
    // The rows sit at 0, 1, 2 and so on, so 30 rows span 0 to 29. A single row would give a range
    // of no width, hence the least upper end of 1.
    x->setRange(0, std::max(1.0, double(rows.size() - 1)));
    x->setLabelsVisible(false);
    x->setGridLineVisible(false);
    x->setTickCount(2);
    x->setLinePen(QPen(ReportChartColor::axisEdge(), 1));
    auto *y = new QValueAxis;
    // With no amount above 0 the axis runs to 1, so the range is not empty. applyNiceNumbers() may
    // move both ends, so the lower one is set back to 0 after it.
    y->setRange(0, top > 0 ? top : 1);
    y->applyNiceNumbers();
    y->setMin(0);
    y->setGridLineVisible(false);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLabelsFont(sale_trend_form::axisFont());
    y->setLabelsColor(ThemeColor::text());
    y->setLinePen(QPen(ReportChartColor::axisEdge(), 1));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Series and axes must already belong to the chart here, as Qt refuses to attach an axis the
    // chart does not have.
    for (auto *s : {sales, cash}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    auto *view = new sale_trend_form::TrendChartView(chart, rows, monthly);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    view->setObjectName(QStringLiteral("trendChart"));
    return view;
}

// A row without a text date, or with one that cannot be read, opens nothing. A month's row is
// completed with "-01" and then widened: "2024-05" covers the first to the last day of May.
// Without a column, or from one other than "cash_money", the sales bills open.
void SaleTrendForm::openRow(const MosraRowPtr &row, const MosraColumnPtr &column) {
    if (!row)
        return;
    const FormRecord r = gridRowMap(*row);
    const auto it = r.find("date");
    const QString date = it != r.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    if (date.isEmpty())
        return;
    const bool monthly = kind_ == QLatin1String("month");
    const std::optional<QDateTime> day = readTime(monthly ? date + QStringLiteral("-01") : date);
    if (!day)
        return;
    const QDateTime start = monthly ? TimeUtils::monthStart(*day) : TimeUtils::dayStart(*day);
    const QDateTime end = monthly ? TimeUtils::monthEnd(*day) : TimeUtils::dayEnd(*day);
    const QString type = column && column->field == QLatin1String("cash_money") ? QStringLiteral("P") : QStringLiteral("S");
    auto opening = Routes::inst().to(new SaleTrendDetailPage(start, end, type));
    Q_UNUSED(opening);
}
