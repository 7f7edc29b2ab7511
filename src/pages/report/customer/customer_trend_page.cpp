/*
 * Loads the customer trend and the price levels and draws them as three stacked cards under a head
 * line with the total. The constructor builds the lasting frame and fills it once with empty data;
 * the first show starts load, and each tab change starts it again. load stores both replies in the
 * members and then calls rebuild, which makes the level and period cards anew and refills the
 * trend card. Hovering a bar moves one shared tip, and tapping a count opens the detail page for
 * that period and kind.
 */
#include "pages/report/customer/customer_trend_page.h"

#include "forms/home/block/block_customer.h"
#include "forms/report/report_charts.h"
#include "model/cust_total_model.h"
#include "pages/base/tp/tp_page_parts.h"
#include "pages/report/customer/customer_trend_detail_page.h"
#include "util/pub_function.h"
#include "util/report_chart_theme.h"
#include "util/state_page/list_page_state.h"
#include "util/theme.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <cmath>

namespace customer_trend_page {
namespace {

// Encloses the number in the head line. The constructor ties a text style to this mark and rebuild
// writes the mark around the total, so both must use the same one.
const QString kTrendPageMark = QStringLiteral("┋");

// Cuts the fraction off instead of rounding: 12.9 becomes "12".
QString trendPageWhole(double v) { return QString::number(static_cast<qint64>(std::trunc(v))); }

QFont trendPageAxisFont() {
    QFont f;
    // Turns 10 pixels at 96 dpi into points: 10 * 72 / 96 = 7.5.
    f.setPointSizeF(10 * 72.0 / 96);
    return f;
}

TextStyle trendPageCount(const QColor &colour) { return {.fontSize = 13, .fontWeight = 700, .color = colour}; }

} // namespace
} // namespace customer_trend_page

using namespace customer_trend_page;

CustomerTrendPage::CustomerTrendPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CustomerTrendPage"));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildListTitleBar(textView(QStringLiteral("客户趋势分析"), TST::contentBold()), true, {}));

    auto *head = new QHBoxLayout;
    head->setContentsMargins(20, 10, 10, 20);
    total_ = new SuperRichText({{kTrendPageMark, {.fontSize = 14.2, .fontWeight = 700, .color = ReportChartColor::trendTrade()}}},
                               QString(), {.style = TST::body(), .softWrap = false});
    total_->setObjectName(QStringLiteral("customerTotal"));
    head->addWidget(total_, 1);
    // The tab bar's handler keeps a guarded pointer, so a change reported while the page is going
    // away does not reach a dead object.
    QPointer<CustomerTrendPage> self(this);
    tabs_ = new TextTabBar({.tabs = {QStringLiteral("月"), QStringLiteral("季")}, .onChanged = [self](int i) {
                                if (self)
                                    self->choose(i);
                            }});
    head->addWidget(tabs_, 0, Qt::AlignRight | Qt::AlignVCenter);
    root->addLayout(head);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tp_pages::fillWith(scroll_->viewport(), ThemeColor::scaffoldBackground());
    auto *column = new QWidget;
    column->setAutoFillBackground(false);
    cards_ = new QVBoxLayout(column);
    cards_->setContentsMargins(0, 0, 0, 10);
    cards_->setSpacing(0);
    scroll_->setWidget(column);
    root->addWidget(scroll_, 1);

    // The ring keeps its place: the level card is rebuilt around it.
    ring_ = new ReportCharts::RingChart(130, 45, 10);
    ring_->setObjectName(QStringLiteral("levelRing"));
    auto *chartBox = new QWidget;
    chartSlot_ = new QVBoxLayout(chartBox);
    chartSlot_->setContentsMargins(0, 0, 0, 0);
    chartSlot_->setSpacing(6);
    chartBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *trendCard = new CardContainer({chartBox});
    trendCard->setObjectName(QStringLiteral("trendCard"));
    cards_->addWidget(trendCard);
    cards_->addStretch(1);
    // Has to come last: it uses total_, ring_, chartSlot_ and cards_, and counts on the trend card
    // being the column's only card so far, followed by the stretch.
    rebuild();
}

void CustomerTrendPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The first load when first shown: a page built and never shown asks nothing.
    if (started_)
        return;
    // Set before loading, so hiding the page and showing it again does not start a second load.
    started_ = true;
    auto loading = load();
    Q_UNUSED(loading);
}

QList<QWidget *> CustomerTrendPage::periodRows() const {
    return periodCard_ ? periodCard_->findChildren<QWidget *>(QStringLiteral("periodRow")) : QList<QWidget *>();
}

int CustomerTrendPage::biggestOf(const QList<CustomerLevelCountData> &levels) {
    // Only a strictly larger count replaces the best, so counts of 5, 8 and 8 give index 1. An
    // empty list also gives 0, so callers must check for that before using the index.
    int best = 0;
    double max = 0;
    for (int i = 0; i < levels.size(); ++i)
        if (levels[i].count.value_or(0) > max) {
            max = levels[i].count.value_or(0);
            best = i;
        }
    return best;
}

QString CustomerTrendPage::centreText(const CustomerLevelCountData &level, double all) {
    // Without customers the ring is empty and so is its centre (it read "inf%", then the name alone).
    if (!(all > 0) || !(level.count.value_or(0) > 0))
        return QString();
    // A level with 3 of 12 customers passes 3 / 12 * 100 = 25 to the rounding. The break after "%"
    // puts the name on its own line.
    return roundToTotal(level.count.value_or(0) / all * 100) + QStringLiteral("%\n") + level.levelName.value_or(QString());
}

// The 'g' format drops trailing zeros: 12.0 shows as "12" and 12.5 as "12.5". From 1e15 on it
// changes to exponent notation.
QString CustomerTrendPage::countText(double v) { return QString::number(v, 'g', 15); }

void CustomerTrendPage::choose(int tab) {
    // These words go to the trend request and on to the detail page, whose periodOf compares them
    // literally, so they must stay the same in both pages. Any tab but the first counts as
    // quarter.
    dateType_ = tab == 0 ? QStringLiteral("month") : QStringLiteral("quarter");
    auto loading = load();
    Q_UNUSED(loading);
}

QCoro::Task<> CustomerTrendPage::load() {
    QPointer<CustomerTrendPage> self(this);
    // A tab left while its replies were on their way shows nothing of them.
    const quint64 gen = ++generation_;
    loading_ = true;
    auto trending = CustTotalModel::trendList(dateType_);
    QList<CustomerTrendData> trend = co_await trending;
    // The pointer is tested first, since generation_ can be read only while the page exists.
    if (!self || gen != self->generation_)
        co_return;
    trend_ = std::move(trend);
    // The list is oldest first, so the last entry is the current state. An empty reply keeps the
    // earlier summary and axis end, and the head line goes on showing the last known total.
    if (!trend_.isEmpty()) {
        summary_ = trend_.last();
        // rebuildChart ends the value axis here, or at 1 when this is missing or not above 0, so
        // that the axis never has zero length.
        top_ = summary_.allCount;
    }
    auto counting = CustTotalModel::levelCount();
    QList<CustomerLevelCountData> levels = co_await counting;
    // Checked again, because the page may have closed or the tab changed during this second wait
    // too.
    if (!self || gen != self->generation_)
        co_return;
    levels_ = std::move(levels);
    // Must be worked out from the new list before rebuild, which uses it as an index into levels_.
    biggest_ = biggestOf(levels_);
    loading_ = false;
    rebuild();
}

void CustomerTrendPage::rebuild() {
    // A total of 120 reads "客户总数 ┋120┋家", with the marked part in the style set in the
    // constructor.
    total_->setText(QStringLiteral("客户总数 ") + kTrendPageMark + trendPageWhole(summary_.allCount) + kTrendPageMark
                    + QStringLiteral("家"));
    // Out of the column at once, so the new cards take their places.
    for (QWidget *old : {levelCard_, periodCard_})
        if (old) {
            cards_->removeWidget(old);
            old->hide();
            // Deletion is deferred because ring_ still sits in the old level card. buildLevelCard
            // moves it into the new card first; deleting the old card at once would take the ring
            // with it.
            old->deleteLater();
        }
    levelCard_ = buildLevelCard();
    // The cards stand at fixed places: levels at 0, the lasting trend card at 1, periods at 2.
    // Inserting in this order puts the trend card back at 1 before the period card goes in behind
    // it.
    cards_->insertWidget(0, levelCard_);
    rebuildChart();
    periodCard_ = buildPeriodCard();
    cards_->insertWidget(2, periodCard_);
}

QWidget *CustomerTrendPage::buildLevelCard() {
    auto *lines = new QWidget;
    auto *col = new QVBoxLayout(lines);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(textView(QStringLiteral("客户报价类型分布"), TST::labelBold()));
    // A level's position picks its colour here and in the ring sections below, so a line and its
    // slice match only while both loops follow the same order.
    for (int i = 0; i < levels_.size(); ++i) {
        const CustomerLevelCountData &l = levels_[i];
        auto *line = textView(l.levelName.value_or(QString()) + QStringLiteral("：") + countText(l.count.value_or(0))
                                  + QStringLiteral("家"),
                              {.fontSize = 12, .color = ReportChartColor::palette(i)});
        line->setObjectName(QStringLiteral("levelLine"));
        col->addWidget(line);
    }
    col->addStretch(1);
    QList<ReportCharts::RingSection> sections;
    for (int i = 0; i < levels_.size(); ++i)
        sections.append({levels_[i].count.value_or(0), ReportChartColor::palette(i)});
    ring_->setSections(sections);
    // biggest_ is 0 for an empty list as well, so this test keeps levels_[biggest_] within range.
    if (levels_.isEmpty())
        ring_->setCentre(QString(), ThemeColor::text());
    else
        ring_->setCentre(centreText(levels_[biggest_], summary_.allCount), ReportChartColor::palette(biggest_));
    // With the text's own width ignored, a long level name does not push the ring aside and the 3
    // to 2 split decides the widths.
    lines->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *ringBox = new QWidget;
    ringBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ringBox->setFixedHeight(130);
    auto *ringRow = new QHBoxLayout(ringBox);
    ringRow->setContentsMargins(0, 0, 0, 0);
    ringRow->addWidget(ring_, 0, Qt::AlignCenter);
    auto *card = new CardContainer({lines, ringBox}, {.flexes = {3, 2}, .axis = FlexAxis::row, .mainSize = MainAxisSize::max});
    card->setObjectName(QStringLiteral("levelCard"));
    return card;
}

void CustomerTrendPage::rebuildChart() {
    ::clearLayout(chartSlot_);
    // The old chart and its tip leave with the cleared layout. Both pointers are reset before the
    // early return, so showTip and eventFilter find null instead of a removed widget.
    bars_ = nullptr;
    tip_ = nullptr;
    chartSlot_->addWidget(textView(QStringLiteral("客户趋势"), TST::labelBold()));
    if (trend_.isEmpty())
        return;
    QChart *chart = ReportCharts::plainChart(150);
    // Bottom up: dormant, trading, and the rest up to all (never below 0: in a
    // quarter one customer can be trading and dormant).
    QStackedBarSeries *series = CustomerTrendChart::bars(trend_);
    // A bar's index is also its place in trend_, as the bars are made from that list. Leaving a
    // bar passes -1, which hides the tip.
    for (QBarSet *set : series->barSets())
        connect(set, &QBarSet::hovered, this, [this](bool on, int index) { showTip(on ? index : -1); });
    // The series goes in before the axes, since Qt Charts attaches an axis only to a series that
    // is already in its chart.
    chart->addSeries(series);
    // The axis ends at the last period's customers.
    CustomerTrendChart::addAxes(chart, series, top_.value_or(1) > 0 ? top_.value_or(1) : 1, trendPageAxisFont());
    bars_ = ReportCharts::chartView(chart, QStringLiteral("trendChart"));
    bars_->setFixedHeight(140);
    // Without tracking, Qt reports mouse moves only while a button is held.
    bars_->setMouseTracking(true);
    bars_->viewport()->setMouseTracking(true);
    // Lets eventFilter hide the tip when the pointer leaves the whole view.
    bars_->installEventFilter(this);
    tip_ = ReportCharts::tipBox(bars_, QStringLiteral("trendTip"));
    chartSlot_->addWidget(bars_);
}

QWidget *CustomerTrendPage::buildPeriodCard() {
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Ignoring each cell's own width leaves the split to the stretch factors. The head and the
    // rows both use four cells of 1, which keeps the columns in line.
    auto cell = [](QWidget *w, QHBoxLayout *row, int flex) {
        w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
        row->addWidget(w, flex);
    };
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 4);
    // An empty cell stands above the date column, which has no heading.
    cell(new QWidget, head, 1);
    for (const char *t : {"新增", "活跃", "沉寂"}) {
        auto *label = new SuperRichText({}, QString::fromUtf8(t), {.style = TST::note(), .textAlign = Qt::AlignHCenter});
        cell(label, head, 1);
    }
    col->addLayout(head);
    QPointer<CustomerTrendPage> self(this);
    // Runs backwards, because trend_ is oldest first and the newest period belongs on top.
    for (int i = int(trend_.size()) - 1; i >= 0; --i) {
        // A copy, as the tap handlers keep the period while a later load replaces trend_.
        const CustomerTrendData p = trend_[i];
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("periodRow"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *date = textView(p.date, TST::body());
        date->setObjectName(QStringLiteral("periodDate"));
        auto *dateBox = new QWidget;
        auto *dateColumn = new QVBoxLayout(dateBox);
        dateColumn->setContentsMargins(0, 0, 0, 0);
        dateColumn->addWidget(date, 0, Qt::AlignLeft | Qt::AlignVCenter);
        cell(dateBox, row, 1);
        // Each kind is passed to the detail page as its type and also starts the button's object
        // name, as in "newCount". The words must match those that kindWord there compares with.
        const struct {
            double value;
            QColor colour;
            const char *kind;
        } buttons[] = {{p.newCount, ReportChartColor::trendNew(), "new"},
                       {p.tradeCount, ReportChartColor::trendTrade(), "active"},
                       {p.lazyCount, RGB::primary, "lazy"}};
        for (const auto &b : buttons) {
            auto *text = new SuperRichText({}, countText(b.value),
                                           {.style = trendPageCount(b.colour), .textAlign = Qt::AlignHCenter});
            const QString kind = QString::fromLatin1(b.kind);
            auto *tap = new TapBox(text, {.onPressed = [self, p, kind] {
                                              if (self)
                                                  self->openDetail(p, kind);
                                          },
                                          .height = 40,
                                          .alignment = Qt::AlignCenter,
                                          .fill = false});
            tap->setObjectName(kind + QStringLiteral("Count"));
            cell(tap, row, 1);
        }
        col->addWidget(line);
    }
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *card = new CardContainer({body});
    card->setObjectName(QStringLiteral("periodCard"));
    return card;
}

bool CustomerTrendPage::eventFilter(QObject *o, QEvent *e) {
    if (o == bars_ && e->type() == QEvent::Leave)
        showTip(-1);
    // The event is only observed; passing it on lets the chart handle the leave as well.
    return QWidget::eventFilter(o, e);
}

void CustomerTrendPage::showTip(int index) {
    // Catches the -1 for no bar as well as an index beyond the current list, and hides the tip if
    // there is one.
    if (!tip_ || !bars_ || index < 0 || index >= trend_.size()) {
        if (tip_)
            tip_->hide();
        return;
    }
    ReportCharts::setTipText(tip_, CustomerTrendChart::tipText(trend_[index]));
    // Above the bar, kept inside the chart.
    const TrendSegments s = CustomerTrendChart::segments(trend_[index]);
    // The three segments add up to the top of the stacked bar. That point goes from chart values
    // to a position in the chart and then to the view's own coordinates, in which the tip is
    // placed.
    const QPoint at = bars_->mapFromScene(bars_->chart()->mapToPosition(QPointF(index, s.dormant + s.active + s.rest)));
    // Centred on the bar, then held inside: a 60 wide tip at x = 290 in a 300 wide view would
    // start at 260 and is moved to 240. The inner max keeps the upper limit from falling below 0
    // when the tip is wider than the view, which std::clamp does not allow.
    const int x = std::clamp(at.x() - tip_->width() / 2, 0, std::max(0, bars_->width() - tip_->width()));
    // Leaves a gap of 4 above the bar. For a bar top at y = 30 and a tip 40 high this gives -14,
    // which becomes 0, so the tip then overlaps the bar.
    const int y = std::clamp(at.y() - tip_->height() - 4, 0, std::max(0, bars_->height() - tip_->height()));
    tip_->move(x, y);
    tip_->show();
    tip_->raise();
}

void CustomerTrendPage::openDetail(const CustomerTrendData &period, const QString &kind) {
    // Passes on only the period's date text; the detail page works out the start and end from it
    // and the date type.
    auto opening = Routes::inst().to(new CustomerTrendDetailPage(dateType_, period.date, kind));
    Q_UNUSED(opening);
}
