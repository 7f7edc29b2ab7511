/*
 * Builds two dashboard blocks: a ranking of sold goods and a bar chart of the user's daily sales.
 * In both, a tab choice stores the new selection, asks HomeModel for data and, once a usable reply
 * arrives, stores it and rebuilds the body from the stored fields. A generation counter in each
 * block lets just its latest request change what is shown. performanceBars turns the daily entries
 * into a run of days without gaps, and its lowest and highest totals set the chart's value axis.
 * Taps in the ranking open a tab on desktop and a page elsewhere.
 */
#include "forms/home/block/block_rank.h"

#include "forms/form_stand_ins.h"
#include "forms/home/block/block_parts.h"
#include "forms/report/goods/goods_total_info_form.h"
#include "forms/report/goods/goods_total_list_form.h"
#include "model/home_model.h"
#include "pages/report/goods/goods_sale_info_page.h"
#include "pages/report/goods/goods_sale_list_page.h"
#include "util/env.h"
#include "widgets/routes/routes.h"
#include "util/date_utils.h"
#include "util/home_theme.h"
#include "util/pub_function.h"
#include "util/state_notify.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/load_image.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/form_routes.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QBarCategoryAxis>
#include <algorithm>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPointer>
#include <QValueAxis>
#include <QVBoxLayout>

namespace block_rank {

using Json = nlohmann::ordered_json;

// A grey label over its bold figure.
QWidget *labelled(const QString &label, const QString &figure) {
    auto *w = new QWidget;
    auto *l = BlockParts::column(w, 2);
    auto *caption = textView(label, TST::caption());
    l->addWidget(caption);
    // Written in full on one line: its column is never narrower than the
    // figure, the goods name gives up the room.
    auto *number = new SuperRichText({}, figure,
                                     {.style = TST::detailBold(),
                                      .maxLines = 1,
                                      .softWrap = false});
    number->setObjectName(QStringLiteral("rankFigure"));
    l->addWidget(number);
    // buildBody sets the row's widgets to an ignored width policy, so without this explicit
    // minimum the layout could squeeze the figure. The wider of caption and figure decides.
    w->setMinimumWidth(std::max(caption->sizeHint().width(), number->sizeHint().width()));
    return w;
}

// Figures as received, a whole number keeping its ".0".
QString asReceived(std::optional<double> v) { return v ? doubleToStr(*v) : QString(); }

} // namespace block_rank

// ---- bars

PerformanceBars performanceBars(const QDateTime &begin, const QDateTime &end, const QDate &today,
                                const QList<Opt<MyPerformanceDataSaleList>> &saleList) {
    PerformanceBars out;
    // Days still to come get no bar: with a period ending 30 June and today 15 May, the last bar
    // is 15 May. If begin lies after that day, the list stays empty and both limits stay 0.
    const QDate last = std::min(end.date(), today);
    // Both end dates count, so 1 March to 31 March gives 31 bars.
    for (QDate day = begin.date(); day <= last; day = day.addDays(1)) {
        // Days are matched as ISO text such as 2024-03-05. An entry without a date compares as an
        // empty string and matches no day, and a day without an entry keeps the total 0.
        const QString key = day.toString(Qt::ISODate);
        PerformanceBar bar{.day = day};
        for (const auto &entry : saleList)
            if (entry && entry->date.value_or(QString()) == key) {
                bar.total = entry->total.value_or(0);
                break;
            }
        // Both limits start at 0, so zero is always inside the range: totals 5 and 8 give 0 to 8,
        // totals -3 and 5 give -3 to 5.
        out.highest = std::max(out.highest, bar.total);
        out.lowest = std::min(out.lowest, bar.total);
        out.bars.append(bar);
    }
    return out;
}

// ---- BlockGoodsRank

BlockGoodsRank::BlockGoodsRank(QWidget *parent) : HomeBlockState(parent) { BlockParts::followLook(this); }

QCoro::Task<> BlockGoodsRank::loadData() {
    countLoad();
    // Asks again for the kind chosen last, so a reload does not change the tab.
    auto loading = loadRankList(kind_);
    co_await loading;
}

// The kind is taken by value because the coroutine may outlive the caller's string. It is stored
// before the wait, so a rebuild in the meantime already selects the new tab.
QCoro::Task<> BlockGoodsRank::loadRankList(QString kind) {
    // The block may be deleted during the wait. After co_await the members are reached through
    // this guarded pointer, not through this.
    QPointer<BlockGoodsRank> self(this);
    kind_ = kind;
    // Two quick tab presses get the numbers 1 and 2. When reply 1 arrives, generation_ is already
    // 2 and the reply is ignored, whichever order the replies come in.
    const int gen = ++generation_;
    auto loading = HomeModel::goodsRank(kind);
    std::optional<QList<GoodsRankData>> rows = co_await loading;
    // The pointer is tested first, since reading generation_ needs a living block. A reply without
    // a list leaves the shown rows as they are.
    if (!self || gen != self->generation_ || !rows)
        co_return; // a late reply of an earlier tab is dropped
    self->rows_ = std::move(*rows);
    self->rebuild();
}

void BlockGoodsRank::tapRow(int index) {
    // The row's tap handler holds an index and not the goods, so the index is checked against the
    // list as it is now.
    if (index < 0 || index >= rows_.size())
        return;
    const GoodsRankData &g = rows_[index];
    if (!ENV::isDesktopApp) {
        (void)Routes::inst().to(
            new GoodsSaleInfoPage({.goodsId = g.id.value_or(0), .code = g.code, .name = g.name, .photo = g.photo}));
        return;
    }
    // A missing goods id is handed on as 0, here as on the page above.
    auto *screen = new GoodsTotalInfoForm({.totalType = QStringLiteral("销售"),
                                           .goodsId = g.id.value_or(0),
                                           .name = g.name,
                                           .code = g.code,
                                           .photo = g.photo});
    // Without a name the tab title is just the suffix.
    auto opening = FormRoutes::newTab(screen, QStringLiteral("GoodsTotalInfoForm"),
                                      {.title = g.name.value_or(QString()) + QStringLiteral("销售详情"),
                                       .arguments = block_rank::Json{{"totalType", "销售"}}});
    Q_UNUSED(opening);
}

void BlockGoodsRank::tapMore() {
    if (!ENV::isDesktopApp) {
        (void)Routes::inst().to(new GoodsSaleListPage(false));
        return;
    }
    auto opening = FormRoutes::newTab(new GoodsTotalListForm(QStringLiteral("销售"), false),
                                      QStringLiteral("GoodsTotalListForm"),
                                      {.arguments = block_rank::Json{{"totalType", "销售"}}});
    Q_UNUSED(opening);
}

QWidget *BlockGoodsRank::buildBody() {
    auto *body = new QWidget;
    auto *col = BlockParts::column(body, 6);
    // The start index follows kind_, where "qty" gives 1 and any other value 0. This has to come
    // before head, which is handed tabs_.
    keptTabs(tabs_, {.tabs = {QStringLiteral("金额"), QStringLiteral("数量")},
                     .onChanged =
                         [this](int i) {
                             auto l = loadRankList(i == 0 ? QStringLiteral("total") : QStringLiteral("qty"));
                             Q_UNUSED(l);
                         },
                     .initIndex = kind_ == QLatin1String("qty") ? 1 : 0});
    col->addLayout(BlockParts::head(QStringLiteral("销售排行"), tabs_));

    auto *inner = new QWidget;
    auto *rows = BlockParts::column(inner, 6);
    for (int i = 0; i < rows_.size(); ++i) {
        const GoodsRankData &g = rows_[i];
        auto *line = new QWidget;
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        auto *photo = new LoadImage({.path = g.photo.value_or(QString()), .width = 30, .height = 40,
                                     .style = photoStyle(), .radius = 5});
        photo->setObjectName(QStringLiteral("rankPhoto"));
        h->addWidget(photo, 2);
        auto *names = new QWidget;
        auto *nl = BlockParts::column(names, 1);
        nl->addWidget(textView(g.code.value_or(QString()), TST::caption()));
        nl->addWidget(textView(g.name.value_or(QString()), {.fontSize = 12, .color = ThemeColor::text()}));
        h->addWidget(names, 5);
        h->addWidget(block_rank::labelled(QStringLiteral("数量"), block_rank::asReceived(g.qty)), 3);
        h->addWidget(block_rank::labelled(QStringLiteral("金额"), block_rank::asReceived(g.total)), 3);
        // With the natural widths ignored, the stretches 2, 5, 3 and 3 share out the row alike in
        // each line: by stretch alone 260 pixels become 40, 100, 60 and 60. Explicit minimum
        // widths still hold. The search goes through nested children too, so it must run after the
        // whole line is filled.
        for (QWidget *w : line->findChildren<QWidget *>())
            w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
        // The index is captured by value. It fits the rows because loadRankList rebuilds the body
        // whenever it replaces rows_.
        auto *tap = new TapBox(line, {.onPressed = [this, i] { tapRow(i); }});
        tap->setObjectName(QStringLiteral("rankRow"));
        rows->addWidget(tap);
    }
    // Added after the loop, so the card offers it even when there are no rows.
    auto *more = new TapBox(textView(QStringLiteral("更多"), TST::smallPrimary()),
                            {.onPressed = [this] { tapMore(); }, .alignment = Qt::AlignCenter, .fill = false});
    more->setObjectName(QStringLiteral("rankMore"));
    rows->addWidget(more);
    col->addWidget(BlockParts::card(inner));
    return body;
}

// ---- BlockMyPerformance

BlockMyPerformance::BlockMyPerformance(QWidget *parent) : HomeBlockState(parent) {
    // At start: the last 30 days.
    end_ = TimeUtils::dayEnd();
    // This rolling range stands until choose sets calendar bounds, although the month tab is the
    // one selected from the start.
    begin_ = end_.addDays(-30);
    BlockParts::followLook(this);
}

// Tab 1 means the quarter and any other index the month. Label and both bounds must be set before
// loadData, which reads all three.
void BlockMyPerformance::choose(int tab) {
    period_ = tab == 1 ? QStringLiteral("季") : QStringLiteral("月");
    begin_ = tab == 1 ? TimeUtils::quarterStart() : TimeUtils::monthStart();
    end_ = tab == 1 ? TimeUtils::quarterEnd() : TimeUtils::monthEnd();
    auto loading = loadData();
    Q_UNUSED(loading);
}

QCoro::Task<> BlockMyPerformance::loadData() {
    countLoad();
    QPointer<BlockMyPerformance> self(this);
    const int gen = ++generation_;
    // Copied before the wait, so the bars are laid out over the range that was requested and not
    // over one chosen later.
    const QDateTime begin = begin_, end = end_;
    auto loading = HomeModel::myPerformance(begin, end, period_ == QStringLiteral("季") ? QStringLiteral("quarter")
                                                                                      : QStringLiteral("month"));
    std::optional<MyPerformanceData> data = co_await loading;
    // A deleted block, an outdated reply or a failed one ends here, with the old sum and bars
    // kept.
    if (!self || gen != self->generation_ || !data)
        co_return;
    self->sumTotal_ = data->sumTotal;
    // A reply without a list still yields a bar of 0 for each day in the range, not an empty
    // chart.
    self->bars_ = performanceBars(begin, end, Clock::today(), data->saleList.value_or(QList<Opt<MyPerformanceDataSaleList>>()));
    self->rebuild();
}

QWidget *BlockMyPerformance::buildBody() {
    auto *body = new QWidget;
    auto *col = BlockParts::column(body, 6);
    keptTabs(tabs_, {.tabs = {QStringLiteral("月"), QStringLiteral("季")},
                     .onChanged = [this](int i) { choose(i); },
                     .initIndex = period_ == QStringLiteral("季") ? 1 : 0});
    col->addLayout(BlockParts::head(QStringLiteral("我的业绩"), tabs_));

    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    // Cleared first, because without bars no chart is made and the accessor would otherwise hand
    // out the view of an earlier body.
    chartView_ = nullptr;
    if (!bars_.bars.isEmpty()) {
        auto *chart = new QChart;
        chart->legend()->hide();
        chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
        chart->setMargins(QMargins(0, 0, 0, 0));
        chart->setAnimationOptions(QChart::SeriesAnimations);
        chart->setAnimationDuration(150);
        chart->setAnimationEasingCurve(QEasingCurve::Linear);
        auto *set = new QBarSet(QString());
        set->setColor(KitColor::positive());
        set->setBorderColor(KitColor::positive());
        QStringList days;
        for (const PerformanceBar &b : bars_.bars) {
            set->append(b.total);
            days.append(QString::number(b.day.day()));
        }
        auto *series = new QBarSeries;
        series->append(set);
        series->setBarWidth(0.6);
        chart->addSeries(series);
        auto *x = new QBarCategoryAxis;
        x->append(days);
        x->setGridLineVisible(false);
        x->setLabelsVisible(false);
        x->setLinePen(QPen(ThemeColor::focus(), 1));
        auto *y = new QValueAxis;
        // An axis needs a range above zero. The limits are equal when all totals are 0, and the
        // axis then runs from 0 to 1.
        y->setRange(bars_.lowest, bars_.highest > bars_.lowest ? bars_.highest : bars_.lowest + 1);
        y->setGridLineVisible(false);
        y->setLineVisible(false);
        y->setLabelFormat(QStringLiteral("%.0f"));
        y->setLabelsColor(ThemeColor::hint());
        QFont small;
        // Converts 9 pixels at 96 per inch to points: 9 * 72 / 96 = 6.75.
        small.setPointSizeF(9 * 72.0 / 96);
        y->setLabelsFont(small);
        // Three ticks mark the bottom, middle and top, so a range of 0 to 8 is labelled 0, 4 and
        // 8.
        y->setTickCount(3);
        // The series and both axes must belong to the chart before attachAxis can join them.
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
        QWidget *view = BlockParts::chartView(chart, 150, QStringLiteral("performanceChart"));
        // An ignored width lets the chart shrink below its hint, which leaves room for the sum
        // beside it.
        view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        chartView_ = view;
        row->addWidget(view, 3);
    } else {
        // Takes the chart's share of 3, so the sum stays at the right when there is nothing to
        // draw.
        row->addStretch(3);
    }
    auto *figure = new QWidget;
    auto *fl = BlockParts::column(figure, 2);
    // Before the first reply, or when it carries no sum, zero is shown.
    auto *sum = new SuperRichText({}, roundToTotal(sumTotal_.value_or(0)),
                                  {.style = TextStyle{.fontSize = 13, .fontWeight = 700, .color = KitColor::positive()},
                                   .textAlign = Qt::AlignRight, .fitWidth = true});
    sum->setObjectName(QStringLiteral("performanceSum"));
    fl->addStretch(1);
    fl->addWidget(sum, 0, Qt::AlignRight);
    fl->addWidget(textView(QStringLiteral("本") + period_ + QStringLiteral("销售"), TST::caption()), 0, Qt::AlignRight);
    fl->addStretch(1);
    // never narrower than the sum drawn at its smallest: the chart gives up the room
    figure->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    row->addWidget(figure, 1);
    // One height for both branches keeps the card from jumping when the bars arrive.
    inner->setFixedHeight(100);
    col->addWidget(BlockParts::card(inner));
    return body;
}
