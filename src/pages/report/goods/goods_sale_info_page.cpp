/*
 * Shows one goods' sale summary, its lines per SKU and its bill history for a period, all in one
 * scrolling list whose header carries the summary. setUp builds the widgets once and starts
 * loadData, which fills summary_ and then has loadHistory fetch page 1. A period change or a pull
 * goes through reloadAll, which starts both requests side by side. generation_ lets loadData drop
 * a summary that a later reloadAll has overtaken, while paging_ governs the history. The sync
 * methods copy the state into the widgets and need setUp to have made them.
 */
#include "pages/report/goods/goods_sale_info_page.h"

#include "pages/base/tp/tp_page_parts.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/state_page/list_page_state.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_list.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/pull_refresh.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/load_image.h"
#include "widgets/shell/widget_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace goods_sale_info_page {
namespace {

constexpr int kGsiSummaryIcon = 58988;
constexpr int kGsiSortIcon = 59378;
constexpr int kGsiShowIcon = 59265;
constexpr int kGsiHideIcon = 59266;
constexpr int kGsiPeriodCount = 12;
constexpr int kGsiReturnType = 5;

// A text the converter throws on is cut to its first ten characters, so one odd date can't stop a
// history row from being built.
QString gsiSafeDay(const QString &text) {
    try {
        return timeStrToStr(text);
    } catch (...) {
        return text.left(10);
    }
}

// The title takes the stretch, which pushes `right` to the edge; pass null for a title alone.
QWidget *gsiSectionTitle(const QString &title, QWidget *right) {
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(15, 10, 15, 10);
    l->setSpacing(0);
    l->addWidget(new ExIcon(kGsiSummaryIcon, {.color = RGB::primary, .size = 18}), 0, Qt::AlignVCenter);
    l->addWidget(textView(QStringLiteral("  ") + title, TST::bodyBold()), 1, Qt::AlignVCenter);
    if (right)
        l->addWidget(right, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

// The marks enclose the part that SuperRichText draws in the marker's style: "12" and "销售数量" give
// "┋12┋", a line break and the label.
QString gsiFigureText(const QString &figure, const QString &label) { return u'┋' + figure + QStringLiteral("┋\n") + label; }

} // namespace
} // namespace goods_sale_info_page

using namespace goods_sale_info_page;

// startTime_ and endTime_ stay unset, so the first requests carry no bounds. periods_ starts as 12
// default periods and is shared with the selector, which is why it is a shared pointer.
GoodsSaleInfoPage::GoodsSaleInfoPage(GoodsSaleInfoPageArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)),
      periods_(std::make_shared<QList<DatePeriod>>(QList<DatePeriod>(kGsiPeriodCount))) {
    setObjectName(QStringLiteral("GoodsSaleInfoPage"));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    paging_.pageSize = kPageSize;
    paging_.noMore = true; // nothing asked yet
    // One list for every period: the page bar's highlight is all that moves.
    pageCtrl_ = new PageController(0, this);
    pageCtrl_->jumpToPage(0);
    // Built once shown (or on the next turn): the figures need the firm's decimals.
    QTimer::singleShot(0, this, [this] { setUp(); });
}

// Whichever comes first, this or the constructor's timer, builds the page; the other finds list_
// set and does nothing.
void GoodsSaleInfoPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    setUp();
}

// An unset sale count leaves its marks empty, while an unset or zero return count drops the whole
// return part.
QString GoodsSaleInfoPage::countsText(const GoodsSaleInfoData &s) {
    const auto count = [](const std::optional<double> &v) { return v ? doubleToStr(NumOrText(*v)) : QString(); };
    QString text = QStringLiteral("销售 ┋") + count(s.saleCount) + QStringLiteral("┋ 笔");
    if (s.backCount.value_or(0) > 0)
        text += QStringLiteral("退 ‡") + count(s.backCount) + QStringLiteral("‡ 单");
    return text;
}

// Unset and empty parts are left out before joining, so no stray slash appears: no spec, colour
// "红" and size "L" give "红/L".
QString GoodsSaleInfoPage::skuText(const GoodsSaleInfoDataDetail &line) {
    QStringList parts;
    if (line.specName && !line.specName->isEmpty())
        parts << *line.specName;
    if (line.colorName && !line.colorName->isEmpty())
        parts << *line.colorName;
    if (line.sizeName && !line.sizeName->isEmpty())
        parts << *line.sizeName;
    return parts.join(u'/');
}

void GoodsSaleInfoPage::setUp() {
    // list_ doubles as the sign that the page is built; loadHistory checks it too.
    if (list_)
        return;
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(buildListTitleBar(textView(QStringLiteral("货品销售详情"), TST::contentBold()), true, {}));
    l->addWidget(buildHead());
    l->addWidget(buildPeriodRow());
    // One list for every period: a period's strip only moves its highlight.
    list_ = new LazyList([this](int row) { return buildRow(row); }, {.padding = Insets{10, 0, 10, 10}});
    list_->setObjectName(QStringLiteral("saleHistory"));
    list_->setHeader(buildListHeader());
    footer_ = new ListFooter({.noMore = true});
    list_->setFooter(footer_);
    l->addWidget(list_, 1);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { listenScroll(); });
    // Pulled down from the top: the summary and page 1 again.
    pull_ = new PullRefresh(list_, [this] { reloadAll(); });
    // Both run before the first request, so the card shows zeros and the footer has a state while
    // the reply is awaited. They need the header, list_ and footer_, hence their place after
    // these.
    syncSummary();
    syncList();
    // A QCoro task starts at once and runs on after its handle is destroyed, so the handle can be
    // let go here.
    auto loading = loadData(true);
    Q_UNUSED(loading);
}

QWidget *GoodsSaleInfoPage::buildHead() {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("goodsHead"));
    row->setFixedHeight(70);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(15, 10, 15, 10);
    l->setSpacing(10);
    auto *photo = new LoadImage({.path = args_.photo.value_or(QString()), .width = 45, .height = 45,
                                 .style = QStringLiteral("?imageMogr2/crop/200x200/gravity/center"), .radius = 9});
    photo->setFixedSize(45, 45);
    l->addWidget(photo, 0, Qt::AlignVCenter);
    auto *texts = new QWidget;
    auto *tl = new QVBoxLayout(texts);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(2);
    auto *code = new SuperRichText({}, args_.code.value_or(QString()),
                                   {.style = TST::bodyBold(), .maxLines = 1, .overflow = TextOverflow::ellipsis});
    code->setObjectName(QStringLiteral("goodsCode"));
    tl->addWidget(code);
    auto *name = new SuperRichText({}, args_.name.value_or(QString()),
                                   {.style = TST::note(), .maxLines = 2, .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("goodsName"));
    tl->addWidget(name);
    tl->addStretch(1);
    // Ignored lets the column become narrower than a long name asks for, so the text wraps or is
    // elided instead of widening the page.
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(texts, 1);
    return row;
}

QWidget *GoodsSaleInfoPage::buildPeriodRow() {
    auto *row = new QWidget;
    row->setFixedHeight(60);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(15, 0, 10, 0);
    l->setSpacing(0);
    l->addWidget(new ExIcon(kGsiSummaryIcon, {.color = RGB::primary, .size = 18}), 0, Qt::AlignVCenter);
    l->addWidget(textView(QStringLiteral("  销售汇总"), TST::bodyBold()), 0, Qt::AlignVCenter);
    QPointer<GoodsSaleInfoPage> self(this);
    // The selector gets the page's own list object, not a copy, so what choosePeriod writes into
    // it is seen on both sides.
    selector_ = new DateScopePageSelector({.pageController = pageCtrl_,
                                           .begin = startTime_,
                                           .end = endTime_,
                                           .onChanged =
                                               [self](const QList<DatePeriod> &list, int index, TimeScopeType kind) {
                                                   if (self)
                                                       self->choosePeriod(list, index, kind);
                                               },
                                           .alignment = Qt::AlignRight | Qt::AlignVCenter,
                                           .count = int(periods_->size()),
                                           .timeType = TimeScopeType::all,
                                           .list = periods_});
    selector_->setObjectName(QStringLiteral("periodSelector"));
    l->addWidget(selector_, 1);
    return row;
}

// Makes the widgets that syncSummary, syncDetail and syncToggle fill later; the caller hands the
// result to list_ as its header.
QWidget *GoodsSaleInfoPage::buildListHeader() {
    header_ = new QWidget;
    auto *col = new QVBoxLayout(header_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QList<QWidget *> top, bottom;
    // Figures 0 to 2 form the top row and 3 to 5 the bottom one. syncSummary fills them by the
    // same index, so a change of order must be made in both places.
    for (int i = 0; i < 6; ++i) {
        figures_[i] = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::bodyBold()}}, QString(),
                                        {.style = TST::detail(), .textAlign = Qt::AlignCenter});
        figures_[i]->setObjectName(QStringLiteral("figure%1").arg(i));
        (i < 3 ? top : bottom) << figures_[i];
    }
    auto *rows = new QWidget;
    auto *rl = new QVBoxLayout(rows);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(20);
    rl->addWidget(new FlexList(top, {.mainAlignment = MainAxisAlignment::spaceAround, .flexes = {1}}));
    rl->addWidget(new FlexList(bottom, {.mainAlignment = MainAxisAlignment::spaceAround, .flexes = {1}}));
    auto *card = new CardContainer({rows}, {.margin = Insets{0, 0, 0, 0}, .width = FlexList::infinity});
    card->setObjectName(QStringLiteral("summaryCard"));
    col->addWidget(card);

    QPointer<GoodsSaleInfoPage> self(this);
    auto *buttons = new QWidget;
    auto *bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(6);
    sort_ = new ExIconButton({.icon = kGsiSortIcon,
                              .text = textView(QStringLiteral("排序"), TST::caption()),
                              .onPressed = [self] {
                                  if (self)
                                      self->sortDetail();
                              },
                              .infoStyle = ButtonInfoStyle::RTI,
                              .iconSize = 14,
                              .color = KitColor::secondaryText()});
    sort_->setObjectName(QStringLiteral("sortButton"));
    bl->addWidget(sort_);
    // Must be set before syncToggle, which adds the toggle to this layout. The sort button is
    // already in it, so the toggle lands to its right.
    buttons_ = bl;
    syncToggle();
    col->addWidget(gsiSectionTitle(QStringLiteral("销售明细"), buttons));
    // A fixed place for the detail card: syncDetail can throw the card away and add a new one
    // without upsetting the order of the header.
    detailSlot_ = new QWidget;
    auto *dl = new QVBoxLayout(detailSlot_);
    dl->setContentsMargins(0, 0, 0, 0);
    col->addWidget(detailSlot_);
    // Two marks because countsText writes the sales between "┋" and the returns between "‡", each
    // with its own colour.
    counts_ = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 13, .fontWeight = 700, .color = KitColor::positive()}},
                                 MarkerText{QStringLiteral("‡"), {.fontSize = 13.6, .fontWeight = 700, .color = KitColor::gift()}}},
                                QString(), {.style = TST::detail(), .textAlign = Qt::AlignRight});
    counts_->setObjectName(QStringLiteral("saleCounts"));
    col->addWidget(gsiSectionTitle(QStringLiteral("销售历史"), counts_));
    return header_;
}

// Without a summary the six figures read as zero but the counts are left blank. It ends in
// syncDetail, so a new summary also renews the lines.
void GoodsSaleInfoPage::syncSummary() {
    const GoodsSaleInfoData s = summary_.value_or(GoodsSaleInfoData());
    const QString texts[6] = {
        gsiFigureText(roundToQty(s.saleQty.value_or(0)), QStringLiteral("销售数量")),
        gsiFigureText(roundToPrice(s.price.value_or(0)), QStringLiteral("销售均价")),
        gsiFigureText(roundToTotal(s.saleTotal.value_or(0)), QStringLiteral("销售总额")),
        gsiFigureText(roundToQty(s.backQty.value_or(0)), QStringLiteral("退货数量")),
        gsiFigureText(roundToTotal(s.backTotal.value_or(0)), QStringLiteral("退货金额")),
        gsiFigureText(roundToTotal(s.profit.value_or(0)), QStringLiteral("销售利润")),
    };
    for (int i = 0; i < 6; ++i)
        figures_[i]->setText(texts[i]);
    counts_->setText(summary_ ? countsText(*summary_) : QString());
    syncDetail();
}

// The button is replaced when its icon has to change, and kept when the icon already fits, so
// calls that leave showDetail_ as it was cost nothing.
void GoodsSaleInfoPage::syncToggle() {
    const int icon = showDetail_ ? kGsiShowIcon : kGsiHideIcon;
    if (toggle_ && toggle_->args().icon == icon)
        return;
    if (toggle_) {
        buttons_->removeWidget(toggle_);
        // The toggle's own press gets here through syncDetail, so deleting it at once would
        // destroy the button while its handler still runs.
        toggle_->deleteLater();
    }
    QPointer<GoodsSaleInfoPage> self(this);
    toggle_ = new ExIconButton({.icon = icon, .text = nullptr, .onPressed = [self] {
                                    if (!self)
                                        return;
                                    self->showDetail_ = !self->showDetail_;
                                    self->syncDetail();
                                },
                                .iconSize = 18,
                                .color = KitColor::secondaryText()});
    toggle_->setObjectName(QStringLiteral("detailToggle"));
    buttons_->addWidget(toggle_);
}

// Rebuilds the card from summary_ and showDetail_. With no lines there is no card at all; with
// lines that are switched off there is still a card, but without rows.
void GoodsSaleInfoPage::syncDetail() {
    syncToggle();
    if (detailCard_) {
        // Hidden right away, since deleteLater leaves it in place until the event loop runs and it
        // would stand beside the new card until then.
        detailCard_->hide();
        detailCard_->deleteLater();
        detailCard_ = nullptr;
    }
    const QList<Opt<GoodsSaleInfoDataDetail>> lines =
        summary_ ? summary_->detail.value_or(QList<Opt<GoodsSaleInfoDataDetail>>()) : QList<Opt<GoodsSaleInfoDataDetail>>();
    if (lines.isEmpty()) {
        // Both ways out refresh the list, because the content of its header has changed in either
        // case.
        list_->refreshAll();
        return;
    }
    QList<QWidget *> rows;
    if (showDetail_) {
        for (const Opt<GoodsSaleInfoDataDetail> &o : lines) {
            // An unset entry is not skipped: it gives a row with no SKU text and zero figures.
            const GoodsSaleInfoDataDetail line = o.value_or(GoodsSaleInfoDataDetail());
            auto *sku = new SuperRichText({}, skuText(line),
                                          {.style = TST::detail(), .maxLines = 2, .overflow = TextOverflow::ellipsis});
            auto *qty = new SuperRichText({}, roundToQty(line.qty.value_or(0)) + QStringLiteral(" x ") +
                                                  roundToPrice(line.price.value_or(0)),
                                          {.style = TST::note(), .textAlign = Qt::AlignCenter});
            auto *total = new SuperRichText({}, QStringLiteral("￥ ") + roundToTotal(line.total.value_or(0)),
                                            {.style = TST::body(), .textAlign = Qt::AlignRight});
            auto *row = new FlexList({sku, qty, total}, {.flexes = {1, 1, 1}, .alignments = {0, 1, 2}});
            row->setObjectName(QStringLiteral("detailLine"));
            rows << row;
        }
    }
    detailCard_ = new CardContainer(rows, {.margin = Insets{0, 0, 0, 0}, .width = FlexList::infinity});
    detailCard_->setObjectName(QStringLiteral("detailCard"));
    detailSlot_->layout()->addWidget(detailCard_);
    list_->refreshAll();
}

// Reorders the lines held in summary_ by quantity and turns the direction round for the next
// press: the first press sorts upwards, the second downwards. A reload brings new lines in the
// order of the reply but leaves the direction as it was.
void GoodsSaleInfoPage::sortDetail() {
    if (!summary_ || !summary_->detail)
        return;
    const bool up = sortAscending_;
    // Stable, so lines of equal quantity keep their order. Downwards swaps the operands instead of
    // negating the test, because the comparison must be false for equal values. An unset line or
    // quantity counts as 0.
    std::stable_sort(summary_->detail->begin(), summary_->detail->end(),
                     [up](const Opt<GoodsSaleInfoDataDetail> &a, const Opt<GoodsSaleInfoDataDetail> &b) {
                         const double x = a ? a->qty.value_or(0) : 0;
                         const double y = b ? b->qty.value_or(0) : 0;
                         return up ? x < y : y < x;
                     });
    sortAscending_ = !sortAscending_;
    syncDetail();
}

// Fetches the summary for the current bounds. With `withHistory` the history waits until the
// summary is in; without it the caller asks for the history itself.
QCoro::Task<> GoodsSaleInfoPage::loadData(bool withHistory) {
    QPointer<GoodsSaleInfoPage> self(this);
    // Remembered before the wait: if this is 0 and a period change raises generation_ to 1
    // meanwhile, the late reply no longer matches and is dropped.
    const quint64 gen = generation_;
    auto loading = model_.getGoodsSaleInfo({.goodsId = args_.goodsId, .startTime = startTime_, .endTime = endTime_});
    std::optional<GoodsSaleInfoData> got = co_await loading;
    // Only the newest period's summary shows.
    if (!self || gen != self->generation_)
        co_return;
    // A reply without a value is stored as well, which takes the old figures off the page.
    summary_ = std::move(got);
    syncSummary();
    // An overtaken call has returned above, so it doesn't ask for the history again; the reloadAll
    // that overtook it has done so already.
    if (withHistory)
        co_await loadHistory(true);
}

// The number goes up first, so that waiting summaries become outdated and the loadData below takes
// the new one. That call gets false because the history is started right here, not after the
// summary.
void GoodsSaleInfoPage::reloadAll() {
    ++generation_;
    auto summary = loadData(false);
    Q_UNUSED(summary);
    auto history = loadHistory(true);
    Q_UNUSED(history);
}

QCoro::Task<> GoodsSaleInfoPage::loadHistory(bool reBuild) {
    // A reload asked for during a load runs when it ends; the older period's page is dropped.
    if (!list_ || !paging_.start(reBuild))
        co_return;
    // Hands PagedQuery the three steps that depend on this page: empty the rows, request a page,
    // append what came.
    auto loading = paging_.run<GoodsSaleHistoryData>(
        this,
        [this] {
            rows_.clear();
            list_->reset(0);
        },
        [this](int page, int pageSize) {
            // Brings the footer up to date before the request goes out. The bounds are read at
            // this moment, so a page is asked for with the period chosen by then.
            syncList();
            return model_.getGoodsSaleHistory(
                {.goodsId = args_.goodsId, .page = page, .pageSize = pageSize, .startTime = startTime_, .endTime = endTime_});
        },
        [this](QList<GoodsSaleHistoryData> got) { rows_.append(std::move(got)); });
    // After a false result nothing more of the page is touched.
    if (!co_await loading)
        co_return;
    syncList();
    // Waits one turn so that the new rows are laid out before their height is measured. When the
    // content fits the view, the scroll bar can't move and listenScroll would not be called, so
    // the next page is asked for here; this repeats until the view is filled or the pages end.
    // With the page as context, the timer is dropped if the page is destroyed.
    QTimer::singleShot(0, this, [this] {
        if (!paging_.loading && !paging_.noMore && list_->contentHeight() <= list_->viewport()->height() && isVisible()) {
            auto more = loadHistory(false);
            Q_UNUSED(more);
        }
    });
}

// The second argument is true while more pages remain, not just during a load, so between two
// pages the footer stays as it is while loading.
void GoodsSaleInfoPage::syncList() {
    footer_->setState(paging_.noMore, paging_.loading || !paging_.noMore, int(rows_.size()));
    list_->setRowCount(int(rows_.size()));
}

// Asks for the next page only when the bar stands at its very end. Movements during a load or
// after the last page are ignored.
void GoodsSaleInfoPage::listenScroll() {
    QScrollBar *bar = list_->verticalScrollBar();
    if (paging_.loading || paging_.noMore || bar->value() < bar->maximum())
        return;
    auto more = loadHistory(false);
    Q_UNUSED(more);
}

// An index outside the list changes nothing and starts no load.
void GoodsSaleInfoPage::choosePeriod(const QList<DatePeriod> &list, int index, TimeScopeType kind) {
    if (index < 0 || index >= list.size())
        return;
    // Assigned into the shared object instead of swapping the pointer, so the selector keeps
    // seeing the same list. It is left out when the selector passes that very list.
    if (periods_.get() != &list)
        *periods_ = list;
    periodIndex_ = index;
    scopeType_ = kind;
    // The bounds must be in place before reloadAll, whose requests read them.
    startTime_ = list[index].start;
    endTime_ = list[index].end;
    reloadAll();
}

// Returns null for an index past the loaded rows, which a reload may have emptied.
QWidget *GoodsSaleInfoPage::buildRow(int index) {
    if (index < 0 || index >= rows_.size())
        return nullptr;
    const GoodsSaleHistoryData &r = rows_[index];
    auto *content = new QWidget;
    content->setFixedHeight(75);
    auto *l = new QHBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    auto *left = new QWidget;
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(1);
    // A member the service left out shows empty (an unset one throws when read).
    const int type = r.typeId.raw().value_or(0);
    // A type without an entry in the firm's bill configuration gives an empty name; the row is
    // still shown.
    const auto config = Firm::billConfigList.constFind(type);
    const QString typeName =
        config != Firm::billConfigList.constEnd() ? config->typeName.value_or(QString()) : QString();
    auto *typeText = textView(typeName, TST::labelBold());
    typeText->setObjectName(QStringLiteral("billType"));
    ll->addWidget(typeText);
    ll->addWidget(new SuperRichText({}, r.tpName.raw().value_or(QString()),
                                    {.style = TST::caption(), .maxLines = 1, .overflow = TextOverflow::ellipsis}));
    ll->addWidget(textView(gsiSafeDay(r.date.raw().value_or(QString())), TST::caption()));
    ll->addWidget(textView(r.summary.value_or(QString()), TST::caption()));
    left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(left, 1);
    // The profit of a return bill takes the gift colour, that of the other types the positive one.
    const QColor profitColor = type == kGsiReturnType ? KitColor::gift() : KitColor::positive();
    // Quantity and amount are shown without their sign, the profit keeps its own: a bill with
    // quantity -3 and profit -12 reads 3 and -12.
    auto *figures = new SuperRichText(
        {MarkerText{QStringLiteral("┋"), TST::miniPrimaryBold()},
         MarkerText{QStringLiteral("‡"), {.fontSize = 12, .fontWeight = 700, .color = profitColor}}},
        QStringLiteral("数量：┋") + roundToQty(std::abs(r.qty.raw().value_or(0))) + QStringLiteral("┋\n金额：┋") +
            roundToTotal(std::abs(r.total.raw().value_or(0))) + QStringLiteral("┋\n利润：‡") + roundToTotal(r.profit.raw().value_or(0)) + u'‡',
        {.style = TST::caption(), .textAlign = Qt::AlignRight});
    figures->setObjectName(QStringLiteral("historyFigures"));
    l->addWidget(figures, 0, Qt::AlignVCenter);
    const bool only = rows_.size() == 1;
    // The first row rounds its top corners and the last its bottom ones, so the rows together look
    // like one card; a single row gets all four.
    Radii radii;
    if (only || index == 0)
        radii.topLeft = radii.topRight = 9;
    if (only || index == rows_.size() - 1)
        radii.bottomLeft = radii.bottomRight = 9;
    // The press handler needs its own copy: `r` refers into rows_, which a later page can move and
    // a reload clears while this widget still stands.
    const GoodsSaleHistoryData copy = r;
    QPointer<GoodsSaleInfoPage> self(this);
    auto *tap = new TapBox(content, {.onPressed =
                                         [self, copy] {
                                             if (self)
                                                 self->openBill(copy);
                                         },
                                     .padding = Insets{12, 0, 12, 0},
                                     .color = ThemeColor::card(),
                                     .radius = radii});
    tap->setObjectName(QStringLiteral("historyRow"));
    if (pull_)
        pull_->watch(tap);
    return tap;
}

// Reading an unset member throws, so a row lacking its type or its id is turned away before
// anything is shown.
void GoodsSaleInfoPage::openBill(const GoodsSaleHistoryData &row) {
    if (!row.typeId.isSet() || !row.id.isSet())
        return; // no bill to open
    // The bill screen ends the notice when it opens.
    LoadingDialog::showToast(QStringLiteral("正在加载单据信息..."));
    WidgetRoutes::Json arguments{{"typeId", row.typeId.get()}, {"billId", row.id.get()}};
    WidgetRoutes::toNamed(QStringLiteral("BillInfoPage"), arguments);
}
