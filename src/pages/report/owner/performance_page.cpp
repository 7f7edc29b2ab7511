/*
 * Ranks the staff by one measure over a period and opens a member's detail when his card is
 * tapped. Choosing a measure or a period changes the page's state and then runs loadData, which
 * asks the model for rows, sums the measure and refreshes the summary and the list. A request
 * counter drops replies that a newer choice has overtaken. Ring sections and cards are coloured by
 * row index, so they match because both are drawn from rows_ in the same order. A single list
 * widget serves the period pages and must be detached before those pages are deleted.
 */
#include "pages/report/owner/performance_page.h"

#include "forms/report/owner/performance_form.h"
#include "forms/report/report_charts.h"
#include "json/number_text.h"
#include "model/owner_model.h"
#include "pages/base/tp/tp_page_parts.h"
#include "pages/report/owner/performance_info_page.h"
#include "util/date_utils.h"
#include "util/pub_function.h"
#include "util/report_chart_theme.h"
#include "util/state_page/list_page_state.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/layout/flex_list.h"
#include "widgets/layout/offset_height.h"
#include "widgets/layout/page_view.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace performance_page {
// A sum of a reply's figures past the range of doubles has no text (rounding refuses it).
inline QString sumText(double v) { return std::isfinite(v) ? roundToTotal(v) : QString(); }
namespace {

constexpr int kStaffSortIcon = 59378;
// 30 days of 86400 seconds. The constructor takes them off the present time and then goes back to
// the start of that day, so opened on 31 March the default range runs from the start of 1 March to
// the end of 31 March.
constexpr qint64 kStaffPeriodSeconds = 2592000;
const QString kStaffMark = QStringLiteral("┋");

QWidget *staffBadge(int number, const QColor &colour) {
    auto *text = new SuperRichText({}, QString::number(number),
                                   {.style = TST::onPrimary(13), .textAlign = Qt::AlignCenter, .softWrap = false});
    BoxDecoration d;
    d.color = colour;
    d.radius = Radii::all(3);
    auto *badge = new DecoratedBox(text, {.decoration = d, .takesPresses = false});
    badge->setFixedSize(15, 15);
    badge->setObjectName(QStringLiteral("staffBadge"));
    return badge;
}

QWidget *staffPair(const QString &a, const QString &b) {
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    for (const QString &t : {a, b}) {
        auto *text = textView(t, TST::note());
        text->setObjectName(QStringLiteral("staffFigure"));
        // With their own widths ignored and equal stretch, both texts get half the line whatever
        // their length, so the figures line up over the three pairs of a card.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(text, 1);
    }
    return line;
}

} // namespace
} // namespace performance_page

using namespace performance_page;

PerformancePage::PerformancePage(QWidget *parent)
    : QWidget(parent), end_(TimeUtils::dayEnd(Clock::now())), periods_(std::make_shared<QList<DatePeriod>>(kPeriods)) {
    setObjectName(QStringLiteral("PerformancePage"));
    start_ = TimeUtils::dayStart(Clock::now().addSecs(-kStaffPeriodSeconds));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildListTitleBar(textView(QStringLiteral("员工业绩"), TST::contentBold()), true, {}));

    QPointer<PerformancePage> self(this);
    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("measureHead"));
    head->setFixedHeight(60);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 10, 10, 10);
    measureTitle_ = new SuperRichText({}, PerformanceForm::measures[0].title,
                                      {.style = TST::smallPrimaryBold(), .maxLines = 1, .softWrap = false});
    measureButton_ = new ExIconButton({.icon = kStaffSortIcon,
                                       .text = measureTitle_,
                                       .onPressed =
                                           [self] {
                                               if (self) {
                                                   auto choosing = self->chooseMeasure();
                                                   Q_UNUSED(choosing);
                                               }
                                           },
                                       .iconSize = 20,
                                       .color = RGB::primary,
                                       .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                       .width = 120});
    measureButton_->setObjectName(QStringLiteral("measureButton"));
    headRow->addWidget(measureButton_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // One controller for the selector and the PageView, so it is made before both. The page owns
    // it, which lets it outlive the views that rebuildPages deletes and makes anew.
    controller_ = new PageController(0, this);
    // The selector shows the range the page loads (it read "全部时间" over the last 30 days).
    selector_ = new DateScopePageSelector({.pageController = controller_,
                                           .begin = start_,
                                           .end = end_,
                                           .onChanged =
                                               [self](const QList<DatePeriod> &list, int index, TimeScopeType type) {
                                                   if (self)
                                                       self->choosePeriod(list, index, type);
                                               },
                                           .alignment = Qt::AlignRight | Qt::AlignVCenter,
                                           .count = kPeriods,
                                           .timeType = TimeScopeType::scope,
                                           .list = periods_});
    headRow->addWidget(selector_, 1);
    root->addWidget(head);

    countText_ = new SuperRichText({{kStaffMark, TST::bigPrimaryBold()}}, QString(), {.style = TST::body(), .softWrap = false});
    countText_->setObjectName(QStringLiteral("staffCount"));
    totalText_ = new SuperRichText({{kStaffMark, TST::bigPrimaryBold()}}, QString(), {.style = TST::body(), .softWrap = false});
    totalText_->setObjectName(QStringLiteral("measureTotal"));
    ring_ = new ReportCharts::RingChart(100, 40, 10);
    ring_->setObjectName(QStringLiteral("staffRing"));
    auto *summaryBody = new QWidget;
    summaryBody->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *summary = new QHBoxLayout(summaryBody);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(10);
    summary->addWidget(countText_, 0, Qt::AlignVCenter);
    summary->addWidget(totalText_, 0, Qt::AlignVCenter);
    summary->addStretch(1);
    summary->addWidget(ring_);
    auto *card = new CardContainer({summaryBody});
    card->setObjectName(QStringLiteral("summaryCard"));
    root->addWidget(card);

    // Cards are made from rows_ when the list asks for them, so rows_ has to hold the new rows
    // before reset is called with their count.
    list_ = new LazyList([this](int row) { return buildCard(row); }, {.padding = Insets{10, 0, 10, 10}});
    list_->setObjectName(QStringLiteral("staffList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tp_pages::fillWith(list_->viewport(), ThemeColor::scaffoldBackground());
    pageSlot_ = new QWidget;
    auto *slot = new QVBoxLayout(pageSlot_);
    slot->setContentsMargins(0, 0, 0, 0);
    root->addWidget(pageSlot_, 1);
    rebuildPages();
}

PerformancePage::~PerformancePage() = default;

void PerformancePage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The first load when first shown: a page built and never shown asks nothing.
    if (started_)
        return;
    started_ = true;
    // The total reads the firm's decimals: a page built and never shown needs none.
    refreshSummary();
    auto loading = loadData();
    Q_UNUSED(loading);
}

QString PerformancePage::measureValue(const PerformanceData &row, const QString &key) {
    const double v = PerformanceForm::valueOf(row, key);
    if (key == QLatin1String("profit"))
        return roundToTotal(v, {.def = QStringLiteral("0"), .sign = true});
    return roundToTotal(v);
}

void PerformancePage::pickMeasure(int index) {
    if (index < 0 || index >= PerformanceForm::measures.size())
        return;
    // Has to be worked out before measure_ changes, as it compares the two. Starting from measure
    // 0 largest first, picking 0 gives smallest first, 0 again largest first, and then 2 gives
    // measure 2 largest first.
    ascending_ = index == measure_ ? !ascending_ : false;
    measure_ = index;
    auto loading = loadData();
    Q_UNUSED(loading);
}

// Takes the period, measure and order from the fields when called, so callers set these first. The
// title changes at once, while the rows, total and ring stay as they are until the reply is in.
QCoro::Task<> PerformancePage::loadData() {
    QPointer<PerformancePage> self(this);
    // Only the latest request's reply is shown.
    const quint64 gen = ++generation_;
    const QString key = PerformanceForm::measures[measure_].key;
    measureTitle_->setText(PerformanceForm::measures[measure_].title);
    auto loading = OwnerModel::performanceList(start_, end_, key, ascending_);
    QList<PerformanceData> rows = co_await loading;
    // The page is checked first, since generation_ can't be read once it is gone. If request 5
    // starts while 4 is still running, the reply to 4 finds generation_ at 5 and is dropped, in
    // whichever order the two arrive.
    if (!self || gen != self->generation_)
        co_return;
    rows_ = std::move(rows);
    total_ = 0;
    for (const PerformanceData &r : rows_)
        total_ += PerformanceForm::valueOf(r, key);
    refreshSummary();
    list_->reset(int(rows_.size()));
}

void PerformancePage::choosePeriod(const QList<DatePeriod> &list, int index, TimeScopeType type) {
    // The list may be periods_ itself, handed back by reference; then there is nothing to copy.
    if (periods_.get() != &list)
        *periods_ = list;
    // True just when the type goes into or out of section. From scope to section it is true and
    // the pages are rebuilt; from section to section it is false and the present view turns to the
    // new page.
    const bool swipeChanged = (type == TimeScopeType::section) != (scope_ == TimeScopeType::section);
    scope_ = type;
    // For an empty list the upper bound is max(0, -1) = 0 and the page index becomes 0; std::clamp
    // with an upper bound below the lower one is undefined. With 12 entries, an index of 15 gives
    // 11.
    periodIndex_ = std::clamp(index, 0, std::max(0, int(list.size()) - 1));
    if (index >= 0 && index < list.size()) {
        start_ = list[index].start;
        end_ = list[index].end;
    }
    if (swipeChanged)
        rebuildPages();
    else if (pages_)
        pages_->goTo(periodIndex_, false);
    auto loading = loadData();
    Q_UNUSED(loading);
}

// Replaces the period view and puts the list back into it at periodIndex_. The list is detached
// first because Qt deletes children with their parent: left in a page, it would go with the old
// view.
void PerformancePage::rebuildPages() {
    // One list for every period page: it moves to the page in sight.
    list_->setParent(nullptr);
    // Gone first, so the new view is the one the selector's strip follows.
    delete pages_;
    QList<QWidget *> bodies;
    for (int i = 0; i < kPeriods; ++i) {
        auto *body = new QWidget;
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        bodies.append(body);
    }
    pages_ = new PageView(bodies, controller_, scope_ == TimeScopeType::section);
    pages_->setObjectName(QStringLiteral("periodPages"));
    pageSlot_->layout()->addWidget(pages_);
    // Moves the list into a page's empty body. Adding it to the new layout reparents it, and Qt
    // hides a widget whose parent changes, hence the show. A page that doesn't exist, or one that
    // holds the list already, is left alone.
    auto holdList = [this](int page) {
        if (QWidget *body = pages_->page(page); body && list_ && list_->parentWidget() != body) {
            body->layout()->addWidget(list_);
            list_->show();
        }
    };
    connect(pages_, &PageView::pageChanged, this, holdList);
    pages_->goTo(periodIndex_, false);
    // Called directly as well, so the list has a home even if goTo reports no change because the
    // page was already the current one.
    holdList(pages_->currentPage());
}

void PerformancePage::refreshSummary() {
    const PerformanceMeasure &m = PerformanceForm::measures[measure_];
    countText_->setText(QStringLiteral("统计人数\n") + kStaffMark + QString::number(rows_.size()) + kStaffMark);
    totalText_->setText(QStringLiteral("总") + m.title + u'\n' + kStaffMark + performance_page::sumText(total_) + kStaffMark);
    QList<ReportCharts::RingSection> sections;
    const QList<double> shares = PerformanceForm::shares(rows_, m.key, total_);
    for (int i = 0; i < shares.size(); ++i)
        sections.append({shares[i], ReportChartColor::palette(i)});
    ring_->setSections(sections);
}

// The index has to be within rows_, as it isn't checked here. The references are used during
// building alone; the press handler keeps the index, because loadData replaces rows_ and would
// leave a kept reference dangling.
QWidget *PerformancePage::buildCard(int index) {
    const PerformanceData &r = rows_[index];
    const PerformanceMeasure &m = PerformanceForm::measures[measure_];
    const QColor c = ReportChartColor::palette(index);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(staffBadge(index + 1, c), 0, Qt::AlignVCenter);
    auto *name = new SuperRichText({}, r.name.get(),
                                   {.style = TextStyle{.fontSize = 13, .fontWeight = 700, .color = c}, .maxLines = 1,
                                    .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("staffName"));
    // The name gives up its width first and ends in an ellipsis, while the measure beside it keeps
    // its full width on one line.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(name, 1);
    auto *value = new SuperRichText({{kStaffMark, TextStyle{.fontSize = 13, .fontWeight = 700, .color = c}}},
                                    m.title + QStringLiteral("：") + kStaffMark + measureValue(r, m.key) + kStaffMark,
                                    {.style = TextStyle{.fontSize = 13, .color = c}, .softWrap = false});
    value->setObjectName(QStringLiteral("staffMeasure"));
    top->addWidget(value);
    col->addLayout(top);
    using kelvo::realQText;
    col->addWidget(staffPair(QStringLiteral("销售笔数：") + QString::number(r.saleBillCount.get()),
                             QStringLiteral("销售数量：") + realQText(r.saleQty.get())));
    col->addWidget(staffPair(QStringLiteral("销售金额：") + realQText(r.saleTotal.get()),
                             QStringLiteral("退货金额：") + realQText(r.backTotal.get())));
    col->addWidget(staffPair(QStringLiteral("销售回款：") + realQText(r.returnMoney.get()),
                             QStringLiteral("销售利润：") + roundToTotal(r.profit.get())));
    // A flat run of cards: the first rounded on top, the last below.
    const double topRadius = index == 0 ? 9 : 0;
    // Of three rows the first gets 9 above and 0 below, the second 0 and 0, the third 0 and 9; a
    // single row is both first and last and gets 9 all round.
    const double bottomRadius = index == rows_.size() - 1 ? 9 : 0;
    QPointer<PerformancePage> self(this);
    auto *card = new TapBox(body, {.onPressed = [self, index] {
                                       if (self)
                                           self->openRow(index);
                                   },
                                   .padding = Insets::all(10),
                                   .color = ThemeColor::card(),
                                   .radius = Radii{topRadius, topRadius, bottomRadius, bottomRadius}});
    card->setObjectName(QStringLiteral("staffCard"));
    return card;
}

void PerformancePage::openRow(int index) {
    // A card may still carry an index from a longer list, so it is checked again.
    if (index < 0 || index >= rows_.size())
        return;
    // The detail page takes the row and the dates by value, so a later reload here doesn't change
    // what it was given.
    auto opening = Routes::inst().to(new PerformanceInfoPage(rows_[index], start_, end_));
    Q_UNUSED(opening);
}

QCoro::Task<> PerformancePage::chooseMeasure() {
    QPointer<PerformancePage> self(this);
    ListSheetArgs args{.backColor = ThemeColor::scaffoldBackground(),
                       .itemCount = int(PerformanceForm::measures.size()),
                       .offsetHeight = getOffsetHeight(measureButton_, 16),
                       .position = SheetPosition::top};
    const int chosen = measure_;
    args.builder = [chosen](int i) { return PerformanceForm::measureEntry(i, chosen); };
    auto showing = showListSheet(std::move(args));
    const std::optional<int> picked = co_await showing;
    // Closing the sheet without a choice gives no value, and the order and rows stay as they are.
    if (!self || !picked)
        co_return;
    self->pickMeasure(*picked);
}
