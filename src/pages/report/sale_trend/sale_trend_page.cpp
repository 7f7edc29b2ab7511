/*
 * Shows sales and collections by day or by month as two totals, a chart with two curves and a
 * scrolling list. All three are drawn from one list of loaded rows that a single coroutine fills
 * page by page: page 1 empties rows, totals and chart, and each accepted reply adds to them. The
 * first load waits for the first show; later ones come from the tabs, a pull from the top or the
 * scroll bar reaching its end. A tap on an amount turns the row's date into a start and an end and
 * opens the detail page with them.
 */
#include "pages/report/sale_trend/sale_trend_page.h"

#include "forms/report/report_charts.h"
#include "model/finance_model.h"
#include "pages/base/tp/tp_page_parts.h"
#include "pages/report/sale_trend/sale_trend_detail_page.h"
#include "util/date_utils.h"
#include "util/home_theme.h"
#include "util/pub_function.h"
#include "util/report_chart_theme.h"
#include "util/state_page/list_page_state.h"
#include "util/theme.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/pull_refresh.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSplineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

namespace sale_trend_page {
// A sum of a reply's figures past the range of doubles has no text (rounding refuses it).
inline QString sumText(double v) { return std::isfinite(v) ? roundToTotal(v) : QString(); }
namespace {

// Wrapped in pairs around the part of a text that takes the marker's own style. The string
// registered with the SuperRichText and the one put into its text have to be the same, so both use
// this constant.
const QString kSaleTrendMark = QStringLiteral("┋");

// Font sizes count in points here: 10 pixels at 96 dots per inch are 10 * 72 / 96 = 7.5 points.
QFont saleTrendAxisFont() {
    QFont f;
    f.setPointSizeF(10 * 72.0 / 96);
    return f;
}

// Makes an axis with labels but no grid. Without a line colour the line is hidden while the labels
// stay, which is how the top and right edges of the chart are made. The axis has no parent; the
// chart owns it once it is added.
QValueAxis *saleTrendAxis(double lo, double hi, std::optional<QColor> line) {
    auto *a = new QValueAxis;
    a->setRange(lo, hi);
    a->setGridLineVisible(false);
    a->setLabelFormat(QStringLiteral("%.0f"));
    a->setLabelsFont(saleTrendAxisFont());
    a->setLabelsColor(ThemeColor::hint());
    if (line)
        a->setLinePen(QPen(*line, 1));
    else
        a->setLineVisible(false);
    return a;
}

} // namespace
} // namespace sale_trend_page

using namespace sale_trend_page;

// Builds the whole page empty and asks for no data: the totals stay blank, the chart panel has no
// chart and the list no rows until showEvent.
SaleTrendPage::SaleTrendPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SaleTrendPage"));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildListTitleBar(textView(QStringLiteral("销售回款趋势"), TST::contentBold()), true, {}));

    auto *totals = new QWidget;
    auto *totalRow = new QHBoxLayout(totals);
    totalRow->setContentsMargins(0, 0, 0, 0);
    salesText_ = new SuperRichText({{kSaleTrendMark, TST::normalPrimary()}}, QString(),
                                   {.style = TST::body(), .textAlign = Qt::AlignHCenter});
    salesText_->setObjectName(QStringLiteral("salesTotal"));
    cashText_ = new SuperRichText({{kSaleTrendMark, {.fontSize = 13.6, .color = ReportChartColor::collections()}}},
                                  QString(), {.style = TST::body(), .textAlign = Qt::AlignHCenter});
    cashText_->setObjectName(QStringLiteral("collectionsTotal"));
    for (SuperRichText *t : {salesText_, cashText_}) {
        // With their own width ignored, the equal stretch gives both totals half the card each,
        // however long one figure grows.
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        totalRow->addWidget(t, 1);
    }
    chartPanel_ = new QWidget;
    chartPanel_->setObjectName(QStringLiteral("chartPanel"));
    // Room for a 200 high chart plus the panel's top margin of 10 and bottom margin of 20, 230 in
    // all. Being fixed, it keeps the list below from jumping while the chart is deleted and built
    // again.
    chartPanel_->setFixedHeight(200 + 10 + 20);
    auto *panel = new QVBoxLayout(chartPanel_);
    panel->setContentsMargins(0, 10, 20, 20);
    auto *cardBody = new QWidget;
    cardBody->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *cardCol = new QVBoxLayout(cardBody);
    cardCol->setContentsMargins(0, 0, 0, 0);
    cardCol->setSpacing(0);
    cardCol->addWidget(totals);
    cardCol->addWidget(chartPanel_);
    auto *card = new CardContainer({cardBody}, {.margin = Insets{10, 10, 10, 0}});
    card->setObjectName(QStringLiteral("trendCard"));
    root->addWidget(card);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 10, 10, 10);
    bar->addWidget(textView(QStringLiteral("明细数据"), TST::contentBold()), 1);
    QPointer<SaleTrendPage> self(this);
    tabs_ = new TextTabBar({.tabs = {QStringLiteral("日"), QStringLiteral("月")}, .onChanged = [self](int i) {
                                if (self) {
                                    // A QCoro task starts at once and runs on after its handle is
                                    // gone, so the handle may be dropped at the end of the
                                    // callback. The same holds for the other unused handles here.
                                    auto loading = self->loadSaleData(i == 0 ? QStringLiteral("day") : QStringLiteral("month"));
                                    Q_UNUSED(loading);
                                }
                            }});
    bar->addWidget(tabs_, 0, Qt::AlignRight | Qt::AlignVCenter);
    root->addLayout(bar);

    // The list holds no data of its own: it asks for a row by number and buildRow reads rows_. Its
    // row count must therefore never run ahead of rows_.
    list_ = new LazyList([this](int row) { return buildRow(row); }, {});
    list_->setObjectName(QStringLiteral("trendRows"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_ = new ListFooter({.showCount = true, .height = 60});
    list_->setFooter(footer_);
    BoxDecoration d;
    d.color = ThemeColor::card();
    d.radius = Radii::all(9);
    auto *listBox = new DecoratedBox(list_, {.decoration = d,
                                             .padding = Insets::all(10),
                                             .margin = Insets{10, 0, 10, 10},
                                             .clip = true,
                                             .takesPresses = false});
    root->addWidget(listBox, 1);
    // Fires on every move of the bar; listenScroll sorts out the moves that reach the end.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { listenScroll(); });
    // Pulled down from the top: the period kind again from page 1.
    new PullRefresh(list_, [this] {
        auto loading = loadSaleData(kind_);
        Q_UNUSED(loading);
    });
}

void SaleTrendPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The first load when first shown: a page built and never shown asks nothing.
    if (started_)
        return;
    // Set before the load starts, so being hidden and shown again neither starts a second load nor
    // throws away the loaded rows.
    started_ = true;
    // The totals read the firm's decimals: a page built and never shown needs none.
    rebuildHead();
    auto loading = loadSaleData(QStringLiteral("day"));
    Q_UNUSED(loading);
}

// Runs one request per pass of the loop. The kind and page size are stored before start() is
// asked, so a call that is turned away still leaves its choice for the running load, whose next
// pass picks it up.
QCoro::Task<> SaleTrendPage::loadSaleData(QString kind, bool reBuild) {
    if (reBuild) {
        // A tab chosen during a load waits for it; the older kind's reply is dropped.
        kind_ = kind;
        // A page is 30 rows by day and 12 by month. Loading a further page leaves the size alone,
        // since changing it midway would shift the page boundaries.
        paging_.pageSize = kind == QLatin1String("day") ? 30 : 12;
    }
    if (!paging_.start(reBuild)) {
        footer_->setState(paging_.noMore, paging_.loading, int(rows_.size()));
        co_return;
    }
    QPointer<SaleTrendPage> self(this);
    do {
        // The totals grow by addition, so they must go back to zero together with the rows, or a
        // reload would count everything twice. The old rows leave the screen before the request,
        // not after the reply.
        if (paging_.page == 1) {
            rows_.clear();
            salesTotal_ = cashTotal_ = 0;
            list_->reset(0);
            rebuildHead();
            rebuildChart();
        }
        footer_->setState(paging_.noMore, paging_.loading, int(rows_.size()));
        // Taken before the wait and compared after it, to tell whether the reply still belongs to
        // what is wanted now.
        const int stamp = paging_.stamp();
        // Reads kind_ and not the parameter: on a second pass the kind may have been changed by a
        // later call.
        auto loading = FinanceModel::getSaleTrend(kind_, paging_.page, paging_.pageSize);
        const QList<SaleTrendData> got = co_await loading;
        // The page may be destroyed during the wait, so this test has to come before any member is
        // touched.
        if (!self)
            co_return;
        // In a do-while loop, continue jumps to the condition, so finish() still runs for a
        // dropped reply and decides whether to ask again.
        if (!paging_.current(stamp))
            continue;
        // A missing amount counts as 0. Sales of 100 and 50 on page 1 and 30 on page 2 give a
        // running total of 180.
        for (const SaleTrendData &r : got) {
            salesTotal_ += r.saleTotal.value_or(0);
            cashTotal_ += r.cashMoney.value_or(0);
        }
        rows_.append(got);
        // Gets the size of this page alone, not of all rows, and has to be told before finish()
        // and the footer read the paging state.
        paging_.took(int(got.size()));
        list_->setRowCount(int(rows_.size()));
        rebuildHead();
        rebuildChart();
    } while (paging_.finish());
    footer_->setState(paging_.noMore, paging_.loading, int(rows_.size()));
}

// Puts the label on the first line and the figure, between marks, on the second. A sum without
// text leaves the two marks with nothing between them.
void SaleTrendPage::rebuildHead() {
    salesText_->setText(QStringLiteral("累计销售\n") + kSaleTrendMark + sale_trend_page::sumText(salesTotal_) + kSaleTrendMark);
    cashText_->setText(QStringLiteral("累计回款\n") + kSaleTrendMark + sale_trend_page::sumText(cashTotal_) + kSaleTrendMark);
}

QChartView *SaleTrendPage::trendChart(const QList<SaleTrendData> &rows) {
    QChart *chart = ReportCharts::plainChart(300);
    auto *sales = new QSplineSeries;
    sales->setObjectName(QStringLiteral("salesCurve"));
    auto *cash = new QSplineSeries;
    cash->setObjectName(QStringLiteral("collectionsCurve"));
    QList<QPointF> salePoints, cashPoints;
    salePoints.reserve(rows.size());
    cashPoints.reserve(rows.size());
    // Both bounds start at 0, so the value axis takes in zero: amounts from 50 to 80 give 0 to 80,
    // and a refund of -20 among them gives -20 to 80.
    double top = 0, bottom = 0;
    const int last = int(rows.size()) - 1;
    // Walks the rows backwards to turn them round. With three rows, row 2 lands at x = 0, row 1 at
    // x = 1 and row 0 at x = 2.
    for (int i = last; i >= 0; --i) {
        const double s = rows[i].saleTotal.value_or(0), c = rows[i].cashMoney.value_or(0);
        salePoints.append(QPointF(last - i, s));
        cashPoints.append(QPointF(last - i, c));
        top = std::max({top, s, c});
        bottom = std::min({bottom, s, c});
    }
    // One replace each: a point at a time redraws the curve every time.
    sales->replace(salePoints);
    cash->replace(cashPoints);
    QPen salePen(RGB::primary, 2);
    salePen.setCapStyle(Qt::RoundCap);
    sales->setPen(salePen);
    cash->setPen(QPen(ReportChartColor::collections(), 2));
    chart->addSeries(sales);
    chart->addSeries(cash);
    // A single row gives last = 0 and no rows give -1; both are lifted to 1 so that the axis has a
    // width. The value axis likewise ends at 1 when no amount is above zero.
    const double xMax = std::max(1, last);
    const double yMax = top > 0 ? top : 1;
    QValueAxis *x = saleTrendAxis(0, xMax, HomeColor::chartBottomEdge());
    QValueAxis *y = saleTrendAxis(bottom, yMax, ReportChartColor::axisEdge());
    // May widen the range and change the number of ticks, so the right axis is made afterwards
    // from the resulting values; copied earlier, its labels would not match the left ones.
    y->applyNiceNumbers();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(saleTrendAxis(0, xMax, std::nullopt), Qt::AlignTop);
    QValueAxis *right = saleTrendAxis(y->min(), y->max(), std::nullopt);
    right->setTickCount(y->tickCount());
    chart->addAxis(right, Qt::AlignRight);
    // A series can be attached only to an axis of the same chart, so this follows addSeries and
    // addAxis. The top and right axes have no series and only show labels.
    for (auto *s : {sales, cash}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    return ReportCharts::chartView(chart, QStringLiteral("trendChart"));
}

void SaleTrendPage::rebuildChart() {
    // Deleting the view also takes it out of the panel's layout. With no rows chart_ stays null,
    // so users of lineChart() must expect that.
    delete chart_;
    chart_ = nullptr;
    if (rows_.isEmpty())
        return;
    chart_ = trendChart(rows_);
    chartPanel_->layout()->addWidget(chart_);
}

QWidget *SaleTrendPage::buildRow(int index) {
    // Not range checked: the index has to be one the list was given through its row count.
    const SaleTrendData &r = rows_[index];
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("trendRow"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(0);
    auto *date = textView(r.date.value_or(QString()), TST::bodyBold());
    date->setObjectName(QStringLiteral("rowDate"));
    date->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(date, 1);
    QPointer<SaleTrendPage> self(this);
    // One entry per amount column, with the letter that openDetail hands to the detail page: "S"
    // for sales, "P" for collections.
    const struct {
        double amount;
        const char *label;
        TextStyle base;
        TextStyle mark;
        const char *type;
    } amounts[] = {{r.saleTotal.value_or(0), "销售金额", TST::note(), TST::bodyBold(), "S"},
                   {r.cashMoney.value_or(0), "回款金额", TST::caption(), TST::labelBold(), "P"}};
    for (const auto &a : amounts) {
        auto *text = new SuperRichText({{kSaleTrendMark, a.mark}},
                                       kSaleTrendMark + roundToTotal(a.amount) + kSaleTrendMark + u'\n'
                                           + QString::fromUtf8(a.label),
                                       {.style = a.base, .textAlign = Qt::AlignHCenter});
        const QString type = QString::fromLatin1(a.type);
        auto *tap = new TapBox(text, {.onPressed = [self, index, type] {
                                          if (self)
                                              self->openDetail(index, type);
                                      },
                                      .alignment = Qt::AlignCenter,
                                      .fill = false});
        tap->setObjectName(type == QLatin1String("S") ? QStringLiteral("saleAmount") : QStringLiteral("cashAmount"));
        // Date and both amounts ignore their own width and share the row in equal thirds, so the
        // columns line up from row to row.
        tap->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(tap, 1);
    }
    return line;
}

// Turns a row's date text into the first and last moment of its day or month. A month row's text
// has no day, so "-01" is added to make it a full date before it is read.
std::optional<std::pair<QDateTime, QDateTime>> SaleTrendPage::periodOf(const SaleTrendData &row, const QString &kind) {
    const QString date = row.date.value_or(QString());
    if (date.isEmpty())
        return std::nullopt;
    const bool monthly = kind == QLatin1String("month");
    std::optional<QDateTime> day;
    try {
        day = strToTime(monthly ? date + QStringLiteral("-01") : date);
    } catch (const std::exception &) {
    }
    // Text that made the parser throw leaves day empty and ends here too, like a date that was
    // read but is not valid.
    if (!day || !day->isValid())
        return std::nullopt;
    if (monthly)
        return std::pair{TimeUtils::monthStart(*day), TimeUtils::monthEnd(*day)};
    return std::pair{TimeUtils::dayStart(*day), TimeUtils::dayEnd(*day)};
}

void SaleTrendPage::openDetail(int row, const QString &type) {
    // The tap carries only a row number, and the rows may have been cleared by a reload since the
    // row was built.
    if (row < 0 || row >= rows_.size())
        return;
    const auto period = periodOf(rows_[row], kind_);
    if (!period)
        return;
    auto opening = Routes::inst().to(new SaleTrendDetailPage(period->first, period->second, type));
    Q_UNUSED(opening);
}

void SaleTrendPage::listenScroll() {
    QScrollBar *bar = list_->verticalScrollBar();
    // Goes on only at the very end of the bar, with no load running and more rows to come. Passing
    // false then keeps kind and rows and appends the next page.
    if (paging_.loading || paging_.noMore || bar->value() < bar->maximum())
        return;
    auto loading = loadSaleData(kind_, false);
    Q_UNUSED(loading);
}

