/*
 * Builds the card with today's sales and the block with the sales and receipts trend. The card
 * starts from figures kept in Firm::foreSaleData, loads fresh ones and counts from the value on
 * show to the new total; when the count ends above zero, the figures are written back for the next
 * card. The trend block asks for daily or monthly records, which saleTrendChart reduces to sums,
 * axis limits and points for saleTrendChartView to draw. In both blocks a generation counter drops
 * outdated replies, and each accepted reply leads to a rebuild from the stored fields.
 */
#include "forms/home/block/block_sale.h"

#include "forms/report/finance/sale_trend_form.h"
#include "pages/report/sale_trend/sale_trend_detail_page.h"
#include "pages/report/sale_trend/sale_trend_page.h"
#include "forms/form_stand_ins.h"
#include "forms/home/block/block_parts.h"
#include "forms/report/goods/goods_total_list_form.h"
#include "model/home_model.h"
#include "pages/report/goods/goods_sale_list_page.h"
#include "util/env.h"
#include "widgets/routes/routes.h"
#include "util/date_utils.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/home_theme.h"
#include "util/pub_function.h"
#include "util/state_notify.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/ex_icon.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/form_routes.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/number_animation.h"
#include "widgets/text/super_rich_text.h"

#include <QChart>
#include <QHBoxLayout>
#include <QPointer>
#include <QSplineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

namespace block_sale {

using Json = nlohmann::ordered_json;

constexpr int kDecorIcon = 58991;
constexpr int kRefreshIcon = 59212;

QFont axisFont() {
    QFont f;
    // 9 pixels at 96 per inch are 6.75 points.
    f.setPointSizeF(9 * 72.0 / 96);
    return f;
}

void openTab(QWidget *screen, const QString &route, RouteArgs arguments) {
    auto opening = FormRoutes::newTab(screen, route, {.arguments = std::move(arguments)});
    Q_UNUSED(opening);
}

} // namespace block_sale


// ---- trend figures

double SaleTrendAxis::top(double highest) {
    // For 45 the raised value 54 is cut to 50, which is used. For 14 it is 16.8, cut to 10 and so
    // below the value itself, and the next ten, 20, is taken.
    const double cut = std::trunc(highest * 1.2 / 10) * 10;
    return cut >= highest ? cut : std::ceil(highest / 10) * 10;
}

double SaleTrendAxis::bottom(double lowest) {
    // Truncation moves toward zero, so -45 becomes -54 and then -50. For -1 the cut is 0, which
    // would lie above the value, and rounding down gives -10. A lowest value of 0 stays 0.
    const double cut = std::trunc(lowest * 1.2 / 10) * 10;
    return cut <= lowest ? cut : std::floor(lowest / 10) * 10;
}

SaleTrendChartData saleTrendChart(const QList<SaleTrendData> &records) {
    SaleTrendChartData c;
    // These starting values keep zero inside the axis and the range open: without records, or with
    // all figures at 0, the axis runs from 0 to 10.
    double low = 0, high = 1;
    for (const SaleTrendData &r : records) {
        // A missing figure counts as 0 in the sums, in the limits and, further down, in the
        // points, so both lines keep one point for each record.
        const double sale = r.saleTotal.value_or(0), cash = r.cashMoney.value_or(0);
        high = std::max({high, sale, cash});
        low = std::min({low, sale, cash});
        c.saleSum += sale;
        c.cashSum += cash;
    }
    c.highest = SaleTrendAxis::top(high);
    c.lowest = SaleTrendAxis::bottom(low);
    // The reply is newest first; the chart runs from the newest at x = 0.
    for (int i = int(records.size()) - 1, x = 0; i >= 0; --i, ++x) {
        // The last record lands at x = 0 and the first at the right end: of 30 records,
        // records[29] gets 0 and records[0] gets 29.
        c.sales.append(QPointF(x, records[i].saleTotal.value_or(0)));
        c.receipts.append(QPointF(x, records[i].cashMoney.value_or(0)));
    }
    return c;
}

// ---- BlockSale

BlockSale::BlockSale(QWidget *parent)
    : HomeBlockState(parent), saleData_(foreCopy()), counterFrom_(Firm::foreSaleData.total.value_or(0)) {
    // Listens through redraw and not through BlockParts::followLook, so that a change of look
    // keeps the counter's current value as the new start.
    StateNotify::inst().listen(QStringLiteral("refreshHomePage"), this, [this](const QVariant &) { redraw(); });
}

// The value must be read before rebuild, because buildBody puts a new counter in counter_. Without
// a counter, the start value set earlier stays.
void BlockSale::redraw() {
    // The new counter runs on from the value shown now.
    if (counter_)
        counterFrom_ = counter_->shownValue();
    rebuild();
}

// Takes over the same four figures that counted writes back, so a new card has something to show
// before its first reply.
BlockSaleData BlockSale::foreCopy() {
    const BlockSaleData &f = Firm::foreSaleData;
    BlockSaleData d;
    d.total = f.total;
    d.count = f.count;
    d.backTotal = f.backTotal;
    d.backCount = f.backCount;
    return d;
}

QCoro::Task<> BlockSale::loadData() {
    countLoad();
    QPointer<BlockSale> self(this);
    // A refresh pressed while an earlier request is still waiting raises the number, and the
    // earlier reply is then dropped.
    const int gen = ++generation_;
    auto loading = HomeModel::blockSale();
    std::optional<BlockSaleData> data = co_await loading;
    // The pointer comes first in the test, since the block may have been deleted during the wait.
    if (!self || gen != self->generation_ || !data)
        co_return; // a failure or an empty reply keeps what is shown
    // Stored before redraw, because buildBody takes the counter's end value and the texts from
    // saleData_.
    self->saleData_ = *data;
    self->redraw();
}

// Runs when the counter reports its end. Saving here and not in loadData means a count that is cut
// short by a rebuild leaves the shared figures alone.
void BlockSale::counted() {
    // The next block counts up from here; a day without sales leaves it.
    if (counter_ && counter_->shownValue() > 0) {
        Firm::foreSaleData.total = saleData_.total;
        Firm::foreSaleData.count = saleData_.count;
        Firm::foreSaleData.backTotal = saleData_.backTotal;
        Firm::foreSaleData.backCount = saleData_.backCount;
    }
}

void BlockSale::tapCard() {
    if (!ENV::isDesktopApp) {
        (void)Routes::inst().to(new GoodsSaleListPage(true));
        return;
    }
    block_sale::openTab(new GoodsTotalListForm(QStringLiteral("销售"), true), QStringLiteral("GoodsTotalListForm"),
            block_sale::Json{{"totalType", "销售"}});
}

void BlockSale::tapReceipts() {
    // The time is read once, so both bounds belong to the same day even when midnight passes in
    // between.
    const QDateTime now = Clock::now();
    auto opening = Routes::inst().to(
        new SaleTrendDetailPage(TimeUtils::dayStart(now), TimeUtils::dayEnd(now), QStringLiteral("P")));
    Q_UNUSED(opening);
}

// The layers from outside in are the tap box, the painted card and the column of texts. The tap
// box is returned as the body and also carries the faint icon.
QWidget *BlockSale::buildBody() {
    const QColor ink = ThemeColor::highlight();
    auto *inner = new QWidget;
    auto *col = BlockParts::column(inner, 6);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(textView(QStringLiteral("今日销售金额"), {.fontSize = 11, .color = ink}), 1);
    auto *refresh = new ExIconButton({.icon = block_sale::kRefreshIcon,
                                      .text = nullptr,
                                      .onPressed = [this] { auto l = loadData(); Q_UNUSED(l); },
                                      .iconSize = 18,
                                      .color = ink});
    refresh->setObjectName(QStringLiteral("saleRefresh"));
    top->addWidget(refresh);
    col->addLayout(top);

    // The counter outlives a rebuild only as the value it shows.
    auto *amount = new QHBoxLayout;
    amount->setContentsMargins(0, 0, 0, 0);
    amount->setSpacing(2);
    // With 1200 on show and a new total of 1500, the count runs from 1200 to 1500. On the first
    // build start and end are the same figure unless a reply has come in before it.
    counter_ = new NumberAnimation({.start = counterFrom_,
                                    .end = saleData_.total.value_or(0),
                                    .style = {.fontSize = 28, .color = ink},
                                    .onFinish = [this] { counted(); }});
    counter_->setObjectName(QStringLiteral("saleCounter"));
    amount->addWidget(counter_);
    auto *count = textView(QStringLiteral("元，共 ") + QString::number(saleData_.count.value_or(0)) + QStringLiteral(" 笔"),
                           {.fontSize = 11, .color = ink});
    count->setObjectName(QStringLiteral("saleCount"));
    amount->addWidget(count, 0, Qt::AlignBottom);
    amount->addStretch(1);
    col->addLayout(amount);

    // Missing figures read as zero, where a missing sum is written as the fixed text "0.0" and
    // does not go through roundToTotal.
    const QString back = QStringLiteral("销售回款共 ") + QString::number(saleData_.backCount.value_or(0))
        + QStringLiteral(" 笔，合计 ")
        + (saleData_.backTotal ? roundToTotal(saleData_.backTotal) : QStringLiteral("0.0")) + QStringLiteral(" 元");
    auto *backText = textView(back, {.fontSize = 11, .color = ink});
    auto *backLine = new TapBox(backText, {.onPressed = [this] { tapReceipts(); }, .fill = false, .shade = false});
    backLine->setObjectName(QStringLiteral("saleReceipts"));
    col->addWidget(backLine, 0, Qt::AlignLeft);
    col->addStretch(1);

    auto *decor = new ExIcon(block_sale::kDecorIcon, {.color = HomeColor::saleDecor(), .size = 90});
    // The icon lies over the card, so it has to let presses through to the tap box.
    decor->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Both ends of the gradient share one colour and differ in opacity alone: 1.0 to 0.9 in the
    // light look, 0.4 to 0.3 in the dark one.
    const double a1 = ENV::isDark ? 0.4 : 1.0, a2 = ENV::isDark ? 0.3 : 0.9;
    QColor bottom = RGB::primary, topRight = RGB::primary;
    bottom.setAlphaF(a1);
    topRight.setAlphaF(a2);
    BoxDecoration d;
    d.radius = Radii::all(10);
    d.gradient = LinearGradient{.colors = {bottom, topRight}, .begin = {0.5, 1}, .end = {1, 0}};
    // A press on the card goes on to its tap.
    auto *card = new DecoratedBox(inner, {.decoration = d, .padding = Insets::all(12), .margin = Insets::all(2),
                                          .takesPresses = false});
    auto *tap = new TapBox(card, {.onPressed = [this] { tapCard(); }, .radius = Radii::all(10)});
    tap->setObjectName(QStringLiteral("saleCard"));
    tap->setFixedHeight(150);
    // The icon is a plain child of the tap box and in no layout, so it takes no room from the
    // texts. Being added after the card, it is stacked above it.
    decor->setParent(tap);
    // The final width is not known yet, so x = 0 is provisional until eventFilter sees the first
    // resize.
    decor->move(0, 30);
    tap->installEventFilter(this);
    decorIcon_ = decor;
    return tap;
}

// On a card 400 wide, an icon 90 wide moves to x = 400 - 90 - 10 = 300. The height of the card is
// fixed, so y stays 30. Comparing with the icon's own parent leaves out resizes of a card from an
// earlier build, and the event is passed on in every case.
bool BlockSale::eventFilter(QObject *o, QEvent *e) {
    // The faint icon keeps to the card's right edge.
    if (decorIcon_ && o == decorIcon_->parent() && e->type() == QEvent::Resize)
        decorIcon_->move(decorIcon_->parentWidget()->width() - decorIcon_->width() - 10, 30);
    return HomeBlockState::eventFilter(o, e);
}

QWidget *saleTrendChartView(const SaleTrendChartData &c) {
    auto *chart = new QChart;
    auto *x = new QValueAxis;
    // 30 points span 0 to 29. With one point or none the upper end is held at 1, since a range
    // from 0 to 0 would have no width.
    x->setRange(0, std::max<qsizetype>(1, std::max(c.sales.size(), c.receipts.size()) - 1));
    x->setLabelsVisible(false);
    x->setGridLineVisible(false);
    x->setTickCount(2);
    x->setLinePen(QPen(HomeColor::chartBottomEdge(), 1));
    auto *y = new QValueAxis;
    y->setRange(c.lowest, c.highest);
    y->setGridLineVisible(false);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLabelsColor(ThemeColor::hint());
    y->setLabelsFont(block_sale::axisFont());
    y->setTickCount(3);
    y->setLinePen(QPen(HomeColor::chartLeftEdge(), 1));
    // Repeats the scale at the right edge. No line is attached to it, so its range must be kept
    // equal to that of the left axis by hand.
    auto *yRight = new QValueAxis;
    yRight->setRange(c.lowest, c.highest);
    yRight->setGridLineVisible(false);
    yRight->setLabelFormat(QStringLiteral("%.0f"));
    yRight->setLabelsColor(ThemeColor::hint());
    yRight->setLabelsFont(block_sale::axisFont());
    yRight->setTickCount(3);
    yRight->setLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(yRight, Qt::AlignRight);
    // Both lines are attached to the left axis. With no points at all, the empty axes are still
    // drawn.
    auto addLine = [&](const QList<QPointF> &points, const QColor &colour, const char *name) {
        if (points.isEmpty())
            return; // a line without points is left out
        auto *s = new QSplineSeries;
        s->setObjectName(QString::fromUtf8(name));
        s->append(points);
        QPen pen(colour, 2);
        pen.setCapStyle(Qt::RoundCap);
        s->setPen(pen);
        // The series must be in the chart before its axes are attached, and the axes were added
        // above for the same reason.
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    };
    addLine(c.sales, RGB::primary, "saleLine");
    addLine(c.receipts, HomeColor::receipts(), "receiptLine");
    QWidget *view = BlockParts::chartView(chart, 300, QStringLiteral("trendChart"));
    view->setFixedHeight(200);
    return view;
}

// ---- BlockSaleTrend

BlockSaleTrend::BlockSaleTrend(QWidget *parent) : HomeBlockState(parent) { BlockParts::followLook(this); }

QCoro::Task<> BlockSaleTrend::loadData() {
    countLoad();
    // Repeats the request for the kind chosen last.
    auto loading = loadSaleData(kind_);
    co_await loading;
}

QCoro::Task<> BlockSaleTrend::loadSaleData(QString kind) {
    QPointer<BlockSaleTrend> self(this);
    // Must come before the request, because pageSize reads kind_: "month" asks for 12 records, any
    // other kind for 30. Set later, the new kind would go out with the old count.
    kind_ = kind;
    const int gen = ++generation_;
    auto loading = HomeModel::saleTrend(kind, pageSize());
    std::optional<QList<SaleTrendData>> records = co_await loading;
    // Only the reply of the latest request is shown: an earlier tab's reply
    // that arrives late is dropped.
    if (!self || gen != self->generation_ || !records)
        co_return;
    // A failed reply never gets here, so the earlier chart stays on show.
    self->chart_ = saleTrendChart(*records);
    self->rebuild();
}

void BlockSaleTrend::tapChart() {
    if (ENV::isDesktopApp) {
        block_sale::openTab(new SaleTrendForm(), QStringLiteral("SaleTrendForm"), std::nullopt);
        return;
    }
    auto opening = Routes::inst().to(new SaleTrendPage());
    Q_UNUSED(opening);
}

QWidget *BlockSaleTrend::buildBody() {
    auto *body = new QWidget;
    auto *col = BlockParts::column(body, 6);
    // The start index is read from kind_, so a rebuilt body selects the tab whose figures were
    // last asked for.
    keptTabs(tabs_, {.tabs = {QStringLiteral("日"), QStringLiteral("月")},
                     .onChanged =
                         [this](int i) {
                             auto l = loadSaleData(i == 0 ? QStringLiteral("day") : QStringLiteral("month"));
                             Q_UNUSED(l);
                         },
                     .initIndex = kind_ == QLatin1String("month") ? 1 : 0});
    col->addLayout(BlockParts::head(QStringLiteral("销售回款趋势"), tabs_));

    auto *inner = new QWidget;
    auto *cardCol = BlockParts::column(inner, 8);
    auto *sums = new QHBoxLayout;
    // Until the first reply the sums are 0 and the axis runs from -1 to 1 without lines.
    const SaleTrendChartData c = chart_.value_or(SaleTrendChartData{.lowest = -1, .highest = 1});
    auto sumView = [](const QString &label, double v, const QColor &colour, const char *name) {
        auto *w = new QWidget;
        auto *l = BlockParts::column(w, 2);
        l->addWidget(textView(label, TST::caption()), 0, Qt::AlignHCenter);
        auto *figure = textView(roundToTotal(v), {.fontSize = 14.2, .fontWeight = 700, .color = colour});
        figure->setObjectName(QString::fromUtf8(name));
        l->addWidget(figure, 0, Qt::AlignHCenter);
        return w;
    };
    sums->addWidget(sumView(QStringLiteral("累计销售"), c.saleSum, RGB::primary, "trendSaleSum"), 1);
    sums->addWidget(sumView(QStringLiteral("累计回款"), c.cashSum, HomeColor::receipts(), "trendCashSum"), 1);
    cardCol->addLayout(sums);

    auto *view = saleTrendChartView(c);
    // A plain pointer, so it has to be set again with each body that is built.
    chartView_ = view;
    cardCol->addWidget(view);

    // Neither the card nor the chart view takes presses, so a press on either reaches this tap
    // box.
    auto *tap = new TapBox(BlockParts::card(inner), {.onPressed = [this] { tapChart(); }, .radius = Radii::all(9)});
    tap->setObjectName(QStringLiteral("trendCard"));
    col->addWidget(tap);
    return body;
}
