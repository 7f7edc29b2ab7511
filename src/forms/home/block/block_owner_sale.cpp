/*
 * Shows staff sales for a chosen period, with a ring for each person's part of the total. A tab
 * goes through choose, which sets the period and calls loadData; the reply fills rows_,
 * ownerShares turns it into shares_, and rebuild draws both. The two are matched by index, so they
 * have to be replaced together. A generation counter keeps a slow reply from overwriting a later
 * choice. Taps on a row or on the last line open the detail and report pages.
 */
#include "forms/home/block/block_owner_sale.h"

#include "forms/report/owner/performance_form.h"
#include "pages/report/owner/performance_info_page.h"
#include "pages/report/owner/performance_page.h"
#include "forms/form_stand_ins.h"
#include "forms/home/block/block_parts.h"
#include "model/home_model.h"
#include "util/date_utils.h"
#include "util/env.h"
#include "util/home_theme.h"
#include "util/pub_function.h"
#include "widgets/circular_progress.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/form_routes.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace block_owner_sale {
// Reads an unset figure as 0, so that the sums, the shares and the money labels agree on it.
double saleOf(const PerformanceData &d) { return d.saleTotal.isSet() ? d.saleTotal.get() : 0; }
} // namespace block_owner_sale

// Needs two passes, as a share can't be known before the total is. Sales of 300 and 100 give a
// total of 400, shares of 0.75 and 0.25, and texts made from 75 and 25. Both lists get one entry
// per row, in row order.
OwnerShares ownerShares(const QList<PerformanceData> &rows) {
    OwnerShares out;
    for (const PerformanceData &d : rows)
        out.total += block_owner_sale::saleOf(d);
    for (const PerformanceData &d : rows) {
        // A zero total would otherwise divide by zero, which happens for an empty day or when
        // gains and returns cancel out.
        const double share = out.total == 0 ? 0 : block_owner_sale::saleOf(d) / out.total;
        out.shares.append(share);
        out.texts.append(out.total == 0 ? QStringLiteral("0%") : roundToTotal(share * 100) + QLatin1Char('%'));
    }
    return out;
}

// Starts on today's period, matching the initial tab_ of 3; the two have to change together.
BlockOwnerSale::BlockOwnerSale(QWidget *parent)
    : HomeBlockState(parent), startTime_(TimeUtils::dayStart()), endTime_(TimeUtils::dayEnd()) {
    BlockParts::followLook(this);
}

// The tab and period are stored before the load starts, because loadData reads the period at once
// and the later rebuild reads the tab.
void BlockOwnerSale::choose(int tab) {
    tab_ = tab;
    switch (tab) {
    case 0: startTime_ = TimeUtils::yearStart(), endTime_ = TimeUtils::yearEnd(); break;
    case 1: startTime_ = TimeUtils::quarterStart(), endTime_ = TimeUtils::quarterEnd(); break;
    case 2: startTime_ = TimeUtils::monthStart(), endTime_ = TimeUtils::monthEnd(); break;
    // Serves tab 3 and also any index outside the list.
    default: startTime_ = TimeUtils::dayStart(), endTime_ = TimeUtils::dayEnd(); break;
    }
    auto loading = loadData();
    Q_UNUSED(loading);
}

// Can run several times at once when tabs are changed quickly; the last call started wins,
// whatever order the replies come in.
QCoro::Task<> BlockOwnerSale::loadData() {
    countLoad();
    QPointer<BlockOwnerSale> self(this);
    // Two quick choices take numbers 1 and 2; when the first reply arrives it holds 1, finds 2 in
    // generation_ and stops.
    const int gen = ++generation_;
    auto loading = HomeModel::ownerSale(startTime_, endTime_);
    std::optional<QList<PerformanceData>> rows = co_await loading;
    // self is tested first because the block may be gone, and generation_ is read through it.
    // Without rows the previous ones stay on show.
    if (!self || gen != self->generation_ || !rows)
        co_return; // a late reply of an earlier period is dropped
    self->rows_ = std::move(*rows);
    // Has to follow the new rows and precede the rebuild, or the rings would show the shares of
    // the earlier period.
    self->shares_ = ownerShares(self->rows_);
    self->rebuild();
}

// Hands the detail page the row together with the period held now. An index outside the list does
// nothing.
void BlockOwnerSale::tapRow(int index) {
    if (index < 0 || index >= rows_.size())
        return;
    auto opening = Routes::inst().to(new PerformanceInfoPage(rows_[index], startTime_, endTime_));
    Q_UNUSED(opening);
}

// The desktop opens the report as a tab of its own, other builds as a page on the route stack.
void BlockOwnerSale::tapMore() {
    if (ENV::isDesktopApp) {
        auto opening = FormRoutes::newTab(new PerformanceForm(), QStringLiteral("PerformanceForm"));
        Q_UNUSED(opening);
        return;
    }
    auto opening = Routes::inst().to(new PerformancePage());
    Q_UNUSED(opening);
}

// Draws from the members alone. Before the first reply rows_ is empty, so the card shows a total
// of 0 and no staff lines.
QWidget *BlockOwnerSale::buildBody() {
    auto *body = new QWidget;
    auto *col = BlockParts::column(body, 6);
    // The order of the labels is the numbering choose() switches on: 0 for the year up to 3 for
    // today. tab_ as initIndex carries the choice over into a rebuilt body.
    keptTabs(tabs_, {.tabs = {QStringLiteral("本年"), QStringLiteral("本季"), QStringLiteral("本月"),
                              QStringLiteral("今日")},
                     .onChanged = [this](int i) { choose(i); },
                     .initIndex = tab_,
                     .tabMargin = Insets{3, 0, 3, 0}});
    QHBoxLayout *head = BlockParts::head(QStringLiteral("业绩统计"), tabs_);
    // Four tabs leave a narrow column little room: the title keeps its own.
    if (QWidget *title = head->itemAt(0)->widget())
        title->setMinimumWidth(title->sizeHint().width());
    col->addLayout(head);

    auto *inner = new QWidget;
    auto *rows = BlockParts::column(inner, 8);
    rows->addWidget(textView(QStringLiteral("总销售额"), TST::caption()));
    auto *total = textView(QStringLiteral("￥") + roundToTotal(shares_.total), TST::bigPrimaryBold());
    total->setObjectName(QStringLiteral("ownerTotal"));
    rows->addWidget(total);
    // i addresses rows_, shares_.texts and shares_.shares alike.
    for (int i = 0; i < rows_.size(); ++i) {
        const PerformanceData &d = rows_[i];
        auto *line = new QWidget;
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        auto *name = textView(d.name.isSet() ? d.name.get() : QString(),
                              {.fontSize = 13, .color = ThemeColor::text()});
        // Ignored makes the layout disregard the text's own width, so name, money and ring keep a
        // 2:2:1 split and line up from row to row.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(name, 2);
        auto *money = new TotalLabel({.total = block_owner_sale::saleOf(d),
                                      .style = {.fontSize = 13.6, .fontWeight = 700, .color = ThemeColor::text()},
                                      .align = 1});
        money->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(money, 2);
        // value(i) yields an empty text, or 0 for the ring below, if the index has no entry, where
        // operator[] would not be allowed.
        auto *share = new SuperRichText({}, shares_.texts.value(i),
                                        {.style = TextStyle{.fontSize = 9, .color = ThemeColor::text()},
                                         .textAlign = Qt::AlignHCenter, .softWrap = false});
        share->setObjectName(QStringLiteral("ownerShareText"));
        // The ring takes the fraction, 0.25 for a quarter, while the text in its middle holds the
        // percentage.
        auto *ring = new CircularProgress({.color = HomeColor::shareRing(),
                                           .strokeWidth = 3,
                                           .size = 30,
                                           .value = shares_.shares.value(i),
                                           .backgroundColor = HomeColor::shareTrack(),
                                           .center = share});
        ring->setObjectName(QStringLiteral("ownerShare"));
        auto *ringBox = new QWidget;
        auto *rb = new QHBoxLayout(ringBox);
        rb->setContentsMargins(0, 0, 0, 0);
        // The stretch before the ring pushes it to the right edge of its column.
        rb->addStretch(1);
        rb->addWidget(ring);
        ringBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(ringBox, 1);
        // i is captured by value, since the loop variable is gone by the time of a tap; tapRow
        // checks it against the rows of that moment.
        auto *tap = new TapBox(line, {.onPressed = [this, i] { tapRow(i); }});
        tap->setObjectName(QStringLiteral("ownerRow"));
        rows->addWidget(tap);
    }
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    // The line is nothing but its filled background, which Qt takes from the palette's Window
    // colour set below.
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, ThemeColor::divider());
    divider->setPalette(pal);
    rows->addWidget(divider);
    auto *more = new TapBox(textView(QStringLiteral("更多"), TST::smallPrimary()),
                            {.onPressed = [this] { tapMore(); }, .alignment = Qt::AlignCenter, .fill = false});
    more->setObjectName(QStringLiteral("ownerMore"));
    rows->addWidget(more);
    col->addWidget(BlockParts::card(inner));
    return body;
}
