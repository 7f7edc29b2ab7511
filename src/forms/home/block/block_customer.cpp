/*
 * Builds four home page blocks about customers: the trend chart, debts, lost customers and coming
 * birthdays. In each block loadData asks a model, drops the reply if the block is gone or a newer
 * request has begun, stores the rows in the block and calls rebuild; buildBody makes its widgets
 * from those stored fields alone. Rows and links hand their taps back to the block, which opens
 * the matching screen, in most cases a tab in the desktop app and a floating page elsewhere. The
 * helpers in the namespace give the blocks their common rows, texts and ways of opening screens.
 */
#include "forms/home/block/block_customer.h"

#include "entity/report/statement_list_entity.h"
#include "forms/report/statement/statement_detail_form.h"
#include "forms/report/statement/statement_list_form.h"
#include "forms/report/customer/customer_trend_form.h"
#include "pages/report/customer/customer_trend_detail_page.h"
#include "pages/report/customer/customer_trend_page.h"
#include "forms/form_stand_ins.h"
#include "forms/home/block/block_parts.h"
#include "model/cust_info_model.h"
#include "model/cust_total_model.h"
#include "model/home_model.h"
#include "pages/base/customer/customer_info_page.h"
#include "pages/report/statement/statement_detail_page.h"
#include "pages/report/statement/statement_list_page.h"
#include "util/date_utils.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/home_theme.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/load_image.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/form_routes.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

namespace block_customer {

using Json = nlohmann::ordered_json;

constexpr int kTelIcon = 58923;
// Goes before and after a stretch of text to set it apart: SuperRichText is given this mark
// together with the style for what stands between a pair.
const QString kBold = QStringLiteral("┋");

// Cuts toward zero instead of rounding: 12.9 gives "12" and -0.5 gives "0".
QString whole(double v) { return QString::number(static_cast<qint64>(std::trunc(v))); }

QFont axisFont() {
    QFont f;
    // 9 pixels at 96 per inch are 9 × 72 / 96 = 6.75 points, which needs the fractional setter;
    // the integer one would lose the 0.75.
    f.setPointSizeF(9 * 72.0 / 96);
    return f;
}

// Drops the result of opening, so that a plain void tap handler can call it without becoming a
// coroutine.
void openTab(QWidget *screen, const QString &route, RouteArgs arguments) {
    auto opening = FormRoutes::newTab(screen, route, {.arguments = std::move(arguments)});
    Q_UNUSED(opening);
}

void openFloating(QWidget *screen) {
    auto opening = Routes::inst().to(screen);
    Q_UNUSED(opening);
}

// The customer's record in its floating page; nothing when it is gone.
QCoro::Task<> openCustomer(std::optional<int> id) {
    // Rows may come without an id, and a tap on such a row does nothing.
    if (!id)
        co_return;
    auto loading = CustInfoModel::loadCustomerInfo(*id);
    std::optional<CustomerData> record = co_await loading;
    if (!record)
        co_return;
    auto opening = Routes::inst().to(new CustomerInfoPage(std::move(record), true));
    co_await opening;
}

// The telephone at a row's right: dials the number when the platform can.
QWidget *telButton(const std::optional<QString> &tel) {
    // Copied out of the reference because the button's handler runs long after the caller's row
    // data may have been replaced.
    const QString number = tel.value_or(QString());
    auto *b = new ExIconButton({.icon = kTelIcon, .text = nullptr, .onPressed = [number] {
                                    // A customer without a number still gets the button, so the
                                    // rows stay aligned; pressing it does nothing.
                                    if (!number.isEmpty())
                                        ImageUtils::launchTel(number);
                                },
                                .color = RGB::primary});
    b->setObjectName(QStringLiteral("telButton"));
    return b;
}

QWidget *more(std::function<void()> onPressed, const char *name) {
    auto *m = new TapBox(textView(QStringLiteral("更多"), TST::smallPrimary()),
                         {.onPressed = std::move(onPressed), .alignment = Qt::AlignCenter, .fill = false});
    m->setObjectName(QString::fromUtf8(name));
    return m;
}

QWidget *divider() {
    auto *line = new QWidget;
    line->setFixedHeight(1);
    // A plain QWidget doesn't paint its palette background by itself; this flag makes Qt fill the
    // line with the Window colour set below.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, ThemeColor::divider());
    line->setPalette(p);
    return line;
}

// A row of shares (1 : 4 : 1 or 5 : 1) whose parts divide the whole width.
QHBoxLayout *sharedRow(QWidget *line) {
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    return h;
}
void addShare(QHBoxLayout *h, QWidget *w, int share, Qt::Alignment align = {}) {
    // Ignored takes the size hint out of the reckoning, so only the stretch decides the widths and
    // the columns line up from row to row. In 312 pixels with two gaps of 6, shares 1 : 4 : 1 give
    // 50, 200 and 50. With the hints in play a long name would squeeze its neighbours.
    w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
    h->addWidget(w, share, align);
}

// The picture, the name over a second line, the telephone: one customer row.
QWidget *personRow(const QString &img, const QString &name, const QString &second, const TextStyle &secondStyle,
                   const std::optional<QString> &tel, std::function<void()> onPressed) {
    auto *line = new QWidget;
    auto *h = sharedRow(line);
    auto *photo = new LoadImage({.path = img, .width = 36, .height = 36,
                                 .style = QStringLiteral("?imageMogr2/crop/200x200/gravity/center"), .radius = 5});
    photo->setObjectName(QStringLiteral("customerPhoto"));
    addShare(h, photo, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // The name stays outside the pair of marks and takes the bold base style; only the second
    // line, between the marks, takes secondStyle. An empty second text still leaves its line in
    // place.
    auto *text = new SuperRichText({{kBold, secondStyle}}, name + QLatin1Char('\n') + kBold + second + kBold,
                                   {.style = TST::bodyBold()});
    text->setObjectName(QStringLiteral("customerText"));
    addShare(h, text, 4);
    addShare(h, telButton(tel), 1, Qt::AlignRight | Qt::AlignVCenter);
    auto *tap = new TapBox(line, {.onPressed = std::move(onPressed)});
    tap->setObjectName(QStringLiteral("customerRow"));
    return tap;
}

QWidget *emptyText(const QString &text) {
    auto *t = textView(text, TST::hint());
    t->setObjectName(QStringLiteral("emptyText"));
    return t;
}

// Without a firm configuration the answer is the same as for one that lacks the figure, so callers
// test only the optional.
std::optional<int> lostCustDays() { return Firm::config ? Firm::config->lostCustDays : std::nullopt; }

// This field keeps its own set state, which has to be asked before the value is read; the result
// is the plain optional that daysText takes.
std::optional<int> birthdayAhead() {
    return Firm::config && Firm::config->birthdayAhead.isSet() ? std::optional<int>(*Firm::config->birthdayAhead)
                                                               : std::nullopt;
}

// "3天前 创建"; nothing for a row without a readable time.
QString createdText(const std::optional<QString> &time) {
    std::optional<QDateTime> t;
    // A time that can't be parsed leaves t empty, so a bad value costs one row its text and
    // doesn't stop the whole block from being built.
    try {
        t = strToTime(time);
    } catch (const std::exception &) {
    }
    return t && t->isValid() ? TimeUtils::pastFormat(*t) + QStringLiteral(" 创建") : QString();
}

// A missing number becomes empty text, never "0", so a title without the firm's setting just lacks
// its figure.
QString daysText(std::optional<int> days) { return days ? QString::number(*days) : QString(); }

} // namespace block_customer

// ---- trend figures

TrendSegments CustomerTrendChart::segments(const CustomerTrendData &p) {
    // The three parts are stacked, so rest is only what the other two leave of the total. With 100
    // customers, 30 dormant and 50 active, it is 20. With a total of 60 but 40 dormant and 30
    // active it is held at 0, as a negative part would draw below the axis.
    return {.dormant = p.lazyCount, .active = p.tradeCount, .rest = std::max(0.0, p.allCount - p.lazyCount - p.tradeCount)};
}

double CustomerTrendChart::top(const QList<CustomerTrendData> &points) {
    // Starting from 1 keeps the axis range from collapsing to 0..0 when the list is empty or all
    // its figures are zero.
    double top = 1;
    for (const CustomerTrendData &p : points)
        top = std::max({top, p.allCount, p.lazyCount + p.tradeCount});
    return top;
}

// The width in pixels, not yet Qt's share of a slot; fitBars converts it. A span of 460 gives 360
// / 12 / 1.5 = 20, and spans of 118 or less end at the floor of 1.
double CustomerTrendChart::barWidth(double spanWidth) { return std::max(1.0, (spanWidth - 100) / 12 / 1.5); }

QString CustomerTrendChart::tipText(const CustomerTrendData &p) {
    using block_customer::whole;
    // The new customers are listed here though they have no segment of their own in the bar; the
    // rest segment, in turn, isn't listed.
    return p.date + QStringLiteral("\n新增：") + whole(p.newCount) + QStringLiteral("\n活跃：") + whole(p.tradeCount)
           + QStringLiteral("\n沉寂：") + whole(p.lazyCount);
}

QStackedBarSeries *CustomerTrendChart::bars(const QList<CustomerTrendData> &points) {
    // Has no parent: it belongs to the caller until a chart takes it with addSeries. The sets
    // appended below belong to the series.
    auto *series = new QStackedBarSeries;
    series->setObjectName(QStringLiteral("trendBars"));
    auto addSet = [series](const QColor &colour, const char *name) {
        auto *set = new QBarSet(QString::fromUtf8(name));
        set->setColor(colour);
        set->setBorderColor(colour);
        series->append(set);
        return set;
    };
    // The order of these calls is the stacking order, from the bottom up: dormant, active, rest.
    QBarSet *dormant = addSet(RGB::primary, "dormant");
    QBarSet *active = addSet(HomeColor::trendActiveOld(), "active");
    QBarSet *rest = addSet(HomeColor::trendNew(), "rest");
    // Each point adds exactly one value to each set, so a position in a set is also the position
    // in points. The hover handler passes that index straight to showTip.
    for (const CustomerTrendData &p : points) {
        const TrendSegments s = segments(p);
        dormant->append(s.dormant);
        active->append(s.active);
        rest->append(s.rest);
    }
    return series;
}

// The series must already be in the chart when this is called, because Qt attaches an axis only to
// a series that shares its chart. For the same reason the axes are added before they are attached.
// The chart then owns them.
void CustomerTrendChart::addAxes(QChart *chart, QStackedBarSeries *series, double top, const QFont &font) {
    auto *x = new QBarCategoryAxis;
    QStringList positions;
    // All sets have the same length, so the first one tells the number of points; a series without
    // sets gives no categories.
    const int count = series->barSets().isEmpty() ? 0 : int(series->barSets().first()->count());
    for (int i = 0; i < count; ++i)
        positions.append(QString::number(i));
    x->append(positions);
    x->setGridLineVisible(false);
    x->setTruncateLabels(false); // a narrow chart still shows its positions
    x->setLabelsColor(ThemeColor::hint());
    x->setLabelsFont(font);
    x->setLinePen(QPen(HomeColor::chartBottomEdge(), 1));
    auto valueAxis = [top, &font](bool line) {
        auto *y = new QValueAxis;
        y->setRange(0, top);
        y->setGridLineVisible(false);
        y->setLabelFormat(QStringLiteral("%.0f"));
        y->setLabelsColor(ThemeColor::hint());
        y->setLabelsFont(font);
        // Three ticks put labels at zero, the middle and the top: a top of 70 shows 0, 35 and 70.
        y->setTickCount(3);
        if (line)
            y->setLinePen(QPen(HomeColor::chartLeftEdge(), 1));
        else
            y->setLineVisible(false);
        return y;
    };
    auto *y = valueAxis(true);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // The right axis only mirrors the scale: no series is attached to it, and it agrees with the
    // left one because both get the same fixed range.
    chart->addAxis(valueAxis(false), Qt::AlignRight);
    series->attachAxis(x);
    series->attachAxis(y);
}

// ---- BlockCustomerTrend

BlockCustomerTrend::BlockCustomerTrend(QWidget *parent) : HomeBlockState(parent) { BlockParts::followLook(this); }

void BlockCustomerTrend::choose(int tab) {
    // Any index other than 1 counts as the month. The choice is kept in a field, so later reloads
    // ask for the same period and buildBody selects the matching tab.
    dateType_ = tab == 1 ? QStringLiteral("quarter") : QStringLiteral("month");
    // A QCoro coroutine starts at once and runs on after its Task is dropped, so nothing has to
    // wait for it here.
    auto loading = loadData();
    Q_UNUSED(loading);
}

QCoro::Task<> BlockCustomerTrend::loadData() {
    countLoad();
    // The block may be deleted while the reply is awaited. After co_await the code must go through
    // self and not touch this before self has been checked.
    QPointer<BlockCustomerTrend> self(this);
    // Each request takes the next number and remembers it. If the quarter is asked for as 2 while
    // month request 1 is still running, reply 1 finds generation_ at 2 and is dropped, whichever
    // arrives first.
    const int gen = ++generation_;
    auto loading = CustTotalModel::trendList(dateType_);
    QList<CustomerTrendData> points = co_await loading;
    // Only the reply of the latest request shows: a late reply of the other tab is dropped.
    if (!self || gen != self->generation_)
        co_return;
    self->points_ = std::move(points);
    // last() needs a list with something in it. An empty reply leaves last_ and top_ as they were,
    // and buildBody then makes no chart.
    if (!self->points_.isEmpty()) {
        self->last_ = self->points_.last();
        self->top_ = CustomerTrendChart::top(self->points_);
    }
    self->rebuild();
}

void BlockCustomerTrend::tapCard() {
    if (ENV::isDesktopApp)
        block_customer::openTab(new CustomerTrendForm(), QStringLiteral("CustomerTrendForm"), std::nullopt);
    else
        block_customer::openFloating(new CustomerTrendPage());
}

void BlockCustomerTrend::fitBars() {
    auto *view = qobject_cast<QChartView *>(chartView_.data());
    // Resize calls arrive through the event queue, so by then the chart may have been replaced or
    // taken away; dividing by the number of points also needs at least one.
    if (!view || points_.isEmpty())
        return;
    // The bar keeps its drawn width inside its slot of the plot.
    barWidth_ = CustomerTrendChart::barWidth(width());
    // Qt takes the bar width as a share of the slot. A bar of 20 pixels with 12 points on a 360
    // pixel plot has slots of 30 and gets 0.67; with 36 points the slot is 10 and the share is
    // capped at 1. Before the plot has a width, 0.5 stands in.
    const double slot = view->chart()->plotArea().width() / points_.size();
    for (auto *s : view->chart()->series())
        if (auto *bars = qobject_cast<QStackedBarSeries *>(s))
            bars->setBarWidth(slot > 0 ? std::min(1.0, barWidth_ / slot) : 0.5);
}

bool BlockCustomerTrend::eventFilter(QObject *o, QEvent *e) {
    // The filter sees the event before the view does, when the plot area still has its old size.
    // Queuing puts the fitting after the view's own layout, and naming this as context cancels the
    // call if the block is deleted first.
    if (o == chartView_ && e->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, [this] { fitBars(); }, Qt::QueuedConnection);
    if (o == chartView_ && e->type() == QEvent::Leave)
        showTip(-1);
    // The chart keeps the pointer's moves for its tooltip; presses go on to the card.
    auto *view = qobject_cast<QChartView *>(chartView_.data());
    if (view && o == view->viewport()
        && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease
            || e->type() == QEvent::MouseButtonDblClick)) {
        // Two things work together: returning true keeps the chart view from handling the press,
        // and the ignored state makes Qt offer it to the parent widgets, among them the TapBox
        // around the card.
        e->ignore();
        return true;
    }
    return HomeBlockState::eventFilter(o, e);
}

void BlockCustomerTrend::showTip(int index) {
    // An index of -1 is the agreed way to hide the tip. The upper bound also covers a hover that
    // refers to a longer, earlier list.
    if (index < 0 || index >= points_.size() || !chartView_) {
        if (tip_)
            tip_->hide();
        return;
    }
    // Made on the first hover and reused afterwards. It is a child of the chart view and goes with
    // it, which is why buildBody clears tip_ whenever it starts a new chart.
    if (!tip_) {
        auto *text = new SuperRichText({}, QString(), {.style = TextStyle{.fontSize = 13, .color = QColor(Qt::white)},
                                                       .textAlign = Qt::AlignHCenter, .softWrap = false});
        text->setObjectName(QStringLiteral("trendTipText"));
        BoxDecoration d;
        d.color = HomeColor::trendTip();
        d.radius = Radii::all(4);
        auto *box = new DecoratedBox(text, {.decoration = d, .padding = Insets::all(6)}, chartView_);
        // Without this the tip could slip under the pointer and take its moves, ending the hover
        // that shows it, and it would flicker.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setObjectName(QStringLiteral("trendTip"));
        tip_ = box;
    }
    auto *text = tip_->findChild<SuperRichText *>(QStringLiteral("trendTipText"));
    text->setText(CustomerTrendChart::tipText(points_[index]));
    // The new text may change the size, and the placing below uses the tip's width and height, so
    // this has to come first.
    tip_->adjustSize();
    // Above the bar, kept inside the chart.
    auto *view = static_cast<QChartView *>(chartView_.data());
    const TrendSegments s = CustomerTrendChart::segments(points_[index]);
    // Bars stand centred on their index, and the sum of the segments is the bar's upper end, so
    // this is the middle of its top edge.
    const QPointF top = view->chart()->mapToPosition(QPointF(index, s.dormant + s.active + s.rest));
    const QPoint at = view->mapFromScene(top);
    // In a view 300 wide, a tip of 80 above x = 20 would start at -20 and is moved to 0; above x =
    // 290 it would start at 250 and is moved to 220. The inner max keeps the upper bound from
    // falling below 0 when the tip is wider than the view, since std::clamp needs ordered bounds.
    const int x = std::clamp(at.x() - tip_->width() / 2, 0, std::max(0, view->width() - tip_->width()));
    const int y = std::clamp(at.y() - tip_->height() - 4, 0, std::max(0, view->height() - tip_->height()));
    tip_->move(x, y);
    tip_->show();
    tip_->raise();
}

QWidget *BlockCustomerTrend::buildBody() {
    using block_customer::kBold;
    using block_customer::whole;
    auto *body = new QWidget;
    auto *col = BlockParts::column(body, 6);
    keptTabs(tabs_, {.tabs = {QStringLiteral("月"), QStringLiteral("季")},
                     .onChanged = [this](int i) { choose(i); },
                     .initIndex = dateType_ == QLatin1String("quarter") ? 1 : 0});
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    auto *title = new SuperRichText({{kBold, TST::contentBold()}},
                                    kBold + QStringLiteral("客户趋势 ") + kBold + QStringLiteral("(共")
                                        + doubleToStr(last_.allCount) + QStringLiteral("家)"),
                                    {.style = TST::body()});
    title->setObjectName(QStringLiteral("blockTitle"));
    head->addWidget(title, 1);
    head->addWidget(tabs_);
    col->addLayout(head);

    auto *inner = new QWidget;
    auto *cardCol = BlockParts::column(inner, 8);
    auto *figures = new QHBoxLayout;
    figures->setContentsMargins(0, 0, 0, 0);
    // The period keeps its width; a narrow block wraps the figures instead.
    auto *date = new SuperRichText({}, last_.date, {.style = TST::labelBold(), .softWrap = false});
    date->setObjectName(QStringLiteral("trendDate"));
    date->setMinimumWidth(date->sizeHint().width());
    // Ignored lets the 1 : 3 shares decide the width, while the minimum set above stops the date
    // from being cut.
    date->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    figures->addWidget(date, 1, Qt::AlignVCenter);
    auto figure = [](const QString &label, double v, const QColor &colour, const char *name) {
        auto *t = new SuperRichText({{kBold, {.fontSize = 13.6, .fontWeight = 700, .color = colour}}},
                                    label + kBold + whole(v) + kBold, {.style = TST::caption()});
        t->setObjectName(QString::fromUtf8(name));
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return t;
    };
    auto *grid = new QWidget;
    grid->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *lines = BlockParts::column(grid, 2);
    auto *first = new QHBoxLayout;
    first->addWidget(figure(QStringLiteral("新客数："), last_.newCount, HomeColor::trendNew(), "trendNew"), 1);
    first->addWidget(figure(QStringLiteral("活跃新客数："), last_.newTradeCount, HomeColor::trendActiveNew(), "trendActiveNew"), 1);
    auto *second = new QHBoxLayout;
    // tradeCount covers new and old customers alike, so the old ones are the difference: 50 active
    // with 12 of them new leaves 38.
    second->addWidget(figure(QStringLiteral("活跃老客数："), last_.tradeCount - last_.newTradeCount,
                             HomeColor::trendActiveOld(), "trendActiveOld"), 1);
    second->addWidget(figure(QStringLiteral("沉寂客户数："), last_.lazyCount, RGB::primary, "trendDormant"), 1);
    lines->addLayout(first);
    lines->addLayout(second);
    figures->addWidget(grid, 3);
    cardCol->addLayout(figures);

    // The former chart and its tip belong to the body being replaced. Both pointers are cleared
    // before the test, so without points fitBars and showTip find no chart and return.
    chartView_ = nullptr;
    tip_ = nullptr;
    if (!points_.isEmpty()) {
        auto *chart = new QChart;
        QStackedBarSeries *series = CustomerTrendChart::bars(points_);
        // hovered reports entering and leaving with the same index, so leaving is turned into -1
        // to hide the tip.
        for (QBarSet *set : series->barSets())
            connect(set, &QBarSet::hovered, this, [this](bool on, int index) { showTip(on ? index : -1); });
        chart->addSeries(series);
        CustomerTrendChart::addAxes(chart, series, top_, block_customer::axisFont());
        QWidget *view = BlockParts::chartView(chart, 150, QStringLiteral("customerTrendChart"));
        // The bars answer the pointer with their tooltip.
        view->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        view->setMouseTracking(true);
        view->setFixedHeight(200);
        // Both widgets are watched because the events are split: eventFilter handles resizing and
        // leaving on the view, but mouse buttons on its viewport, where a scroll area receives
        // them.
        view->installEventFilter(this);
        static_cast<QChartView *>(view)->viewport()->installEventFilter(this);
        chartView_ = view;
        cardCol->addWidget(view);
    }

    auto *tap = new TapBox(BlockParts::card(inner), {.onPressed = [this] { tapCard(); }, .radius = Radii::all(9)});
    tap->setObjectName(QStringLiteral("customerTrendCard"));
    col->addWidget(tap);
    return body;
}

// ---- BlockCustomerDebt

BlockCustomerDebt::BlockCustomerDebt(QWidget *parent) : HomeBlockState(parent) { BlockParts::followLook(this); }

QCoro::Task<> BlockCustomerDebt::loadData() {
    countLoad();
    QPointer<BlockCustomerDebt> self(this);
    const int gen = ++generation_;
    auto loading = HomeModel::customerDebt();
    std::optional<QList<CustDebtData>> rows = co_await loading;
    if (!self || gen != self->generation_ || !rows)
        co_return; // a failure keeps what is shown
    self->rows_ = std::move(*rows);
    // Summed afresh from the rows just received, so repeated loads don't add up; a row without a
    // debt counts as 0.
    self->total_ = 0.0;
    for (const CustDebtData &r : self->rows_)
        self->total_ += r.debt.value_or(0);
    self->rebuild();
}

void BlockCustomerDebt::tapRow(int index) {
    // The tap carries the position the row had when the body was built, so it is checked against
    // the rows held now.
    if (index < 0 || index >= rows_.size())
        return;
    StatementListData d;
    d.id = rows_[index].id;
    d.name = rows_[index].name;
    d.type = 1;
    // The customers' statements: the arguments pick the customers' module, not the suppliers'.
    if (ENV::isDesktopApp)
        block_customer::openTab(new StatementDetailForm(d), QStringLiteral("StatementDetailForm"),
                                block_customer::Json{{"tpType", 1}});
    else
        block_customer::openFloating(new StatementDetailPage(d));
}

void BlockCustomerDebt::tapMore() {
    if (ENV::isDesktopApp)
        block_customer::openTab(new StatementListForm(1), QStringLiteral("StatementListForm"),
                                block_customer::Json{{"tpType", 1}});
    else
        block_customer::openFloating(new StatementListPage);
}

QWidget *BlockCustomerDebt::buildBody() {
    using block_customer::kBold;
    auto *body = new QWidget;
    auto *col = BlockParts::column(body, 6);
    auto *total = new SuperRichText({}, QStringLiteral("总欠款：") + roundToTotal(total_), {.style = TST::primaryBold(), .softWrap = false});
    total->setObjectName(QStringLiteral("debtTotal"));
    col->addLayout(BlockParts::head(QStringLiteral("客户欠款"), total));

    auto *inner = new QWidget;
    auto *rows = BlockParts::column(inner, 6);
    for (int i = 0; i < rows_.size(); ++i) {
        const CustDebtData &r = rows_[i];
        auto *line = new QWidget;
        auto *h = block_customer::sharedRow(line);
        auto *text = new SuperRichText({{kBold, TST::smallPrimaryBold()}},
                                       QStringLiteral("欠款：") + kBold + roundToTotal(r.debt.value_or(0)) + kBold,
                                       {.style = TST::caption()});
        text->setObjectName(QStringLiteral("debtText"));
        auto *name = textView(r.name.value_or(QString()), TST::body());
        name->setObjectName(QStringLiteral("debtName"));
        auto *names = new QWidget;
        auto *nl = BlockParts::column(names, 2);
        nl->addWidget(name);
        nl->addWidget(text);
        // Names and debt share five parts of the width and the telephone takes one, so the buttons
        // stand in one column whatever the length of a name.
        block_customer::addShare(h, names, 5);
        block_customer::addShare(h, block_customer::telButton(r.tel), 1, Qt::AlignRight | Qt::AlignVCenter);
        auto *tap = new TapBox(line, {.onPressed = [this, i] { tapRow(i); }});
        tap->setObjectName(QStringLiteral("debtRow"));
        rows->addWidget(tap);
    }
    // The divider and the link are there even without rows, unlike in the two blocks below, where
    // the link depends on the number of rows.
    rows->addWidget(block_customer::divider());
    rows->addWidget(block_customer::more([this] { tapMore(); }, "debtMore"));
    col->addWidget(BlockParts::card(inner));
    return body;
}

// ---- BlockCustomerLost

BlockCustomerLost::BlockCustomerLost(QWidget *parent) : HomeBlockState(parent) { BlockParts::followLook(this); }

QCoro::Task<> BlockCustomerLost::loadData() {
    // Counted before the setting is tested, so a load that ends without a request is counted too.
    countLoad();
    const std::optional<int> days = block_customer::lostCustDays();
    if (!days)
        co_return; // without the firm's lost days there is nothing to ask for
    QPointer<BlockCustomerLost> self(this);
    const int gen = ++generation_;
    // Read once so that both ends of the period come from the same moment. With 30 days, on 30
    // June at 15:00, the period starts on 31 May at 15:00 and runs to the dayEnd of 30 June.
    const QDateTime now = Clock::now();
    auto loading = HomeModel::customerLost(now.addDays(-*days), TimeUtils::dayEnd(now));
    std::optional<QList<CustomerLostData>> rows = co_await loading;
    if (!self || gen != self->generation_ || !rows)
        co_return;
    self->rows_ = std::move(*rows);
    self->rebuild();
}

QCoro::Task<> BlockCustomerLost::tapRow(int index) {
    if (index < 0 || index >= rows_.size())
        co_return;
    // The id is copied into the call before anything is awaited, and the block isn't touched
    // afterwards, so a reload or the block's deletion while the page is open does no harm here.
    auto opening = block_customer::openCustomer(rows_[index].id);
    co_await opening;
}

// The desktop form takes no arguments, whereas the floating page is given the firm's day count as
// text, empty when there is none.
void BlockCustomerLost::tapMore() {
    if (ENV::isDesktopApp)
        block_customer::openTab(new CustomerTrendForm(), QStringLiteral("CustomerTrendForm"), std::nullopt);
    else
        block_customer::openFloating(new CustomerTrendDetailPage(
            QStringLiteral("days"), block_customer::daysText(block_customer::lostCustDays()), QStringLiteral("lazy")));
}

QWidget *BlockCustomerLost::buildBody() {
    using block_customer::kBold;
    auto *body = new QWidget;
    auto *col = BlockParts::column(body, 6);
    auto *title = new SuperRichText({{kBold, TST::tip()}},
                                    QStringLiteral("新增流失客户") + kBold + QStringLiteral(" (")
                                        + block_customer::daysText(block_customer::lostCustDays())
                                        + QStringLiteral("天无交易)") + kBold,
                                    {.style = TST::contentBold()});
    title->setObjectName(QStringLiteral("blockTitle"));
    col->addWidget(title);

    auto *inner = new QWidget;
    auto *rows = BlockParts::column(inner, 6);
    // The text also stands when no load has stored rows yet, as when the firm has no day count.
    if (rows_.isEmpty())
        rows->addWidget(block_customer::emptyText(QStringLiteral("无流失客户")));
    for (int i = 0; i < rows_.size(); ++i) {
        const CustomerLostData &r = rows_[i];
        rows->addWidget(block_customer::personRow(r.img.value_or(QString()), r.name.value_or(QString()),
                                                  block_customer::createdText(r.createTime),
                                                  {.fontSize = 11, .fontWeight = 400, .color = KitColor::secondaryText()}, r.tel, [this, i] {
                                                      // The click handler is an ordinary function and
                                                      // can't await, so the task is let go and runs on by
                                                      // itself.
                                                      auto t = tapRow(i);
                                                      Q_UNUSED(t);
                                                  }));
    }
    // Four rows or fewer show no link.
    if (rows_.size() >= 5)
        rows->addWidget(block_customer::more([this] { tapMore(); }, "lostMore"));
    col->addWidget(BlockParts::card(inner));
    return body;
}

// ---- BlockCustomerBirthday

BlockCustomerBirthday::BlockCustomerBirthday(QWidget *parent) : HomeBlockState(parent) { BlockParts::followLook(this); }

QCoro::Task<> BlockCustomerBirthday::loadData() {
    countLoad();
    QPointer<BlockCustomerBirthday> self(this);
    const int gen = ++generation_;
    // The request takes no day count; the firm's birthdayAhead is used here only for the title and
    // for the page behind the link.
    auto loading = HomeModel::customerBirthday();
    std::optional<QList<CustomerBirthdayData>> rows = co_await loading;
    if (!self || gen != self->generation_ || !rows)
        co_return;
    self->rows_ = std::move(*rows);
    self->rebuild();
}

QCoro::Task<> BlockCustomerBirthday::tapRow(int index) {
    if (index < 0 || index >= rows_.size())
        co_return;
    auto opening = block_customer::openCustomer(rows_[index].id);
    co_await opening;
}

void BlockCustomerBirthday::tapMore() {
    // Opens the floating page in the desktop app as well; this block has no tab form.
    block_customer::openFloating(new CustomerTrendDetailPage(
        QStringLiteral("birthday"), block_customer::daysText(block_customer::birthdayAhead()), QStringLiteral("birthday")));
}

QWidget *BlockCustomerBirthday::buildBody() {
    auto *body = new QWidget;
    auto *col = BlockParts::column(body, 6);
    col->addWidget(BlockParts::title(block_customer::daysText(block_customer::birthdayAhead()) + QStringLiteral("日内生日客户")));

    auto *inner = new QWidget;
    auto *rows = BlockParts::column(inner, 6);
    if (rows_.isEmpty())
        rows->addWidget(block_customer::emptyText(QStringLiteral("无客户")));
    for (int i = 0; i < rows_.size(); ++i) {
        const CustomerBirthdayData &r = rows_[i];
        // The first ten characters are the date part: "1990-05-20 00:00:00" becomes "1990-05-20"
        // and shows as "05-20". A missing or unreadable birthday gives an invalid date, whose text
        // is empty, so only the label remains.
        const QDate day = QDate::fromString(r.birthday.value_or(QString()).left(10), Qt::ISODate);
        rows->addWidget(block_customer::personRow(r.img.value_or(QString()), r.name.value_or(QString()),
                                                  QStringLiteral("生日：") + day.toString(QStringLiteral("MM-dd")),
                                                  {.fontSize = 12, .fontWeight = 400, .color = HomeColor::birthday()}, r.tel, [this, i] {
                                                      auto t = tapRow(i);
                                                      Q_UNUSED(t);
                                                  }));
    }
    // The link appears from three rows on, sooner than the five of the lost customers.
    if (rows_.size() >= 3)
        rows->addWidget(block_customer::more([this] { tapMore(); }, "birthdayMore"));
    col->addWidget(BlockParts::card(inner));
    return body;
}
