/*
 * Lists goods with their sale totals for a period, page by page, under a card of overall totals.
 * The period, filter and sort order live in `model`; choosePeriod, openSort and openFilter change
 * them and then call reload, which raises generation_ so that loadPageData drops replies to the
 * earlier query. A reply carries both rows and totals: the rows go to the list frame, the totals
 * through summary_ to the card. GoodsSaleRowView measures and paints a row by itself, with the
 * photo as its one child widget. Pressing a row or picking a goods in the search opens its sale
 * detail page.
 */
#include "pages/report/goods/goods_sale_list_page.h"

#include "forms/filter_page_parts.h"
#include "model/excel/excel_model.h"
#include "pages/base/tp/tp_page_parts.h"
#include "pages/report/goods/goods_report_filter.h"
#include "pages/report/goods/goods_sale_info_page.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/editor/super_selector.h"
#include "widgets/layout/flex_list.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace goods_sale_list_page {
namespace {

constexpr int kGslSearchIcon = 59260;
constexpr int kGslFilterIcon = 59224;
constexpr int kGslAscIcon = 59377;
constexpr int kGslDescIcon = 59378;
constexpr int kGslExportIcon = 59003;
constexpr int kGslPeriodCount = 12;

// A centred figure over its label, or label over figure, marked by "┋".
SuperRichText *gslPairText(const QString &label, const QString &figure, const TextStyle &mark) {
    // Label above, figure below between marks: "销售数量" and "0" give the label, a line break and
    // "┋0┋".
    auto *t = new SuperRichText({MarkerText{QStringLiteral("┋"), mark}}, label + QStringLiteral("\n┋") + figure + u'┋',
                                {.style = TST::detail(), .textAlign = Qt::AlignCenter});
    return t;
}

// Must keep the same shape as gslPairText: syncSummary replaces the whole text, and only the part
// between the marks gets the style set there.
QString gslSummaryText(const QString &label, const QString &figure) {
    return label + QStringLiteral("\n┋") + figure + u'┋';
}

// One line of the sort sheet.
QWidget *gslSortLine(const GoodsSortOption &entry, bool current, bool ascending) {
    auto *left = new QWidget;
    auto *col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(textView(entry.title, current ? TST::smallPrimary() : TST::body()));
    col->addWidget(textView(entry.tips, TST::caption()));
    QList<QWidget *> parts{left};
    // An option without a key has no direction to turn, so its line has just the title and the
    // tip.
    if (!entry.key.isEmpty()) {
        const QColor mark = current ? RGB::primary : KitColor::idleIcon();
        // The current option alone can show the ascending icon and the hint text. The others show
        // the descending icon in the idle colour, whatever the direction is.
        auto *flip = new ExIconButton(
            {.icon = current && ascending ? kGslAscIcon : kGslDescIcon,
             .text = current ? std::optional<QWidget *>(textView(QStringLiteral("切换升降序"), TST::detail()))
                             : std::optional<QWidget *>(nullptr),
             .infoStyle = ButtonInfoStyle::RTI,
             .iconSize = 16,
             .color = mark});
        // Lets the mouse through to the line beneath, so a tap on the icon counts as choosing that
        // line.
        flip->setAttribute(Qt::WA_TransparentForMouseEvents);
        flip->setObjectName(QStringLiteral("sortFlip"));
        parts << flip;
    }
    // The texts take the room that is left and the icon keeps its own width, as the flexes 1 and 0
    // say.
    auto *line = new FlexList(parts, FlexListArgs{.axis = FlexAxis::row,
                                                  .mainAlignment = MainAxisAlignment::spaceBetween,
                                                  .padding = Insets::symmetric(15, 0),
                                                  .height = 70,
                                                  .flexes = {1, 0}});
    line->setObjectName(QStringLiteral("sortLine"));
    return line;
}

// Nullopt stands both for a key not handled here and for a value the row lacks; callers treat the
// two alike. A new sort key must be added here, or its figure stays blank.
std::optional<double> gslValueOf(const GoodsSaleListDataL &row, const QString &key) {
    if (key == QLatin1String("qty"))
        return row.qty;
    if (key == QLatin1String("total"))
        return row.total;
    if (key == QLatin1String("profit"))
        return row.profit;
    if (key == QLatin1String("price"))
        return row.price;
    // The count is a whole number in the row and is widened to double, so that all keys share one
    // result type.
    if (key == QLatin1String("count") && row.count)
        return double(*row.count);
    return std::nullopt;
}

} // namespace
} // namespace goods_sale_list_page

using namespace goods_sale_list_page;

namespace goods_sale_list_page {
namespace {
constexpr int kGslRowPad = 10;      // card edge to its content, and over the top line
constexpr int kGslRowGap = 6;       // between the top line, the figures and the divider
constexpr int kGslPhoto = 45;
constexpr int kGslFigureWidth = 100;
constexpr int kGslOthersPad = 6;    // over and under the other figures
} // namespace
} // namespace goods_sale_list_page

// The texts are kept as blocks to be measured and painted, not as widgets, which keeps a row
// light. names_ is built from args_, so args_ has to be declared before it in the class. figure_
// stays empty when the sort order has no figure.
GoodsSaleRowView::GoodsSaleRowView(Args args, QWidget *parent)
    : Pressable(parent), args_(std::move(args)),
      names_({MarkerText{QStringLiteral("┋"), TST::caption()}}, args_.names,
             {.style = TST::body(), .maxLines = 3, .overflow = TextOverflow::ellipsis}) {
    if (args_.figure)
        figure_.emplace(QList<MarkerText>{MarkerText{QStringLiteral("┋"), TST::normalPrimaryBold()}}, *args_.figure,
                        SuperRichTextArgs{.style = TST::tinyPrimary(), .textAlign = Qt::AlignRight});
    for (const QString &text : std::as_const(args_.others))
        others_.emplace_back(QList<MarkerText>{MarkerText{QStringLiteral("┋"), TST::detail()}}, text,
                             SuperRichTextArgs{.style = TST::caption(), .textAlign = Qt::AlignCenter, .maxLines = 1});
    photo_ = new LoadImage({.path = args_.photo, .width = kGslPhoto, .height = kGslPhoto,
                            .style = QStringLiteral("?imageMogr2/crop/200x200/gravity/center"), .radius = 5},
                           this);
    photo_->setFixedSize(kGslPhoto, kGslPhoto);
    // The names wrap, so the height follows from the width; without this flag a layout would go by
    // sizeHint alone.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList GoodsSaleRowView::otherTexts() const {
    QStringList out;
    for (const RichTextBlock &t : others_)
        out << t.text();
    return out;
}

// Where each part goes at `width`: the places the old layouts of boxes gave.
const GoodsSaleRowView::Places &GoodsSaleRowView::placesAt(int width) const {
    // Sizing, moving the photo and painting tend to ask for the same width in turn, so the last
    // result is kept. The returned reference points at that one result, and a call with another
    // width overwrites it.
    if (places_.width == width)
        return places_;
    const QFont f = font();
    const int inner = std::max(0, width - 2 * kGslRowPad);
    Places p;
    p.width = width;
    const int figureW = figure_ ? kGslFigureWidth : 0;
    // At width 370 `inner` is 350: with a figure the names get 350 - 45 - 10 - 110 = 185, without
    // one 295. The limit at 0 covers rows too narrow for the fixed parts.
    const int namesW = std::max(0, inner - kGslPhoto - kGslRowPad - (figure_ ? kGslRowPad + figureW : 0));
    const int namesH = names_.heightForWidth(namesW, f);
    const int figureH = figure_ ? figure_->heightForWidth(figureW, f) : 0;
    // The tallest part sets the height of the top line. Photo and figure are centred in it: with
    // names 65 high, the photo starts at 10 + (65 - 45) / 2 = 20.
    const int topH = std::max({kGslPhoto, namesH, figureH});
    const int top = kGslRowPad;
    p.photo = QRect(kGslRowPad, top + (topH - kGslPhoto) / 2, kGslPhoto, kGslPhoto);
    p.names = QRect(kGslRowPad + kGslPhoto + kGslRowPad, top, namesW, topH);
    if (figure_)
        p.figure = QRect(kGslRowPad + inner - figureW, top + (topH - figureH) / 2, figureW, figureH);

    // The other figures at their own widths, the room left spread around them.
    QList<int> widths;
    int used = 0;
    for (const RichTextBlock &t : others_) {
        // Rounded up, so that a fraction of a pixel doesn't leave a text too little room.
        widths << int(std::ceil(t.naturalWidth(f)));
        used += widths.last();
    }
    // Texts too wide together are narrowed in proportion: five of 80 in 350 are 50 over, so the
    // cut is 50 / 400 = 0.125, each loses 10 and the sum is 350. With `used` set to `inner` the
    // gap below becomes 0.
    if (used > inner && used > 0) {
        const double cut = double(used - inner) / used;
        for (int &w : widths)
            w -= int(w * cut + 0.5);
        used = inner;
    }
    int othersH = 0;
    QList<int> heights;
    // Measured after the narrowing, because the height belongs to the final width.
    for (size_t i = 0; i < others_.size(); ++i) {
        heights << others_[i].heightForWidth(widths[qsizetype(i)], f);
        othersH = std::max(othersH, heights.last());
    }
    const int othersTop = top + topH + kGslRowGap + kGslOthersPad;
    // Half a gap stands at either end and a whole one between two figures: four using 290 of 350
    // get a gap of 15, and the first starts 7.5 in, which rounds to x = 18 with the padding.
    // Without figures there is nothing to divide by, so the gap is 0.
    const double gap = others_.empty() ? 0 : double(inner - used) / double(others_.size());
    double x = gap / 2;
    for (qsizetype i = 0; i < qsizetype(others_.size()); ++i) {
        p.others << QRect(kGslRowPad + int(x + 0.5), othersTop + (othersH - heights[i]) / 2, widths[i], heights[i]);
        x += widths[i] + gap;
    }
    // The divider closes the row and its bottom edge is the height. A top line of 45 and figures
    // 16 high put the figures at 67 and the divider at 95, so the row is 96 high.
    const int dividerTop = othersTop + othersH + kGslOthersPad + kGslRowGap;
    p.divider = QRect(kGslRowPad, dividerTop, inner, 1);
    p.height = dividerTop + 1;
    places_ = std::move(p);
    return places_;
}

// Before the first layout the width is 0, for which the wrapped height would be useless, so 370 is
// assumed.
QSize GoodsSaleRowView::sizeHint() const {
    const int w = width() > 0 ? width() : 370;
    return QSize(w, placesAt(w).height);
}

int GoodsSaleRowView::heightForWidth(int width) const { return placesAt(width).height; }

// Only the photo has to be moved, being a child widget; the texts find their places when painted.
void GoodsSaleRowView::resizeEvent(QResizeEvent *) { photo_->move(placesAt(width()).photo.topLeft()); }

// Painted from back to front: the card, the shade, the texts, the divider. It takes the places
// heightForWidth measured at this width, so the content fits the height the layout was told.
void GoodsSaleRowView::paintEvent(QPaintEvent *) {
    const Places &at = placesAt(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    BoxDecoration card;
    card.radius = args_.radius;
    card.color = ThemeColor::card();
    card.paint(p, box);
    // The shade lies over the card but under the texts, with the same radii, so that it doesn't
    // spill over rounded corners.
    if (isHovered() || isDown() || hasFocus()) {
        BoxDecoration shade;
        shade.radius = args_.radius;
        shade.color = args_.shadeColor.value_or(ThemeColor::buttonOverlay());
        shade.paint(p, box);
    }
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = font();
    names_.paint(p, at.names, f);
    if (figure_)
        figure_->paint(p, at.figure, f);
    for (size_t i = 0; i < others_.size(); ++i)
        others_[i].paint(p, at.others[qsizetype(i)], f);
    p.fillRect(at.divider, ThemeColor::divider());
}

// Seven single days, oldest first, with today last at index 6, which the constructor counts on. On
// the 10th they read 4日 to 9日 and then 今日. Each runs from the start to the end of its own day.
QList<DatePeriod> GoodsSaleListPage::dayPresets(const QDate &today) {
    QList<DatePeriod> out;
    for (int back = 6; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        out.append({back == 0 ? QStringLiteral("今日") : QString::number(day.day()) + QStringLiteral("日"),
                    TimeUtils::dayStart(day.startOfDay()), TimeUtils::dayEnd(day.startOfDay())});
    }
    return out;
}

GoodsSaleListPage::GoodsSaleListPage(bool todayOnly, QWidget *parent)
    : ListPageState<GoodsSaleListDataL>(parent), todayOnly_(todayOnly) {
    setObjectName(QStringLiteral("GoodsSaleListPage"));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    pageSize = kPageSize;
    emptyWidget.reset();
    listPadding = Insets{10, 0, 10, 70};
    if (todayOnly_) {
        // The clock is read once, so the bounds and the presets agree even when midnight passes in
        // between.
        const QDate today = Clock::now().date();
        model.drawerData.startTime = TimeUtils::dayStart(today.startOfDay());
        model.drawerData.endTime = TimeUtils::dayEnd(today.startOfDay());
        periods_ = std::make_shared<QList<DatePeriod>>(dayPresets(today));
        scopeType_ = TimeScopeType::section;
        // Today's place in dayPresets. The page controller below starts at the same number, so a
        // change in the count of presets touches all of these.
        periodIndex_ = 6;
    } else {
        // Twelve default periods and no bounds in the filter, which periodText reads as all time.
        periods_ = std::make_shared<QList<DatePeriod>>(QList<DatePeriod>(kGslPeriodCount));
    }
    // One list for every period: the controller only carries the strip's highlight.
    pageCtrl_ = new PageController(todayOnly_ ? 6 : 0, this);
    pageCtrl_->jumpToPage(todayOnly_ ? 6 : 0);

    QPointer<GoodsSaleListPage> self(this);
    // The button floats over the list and belongs to no layout: it gets its parent by hand, and
    // placeExport sets its position.
    export_ = new ExIconButton({.icon = kGslExportIcon,
                                .text = nullptr,
                                .onPressed = [self] {
                                    if (self) {
                                        auto exporting = self->exportExcel();
                                        Q_UNUSED(exporting);
                                    }
                                },
                                .iconSize = 24,
                                .color = QColor(Qt::white),
                                .width = 44,
                                .height = 44,
                                .backgroundColor = KitColor::gift(),
                                .borderRadius = Radii::all(25)});
    export_->setObjectName(QStringLiteral("exportButton"));
    export_->setParent(this);
    placeExport();
}

QWidget *GoodsSaleListPage::title() { return textView(QStringLiteral("货品销售统计"), TST::contentBold()); }

// The handlers hold a QPointer, so a press that comes through after the page is gone does nothing.
QList<QWidget *> GoodsSaleListPage::buildHeaderActions() {
    QPointer<GoodsSaleListPage> self(this);
    search_ = new ExIconButton({.icon = kGslSearchIcon, .text = nullptr, .onPressed = [self] {
                                    if (self) {
                                        auto searching = self->openSearch();
                                        Q_UNUSED(searching);
                                    }
                                },
                                .color = ThemeColor::text(),
                                .width = 40});
    search_->setObjectName(QStringLiteral("searchButton"));
    filter_ = new ExIconButton({.icon = kGslFilterIcon, .text = nullptr, .onPressed = [self] {
                                    if (self) {
                                        auto filtering = self->openFilter();
                                        Q_UNUSED(filtering);
                                    }
                                },
                                .color = ThemeColor::text(),
                                .width = 40});
    filter_->setObjectName(QStringLiteral("filterButton"));
    return {search_, filter_};
}

// The order matters: syncSortButton needs head_ with its layout, and syncSummary the three labels,
// so both run at the end. The selector is added first, but the sort button is inserted before it
// and stands on the left.
QWidget *GoodsSaleListPage::buildListHead() {
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    head_ = new QWidget;
    head_->setObjectName(QStringLiteral("goodsSaleHead"));
    head_->setFixedHeight(60);
    auto *row = new QHBoxLayout(head_);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(0);
    QPointer<GoodsSaleListPage> self(this);
    selector_ = new DateScopePageSelector({.pageController = pageCtrl_,
                                           .begin = model.drawerData.startTime,
                                           .end = model.drawerData.endTime,
                                           .onChanged =
                                               [self](const QList<DatePeriod> &list, int index, TimeScopeType kind) {
                                                   if (self)
                                                       self->choosePeriod(list, index, kind);
                                               },
                                           .alignment = Qt::AlignRight | Qt::AlignVCenter,
                                           .count = int(periods_->size()),
                                           .timeType = scopeType_,
                                           .list = periods_});
    selector_->setObjectName(QStringLiteral("periodSelector"));
    row->addWidget(selector_, 1);
    col->addWidget(head_);

    // The zeros are placeholders; syncSummary at the end of this method writes the totals known by
    // then.
    sumQty_ = gslPairText(QStringLiteral("销售数量"), QStringLiteral("0"), TST::normalPrimaryBold());
    sumTotal_ = gslPairText(QStringLiteral("销售总额"), QStringLiteral("0"), TST::normalPrimaryBold());
    sumProfit_ = gslPairText(QStringLiteral("销售毛利"), QStringLiteral("0"), TST::normalPrimaryBold());
    sumQty_->setObjectName(QStringLiteral("sumQty"));
    sumTotal_->setObjectName(QStringLiteral("sumTotal"));
    sumProfit_->setObjectName(QStringLiteral("sumProfit"));
    auto *card = new CardContainer({sumQty_, sumTotal_, sumProfit_},
                                   {.flexes = {1, 1, 1}, .axis = FlexAxis::row, .width = FlexList::infinity});
    card->setObjectName(QStringLiteral("summaryCard"));
    col->addWidget(card);
    syncSortButton();
    syncSummary();
    return box;
}

// Builds a new button for the current title and direction and puts it in the place of the old one.
// Call it after each change of sortIndex or ascending.
void GoodsSaleListPage::syncSortButton() {
    // The cast holds because buildListHead gives head_ a QHBoxLayout; changing that layout means
    // changing this too.
    auto *row = static_cast<QHBoxLayout *>(head_->layout());
    if (sort_) {
        row->removeWidget(sort_);
        // The call may come from the coroutine that this button's press started, so the button is
        // removed later, not on the spot.
        sort_->deleteLater();
    }
    QPointer<GoodsSaleListPage> self(this);
    // For an index outside the list, value gives a default option instead of failing. The
    // reference keeps that temporary alive to the end of the method.
    const GoodsSortOption &entry = GoodsTotalModel::saleSortList.value(model.sortIndex);
    sort_ = new ExIconButton({.icon = model.ascending ? kGslAscIcon : kGslDescIcon,
                              .text = textView(entry.title, TST::smallPrimary()),
                              .onPressed = filter_page::afterPress(this, [self] {
                                  if (self) {
                                      auto sorting = self->openSort();
                                      Q_UNUSED(sorting);
                                  }
                              }),
                              .infoStyle = ButtonInfoStyle::RTI,
                              .iconSize = 16,
                              .color = RGB::primary,
                              .width = 120});
    sort_->setObjectName(QStringLiteral("sortButton"));
    row->insertWidget(0, sort_);
}

void GoodsSaleListPage::syncSummary() {
    // Without the labels there is nothing to fill. buildListHead calls this once they exist, so
    // totals that came earlier still show.
    if (!sumQty_)
        return;
    const GoodsSaleListData s = summary_.value_or(GoodsSaleListData());
    sumQty_->setText(gslSummaryText(QStringLiteral("销售数量"), roundToQty(s.qty.value_or(0))));
    sumTotal_->setText(gslSummaryText(QStringLiteral("销售总额"), roundToTotal(s.total.value_or(0))));
    sumProfit_->setText(gslSummaryText(QStringLiteral("销售毛利"), roundToTotal(s.profit.value_or(0))));
}

// The figure a row shows large on the right, picked by the current sort key; empty when the option
// has none. An unset profit counts as 0 and is written with the sign option, while other unset
// values give an empty text.
QString GoodsSaleListPage::sortFigure(const GoodsSaleListDataL &row) const {
    const QString key = GoodsTotalModel::saleSortList.value(model.sortIndex).key;
    if (key.isEmpty())
        return QString();
    const std::optional<double> v = gslValueOf(row, key);
    if (key == QLatin1String("profit"))
        return roundToTotal(v.value_or(0), {.sign = true});
    if (key == QLatin1String("count"))
        return row.count ? doubleToStr(NumOrText(*row.count)) : QString();
    return v ? doubleToStr(NumOrText(*v)) : QString();
}

// The options with a key, less the current one, in their list order; the current one is left out
// because sortFigure shows it already. An unset value keeps its title with an empty figure, so the
// rows have the same columns.
QStringList GoodsSaleListPage::otherFigures(const GoodsSaleListDataL &row) const {
    QStringList out;
    // The firm's number of decimals for totals is used for quantity and price here as well; the
    // count is not rounded. Firm::config has to be loaded before rows are built.
    const int places = Firm::config->decimalTotal.get();
    for (int i = 0; i < GoodsTotalModel::saleSortList.size(); ++i) {
        const GoodsSortOption &e = GoodsTotalModel::saleSortList[i];
        if (i == model.sortIndex || e.key.isEmpty())
            continue;
        QString value;
        if (e.key == QLatin1String("count"))
            value = row.count ? doubleToStr(NumOrText(*row.count)) : QString();
        else if (const std::optional<double> v = gslValueOf(row, e.key))
            value = doubleToStr(NumOrText(roundTo(Number(*v), places)));
        out << e.title + QStringLiteral("：┋") + value + u'┋';
    }
    return out;
}

// Describes the bounds for the export: "(2024-03-01至2024-03-31)" with both set, "(2024-03-01至)"
// when the end is open.
QString GoodsSaleListPage::periodText() const {
    const GoodsReportDrawerData &d = model.drawerData;
    if (!d.startTime && !d.endTime)
        return QStringLiteral("(全部时间)");
    auto day = [](const std::optional<QDateTime> &t) { return t ? t->toString(QStringLiteral("yyyy-MM-dd")) : QString(); };
    return u'(' + day(d.startTime) + u'至' + day(d.endTime) + u')';
}

// Fetches one page for the list frame and passes the reply's totals to the card. Nullopt tells the
// frame that no rows came, whether the request failed or was overtaken.
QCoro::Task<std::optional<QList<GoodsSaleListDataL>>> GoodsSaleListPage::loadPageData(int p) {
    QPointer<GoodsSaleListPage> self(this);
    // Noted before the wait: a load begun at 3 that returns after a reload has made it 4 is
    // dropped, so old rows don't mix with those of the new query.
    const quint64 gen = generation_;
    auto loading = model.getGoodsSaleList(p, kPageSize);
    std::optional<GoodsSaleListData> reply = co_await loading;
    // A reply to a query given up since is not shown; the newer query reloads.
    if (!self || gen != self->generation_)
        co_return std::nullopt;
    if (!reply) {
        // A failed next page keeps the totals its rows came with; a failed reload shows neither.
        if (p == 1) {
            summary_.reset();
            syncSummary();
        }
        co_return std::nullopt;
    }
    // Later pages bring totals too, so the card follows the latest reply and not just page 1.
    summary_ = reply;
    syncSummary();
    co_return reply->ls;
}

// The number is raised before loading: requests still waiting become outdated, and the one started
// here takes the new number and is accepted.
QCoro::Task<> GoodsSaleListPage::reload() {
    ++generation_;
    co_await loadListData(true);
}

// Takes over the selector's choice and reloads; an index outside the list is ignored.
void GoodsSaleListPage::choosePeriod(const QList<DatePeriod> &list, int index, TimeScopeType kind) {
    if (index < 0 || index >= list.size())
        return;
    // Written into the shared list that the selector was given too, and left out when it hands
    // back that very list.
    if (periods_.get() != &list)
        *periods_ = list;
    periodIndex_ = index;
    scopeType_ = kind;
    // These are the bounds the filter drawer copies when it opens, so strip and drawer start from
    // the same period.
    model.drawerData.startTime = list[index].start;
    model.drawerData.endTime = list[index].end;
    auto loading = reload();
    Q_UNUSED(loading);
}

QCoro::Task<> GoodsSaleListPage::openSort() {
    QPointer<GoodsSaleListPage> self(this);
    // The sheet's builder gets copies, so it doesn't reach into the page, which may go while the
    // sheet is open.
    const int current = model.sortIndex;
    const bool ascending = model.ascending;
    // Lets the sheet begin near the lower edge of the head row, in window coordinates: a row
    // ending at 160 gives 144.
    const double offset = head_->mapTo(head_->window(), QPoint(0, head_->height())).y() - 16;
    ListSheetArgs sheet{.backColor = ThemeColor::secondaryHeader(),
                        .builder = [current, ascending](int i) {
                            return gslSortLine(GoodsTotalModel::saleSortList[i], i == current, ascending);
                        },
                        .itemCount = int(GoodsTotalModel::saleSortList.size()),
                        .offsetHeight = offset,
                        .padding = Insets{},
                        .position = SheetPosition::top};
    auto choosing = showListSheet(std::move(sheet));
    const std::optional<int> chosen = co_await choosing;
    // Closing the sheet without a choice leaves order and rows as they are.
    if (!self || !chosen)
        co_return;
    // Comes before syncSortButton and reload, since both read the sort order from the model.
    model.chooseSort(*chosen);
    syncSortButton();
    co_await reload();
    // Checked again, because the page may have been closed during the reload. The rows now stand
    // in another order, so the list goes back to the top.
    if (self && scrollController())
        scrollController()->setValue(0);
}

// The drawer writes straight into model.drawerData, so its result only has to tell whether to
// reload.
QCoro::Task<> GoodsSaleListPage::openFilter() {
    QPointer<GoodsSaleListPage> self(this);
    auto showing = showDrawerDialog<bool>(new GoodsReportFilter(&model.drawerData));
    const std::optional<bool> result = co_await showing;
    // Only a confirm or a clear reloads; the strip and the close icon give nothing.
    if (self && result && *result)
        co_await reload();
}

QCoro::Task<> GoodsSaleListPage::openSearch() {
    QPointer<GoodsSaleListPage> self(this);
    // A pick opens the detail over the picker, which stays for the next one.
    auto *selector = new SuperSelector({.pageSize = 30,
                                        .title = QStringLiteral("货品列表"),
                                        .storageKey = QStringLiteral("SearchGoods"),
                                        .maxRecent = 9,
                                        .listUrl = QStringLiteral("base/goods/list"),
                                        .idField = QStringLiteral("id"),
                                        .nameField = QStringLiteral("name"),
                                        .onSelected =
                                            [](const nlohmann::ordered_json &row) {
                                                const auto it = row.find("id");
                                                // A row without a whole number as its id is passed
                                                // over, as the detail page is opened by that id. The
                                                // handler captures nothing of this page and so
                                                // doesn't depend on it.
                                                if (it == row.end() || !it->is_number_integer())
                                                    return;
                                                (void)Routes::inst().to(new GoodsSaleInfoPage(
                                                    {.goodsId = it->get<int>(),
                                                     .code = filter_page::jsonText(row, "code"),
                                                     .name = filter_page::jsonText(row, "name"),
                                                     .photo = filter_page::jsonText(row, "photo")}));
                                            },
                                        .itemBuilder = [](const nlohmann::ordered_json &row, const QString &q) {
                                            return selectorRow(filter_page::jsonText(row, "code"),
                                                               filter_page::jsonText(row, "name"), q);
                                        }});
    selector->setObjectName(QStringLiteral("goodsSelector"));
    selector->setWindowTitle(QStringLiteral("货品列表"));
    auto picking = Routes::inst().to(selector);
    co_await picking;
}

// Exports the rows loaded so far, not the whole result, and passes noMore along with them. The
// rows are copied before the wait, so a reload meanwhile doesn't affect the export.
QCoro::Task<> GoodsSaleListPage::exportExcel() {
    QList<nlohmann::ordered_json> records;
    records.reserve(dataList.size());
    for (const GoodsSaleListDataL &row : std::as_const(dataList))
        records.append(row.toJson());
    // Fields and titles pair up by position, so a column is added to or taken from both lists at
    // the same place: "qty" goes with "数量,q".
    const QStringList fields{QStringLiteral("code"),  QStringLiteral("name"), QStringLiteral("unit_name"),
                             QStringLiteral("count"), QStringLiteral("qty"),  QStringLiteral("price"),
                             QStringLiteral("total"), QStringLiteral("profit")};
    const QStringList titles{QStringLiteral("货号"),   QStringLiteral("名称"),   QStringLiteral("单位"),
                             QStringLiteral("笔数,q"), QStringLiteral("数量,q"), QStringLiteral("均价,p"),
                             QStringLiteral("金额,t"), QStringLiteral("毛利,t")};
    auto writing = ExcelModel::exportReportExcel(std::move(records), periodText(), fields, titles, noMore);
    co_await writing;
}

QWidget *GoodsSaleListPage::buildListLastWidget() {
    // The count line in place of the frame's spinner.
    if (footer())
        footer()->hide();
    countFooter_ = new ListFooter(ListFooterArgs{});
    countFooter_->setObjectName(QStringLiteral("countFooter"));
    // Shared by both signals, since loading and row changes each affect the line. The connections
    // use the footer as their context, so they end with it.
    auto sync = [this] {
        if (countFooter_)
            countFooter_->setState(noMore, !noMore, rowCount());
    };
    connect(loadingProvider, &LoadingProvider::changed, countFooter_, sync);
    connect(listProvider, &ListProvider::changed, countFooter_, sync);
    // Sets the present state at once; the signals report later changes only.
    sync();
    return countFooter_;
}

QWidget *GoodsSaleListPage::buildItem(int index) {
    QPointer<GoodsSaleListPage> self(this);
    const bool first = index == 0;
    // The last loaded row gets its round bottom only when no page is left: with 20 rows loaded and
    // more to come, row 19 stays square because others will follow it.
    const bool last = noMore && index == rowCount() - 1;
    Radii radii;
    if (first)
        radii.topLeft = radii.topRight = 9;
    if (last)
        radii.bottomLeft = radii.bottomRight = 9;
    const GoodsSaleListDataL &row = dataList[index];
    const GoodsSortOption &entry = GoodsTotalModel::saleSortList.value(model.sortIndex);
    // Code and name run together without a space and the unit goes on its own line: "A01", "衬衫"
    // and "件" give "A01衬衫" over "单位：件". When the sort option has no key there is no figure, and
    // the names get its width.
    auto *view = new GoodsSaleRowView(
        {.photo = row.photo.value_or(QString()),
         .names = row.code.value_or(QString()) + row.name.value_or(QString()) + QStringLiteral("\n┋单位：") +
                  row.unitName.value_or(QString()) + u'┋',
         .figure = entry.key.isEmpty() ? std::nullopt
                                       : std::optional<QString>(u'┋' + sortFigure(row) + QStringLiteral("┋\n") + entry.title),
         .others = otherFigures(row),
         .radius = radii,
         .shadeColor = itemOverlayColor,
         .onPressed = [self, index] {
             // The row is looked up at the moment of the press, so after a reload the handler
             // opens what stands at this index now, or nothing if the list has become shorter.
             if (self && index < self->dataList.size())
                 self->onPressedItem(self->dataList[index]);
         }});
    view->setObjectName(QStringLiteral("goodsSaleRow"));
    return view;
}

QWidget *GoodsSaleListPage::buildListItem(int index, const GoodsSaleListDataL &) {
    // Rows are painted whole by buildItem.
    return buildItem(index);
}

// A row without an id opens the page with goods id 0.
void GoodsSaleListPage::onPressedItem(const GoodsSaleListDataL &row) {
    (void)Routes::inst().to(
        new GoodsSaleInfoPage({.goodsId = row.id.value_or(0), .code = row.code, .name = row.name, .photo = row.photo}));
}

void GoodsSaleListPage::resizeEvent(QResizeEvent *e) {
    // The base goes first; the button is then placed by the new size.
    ListPageState<GoodsSaleListDataL>::resizeEvent(e);
    placeExport();
}

void GoodsSaleListPage::placeExport() {
    if (!export_)
        return;
    export_->adjustSize();
    // Keeps 20 from the right edge and 30 from the bottom: on a page of 400 by 800, a button of 44
    // goes to 336, 726.
    export_->move(width() - export_->width() - 20, height() - export_->height() - 30);
    // Widgets added to the page after the button would otherwise cover it.
    export_->raise();
}
