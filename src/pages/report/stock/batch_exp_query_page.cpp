/*
 * Lists stock batches grouped by goods, works out each batch's expiry from its production date and
 * shelf life, and lets the list be narrowed by goods and by batch number. The two filter strings
 * are the state everything shares: loadPageData sends them with each page request and fillFilters
 * draws them. pressFilter and scan change one string, then call fillFilters and reload, so the
 * card and the rows follow the same values. Group headers and batch rows both end in openStock,
 * which opens the stock page for the goods and warehouse of the row they were built from.
 */
#include "pages/report/stock/batch_exp_query_page.h"

#include "model/stock_model.h"
#include "pages/report/stock/stock_query_info_page.h"
#include "util/audio_util.h"
#include "util/date_utils.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/stock_theme.h"
#include "util/theme.h"
#include "util/utils.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/load_image.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <limits>

namespace batch_exp_query_page {
namespace {
constexpr int kBxScanIcon = 58949;
constexpr int kBxClearIcon = 59123;
// A stock value is a cost amount, masked as a purchase's is.
constexpr int kBxCostAmountType = 1;

// Two-digit year, so 2024-02-09 shows as "24-02-09"; an invalid date gives an empty text.
QString bxShortDate(const QDate &d) { return d.toString(QStringLiteral("yy-MM-dd")); }

// Hands back the widget it was given, so a label can be created, named and added to a layout in
// one expression.
SuperRichText *bxNamed(SuperRichText *t, const char *name) {
    t->setObjectName(QLatin1String(name));
    return t;
}
} // namespace
} // namespace batch_exp_query_page

using namespace batch_exp_query_page;

BatchExpQueryPage::BatchExpQueryPage(int expState, QWidget *parent)
    : GroupListPageState<StockBatchExpData, int>(parent), expState_(expState) {
    setObjectName(QStringLiteral("BatchExpQueryPage"));
    fillBackground(this, ThemeColor::scaffoldBackground());
    // loadPageData asks the service for the same kPageSize; the two must stay equal for the paging
    // to add up.
    pageSize = kPageSize;
}

// The result depends on the arguments alone, as the caller passes today's date. A batch made on
// 2024-01-10 with 30 days expires on 2024-02-09; seen on 2024-02-01 it has 8 days left.
std::optional<BatchExpQueryPage::Expiry> BatchExpQueryPage::expiryOf(const StockBatchExpData &row, const QDate &today) {
    // A shelf life of 0 days is none: such a batch does not expire.
    if (!row.prodDate || row.prodDate->isEmpty() || !row.expDays || *row.expDays == 0)
        return std::nullopt;
    // Only the first ten characters are read, so a text with a time after the date parses too. A
    // text that is no date gives no expiry instead of a wrong one.
    const QDate prod = QDate::fromString(row.prodDate->left(10), Qt::ISODate);
    if (!prod.isValid())
        return std::nullopt;
    // The days left are 0 on the expiry date itself and negative after it; noteOf and noteColor
    // rely on that sign.
    const QDate date = prod.addDays(*row.expDays);
    return Expiry{date, int(today.daysTo(date))};
}

// The sign is turned round for a past batch, so -3 reads as 3 days past. Zero has its own text, as
// neither count would fit.
QString BatchExpQueryPage::noteOf(int daysLeft) {
    if (daysLeft < 0)
        return QStringLiteral("（过期%1天）").arg(-daysLeft);
    if (daysLeft > 0)
        return QStringLiteral("（剩余%1天）").arg(daysLeft);
    return QStringLiteral("（已到期）");
}

// The order of the tests matters: a past batch is also below the warning days and would otherwise
// take the due colour. With 7 warning days, -1 is past, 0 to 7 are due, and 8 has no colour of its
// own.
std::optional<QColor> BatchExpQueryPage::noteColor(int daysLeft, int warnDays) {
    if (daysLeft < 0)
        return StockColor::expired();
    if (daysLeft <= warnDays)
        return StockColor::due();
    return std::nullopt;
}

QWidget *BatchExpQueryPage::title() { return textView(QStringLiteral("批次保质期查询"), TST::contentBold()); }

// The filters are read when the page is asked for, so they have to be set before reload runs.
// After the await only the reply is handed on; no member is read.
QCoro::Task<std::optional<QList<StockBatchExpData>>> BatchExpQueryPage::loadPageData(int page) {
    auto loading = StockModel::getBatchExpList(batchStr_, expState_, goodsStr_, page, kPageSize);
    co_return co_await loading;
}

// The task is not awaited: a QCoro task starts at once and runs on after its handle is gone, so
// callers return while the list loads.
void BatchExpQueryPage::reload() {
    auto loading = loadListData(true);
    Q_UNUSED(loading);
}

// Puts the filter card above the list; the stretch of 1 gives the list the height the card leaves.
QWidget *BatchExpQueryPage::listContainer(QWidget *list) {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 10, 0, 0);
    l->setSpacing(10);
    filterCard_ = new QWidget;
    filterCard_->setObjectName(QStringLiteral("filterCard"));
    auto *fl = new QVBoxLayout(filterCard_);
    fl->setContentsMargins(10, 0, 10, 0);
    // Needs filterCard_ set and its layout in place, since fillFilters reaches the card through
    // both.
    fillFilters();
    l->addWidget(filterCard_);
    l->addWidget(list, 1);
    return box;
}

// Rebuilds both filter columns from goodsStr_ and batchStr_. The button pointers are reassigned on
// each run, so a pointer fetched earlier must not be kept. Before listContainer has made the card
// there is nothing to fill, and listContainer calls this itself later.
void BatchExpQueryPage::fillFilters() {
    if (!filterCard_)
        return;
    // Without this each call would add one more card below the last.
    clearLayout(filterCard_->layout());
    QPointer<BatchExpQueryPage> self(this);
    // Builds one column, for goods or for batch. It may capture by reference because it is used
    // only within this call; the press handlers inside it live longer and so take `self` and
    // `goods` by value.
    const auto side = [&](bool goods) {
        const QColor colour = goods ? RGB::primary : StockColor::scanGreen();
        auto *scanButton = new ExIconButton({.icon = kBxScanIcon, .text = nullptr,
                                             .onPressed = [self, goods] {
                                                 if (self) {
                                                     auto scanning = self->scan(goods ? QStringLiteral("goods")
                                                                                      : QStringLiteral("batch"));
                                                     Q_UNUSED(scanning);
                                                 }
                                             },
                                             .iconSize = 24, .color = colour});
        scanButton->setObjectName(goods ? QStringLiteral("goodsScan") : QStringLiteral("batchScan"));
        const QString &filter = goods ? goodsStr_ : batchStr_;
        QWidget *label = nullptr;
        // A set filter shows its text with a clear icon, an empty one a hint. Text and icon are
        // one button, so a press anywhere on it clears the filter through pressFilter.
        if (!filter.isEmpty()) {
            const TextStyle set = goods ? TST::smallPrimaryBold()
                                        : TextStyle{.fontSize = 13.6, .fontWeight = 700, .color = colour};
            label = new FlexList({textView(filter, set), new ExIcon(kBxClearIcon, {.color = colour, .size = 20})},
                                 {.mainSize = MainAxisSize::min});
        } else {
            label = textView(goods ? QStringLiteral("输入货号,名称查") : QStringLiteral("输入批次号查"),
                             goods ? TST::miniPrimary() : TextStyle{.fontSize = 12, .color = colour});
        }
        auto *button = new TapBox(label, {.onPressed =
                                              [self, goods] {
                                                  if (self) {
                                                      auto pressing = self->pressFilter(goods);
                                                      Q_UNUSED(pressing);
                                                  }
                                              },
                                          .padding = Insets{5, 2, 5, 4},
                                          .alignment = Qt::AlignCenter,
                                          .fill = false});
        button->setObjectName(goods ? QStringLiteral("goodsFilter") : QStringLiteral("batchFilter"));
        (goods ? goodsButton_ : batchButton_) = button;
        (goods ? goodsScan_ : batchScan_) = scanButton;
        auto *col = new QWidget;
        auto *cl = new QVBoxLayout(col);
        cl->setContentsMargins(0, 8, 0, 8);
        cl->setSpacing(2);
        cl->addWidget(scanButton, 0, Qt::AlignHCenter);
        cl->addWidget(button, 0, Qt::AlignHCenter);
        // The column's own width is ignored, so the two equal flexes halve the card however long a
        // filter text gets.
        col->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return col;
    };
    // The batch column comes first, the goods column second.
    auto *card = new CardPanel({side(false), side(true)},
                               {.borderRadius = Radii::all(9), .flexes = {1, 1}, .axis = FlexAxis::row,
                                .width = std::numeric_limits<double>::infinity()});
    filterCard_->layout()->addWidget(card);
}

// One button with two effects: a set filter is cleared at once without asking, an empty one opens
// the input dialog. Replacing a filter therefore takes two presses.
QCoro::Task<> BatchExpQueryPage::pressFilter(bool goods) {
    // This reference points into the page and is used only before the await; afterwards the page
    // may be gone, so the string is reached through `self`.
    QString &filter = goods ? goodsStr_ : batchStr_;
    if (!filter.isEmpty()) {
        filter.clear();
        fillFilters();
        reload();
        co_return;
    }
    QPointer<BatchExpQueryPage> self(this);
    auto *title = textView(goods ? QStringLiteral("输入货品货号,名称进行查找") : QStringLiteral("输入货品批次号..."),
                           TST::content());
    auto asking = showInputDialog(title);
    const std::optional<QString> typed = co_await asking;
    // A cancelled dialog leaves filter and list as they were. An entry of blanks is not a cancel:
    // it is trimmed to empty and the list reloads.
    if (!self || !typed)
        co_return;
    (goods ? self->goodsStr_ : self->batchStr_) = typed->trimmed();
    self->fillFilters();
    self->reload();
}

// `kind` is taken by value because the coroutine goes on after the caller's temporary string has
// gone. "goods" sets the goods filter, any other value the batch filter.
QCoro::Task<> BatchExpQueryPage::scan(QString kind) {
    QPointer<BatchExpQueryPage> self(this);
    auto scanning = Utils::scan();
    const QString code = co_await scanning;
    AudioUtil::playAssetSound(QStringLiteral("ok.wav"));
    // The sound needs nothing of the page and comes before this check; the lines below touch
    // members and must come after it.
    if (!self)
        co_return;
    (kind == QLatin1String("goods") ? self->goodsStr_ : self->batchStr_) = code.trimmed();
    self->fillFilters();
    self->reload();
}

// A missing warehouse id is passed on as none, which StockQueryInfoPage turns into 0 and shows as
// all warehouses together. A missing goods id goes as 0.
void BatchExpQueryPage::openStock(const StockBatchExpData &row) {
    auto opening = Routes::inst().to(new StockQueryInfoPage(row.goodsId.value_or(0), row.whseId));
    Q_UNUSED(opening);
}

// Builds the header of a goods group from the one row it is handed. The quantity and value are
// that row's sumQty and sumTotal; nothing is added up here.
QWidget *BatchExpQueryPage::buildGroupItem(const StockBatchExpData &row) {
    auto *content = new QWidget;
    auto *l = new QHBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *photo = new LoadImage({.path = row.goodsPhoto.value_or(QString()), .width = 50, .height = 50,
                                 .style = QStringLiteral("?imageMogr2/crop/200x200/gravity/center"), .radius = 5,
                                 .padding = Insets{2, 8, 8, 8}});
    // The 50 by 50 picture plus its padding: 50 + 2 + 8 wide and 50 + 8 + 8 high. A change of the
    // padding has to be carried over here.
    photo->setFixedSize(60, 66);
    auto *texts = new QWidget;
    auto *tl = new QVBoxLayout(texts);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(2);
    tl->addWidget(textView(row.goodsCode.value_or(QString()), TST::note()));
    tl->addWidget(bxNamed(new SuperRichText({}, row.goodsName.value_or(QString()),
                                          {.style = TST::detail(), .maxLines = 1, .overflow = TextOverflow::ellipsis}),
                        "groupGoods"));
    tl->addWidget(bxNamed(new SuperRichText({}, QStringLiteral("保质期：%1天").arg(row.expDays.value_or(0)),
                                          {.style = TST::detail()}),
                        "groupShelfLife"));
    auto *sums = new QWidget;
    auto *sl = new QVBoxLayout(sums);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(2);
    auto *qty = new QtyLabel(row.sumQty, 2);
    qty->setObjectName(QStringLiteral("groupQty"));
    sl->addWidget(qty, 0, Qt::AlignRight);
    auto *total = new TotalLabel({.total = row.sumTotal, .style = TST::bodyBold(), .align = 2, .isCost = true,
                                  .billTypeId = kBxCostAmountType});
    total->setObjectName(QStringLiteral("groupTotal"));
    sl->addWidget(total, 0, Qt::AlignRight);
    // Picture, texts and sums share the width 1 : 3 : 2. The ignored width policy keeps a long
    // name from pushing the sums aside, while the picture keeps its fixed size.
    const QList<std::pair<QWidget *, int>> parts{{photo, 1}, {texts, 3}, {sums, 2}};
    for (const auto &[w, share] : parts) {
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->addWidget(w, share, Qt::AlignVCenter);
    }
    // Only the top corners are round and there is no bottom padding, so the batch rows below join
    // on as one card. The TapBox around it takes the press.
    auto *card = new DecoratedBox(content, {.decoration = {.color = ThemeColor::listItem(), .radius = Radii{9, 9, 0, 0}},
                                            .padding = Insets{10, 10, 10, 0},
                                            .takesPresses = false});
    // The handler runs long after this call, when the reference `row` may no longer hold, so it
    // keeps a copy.
    const StockBatchExpData copy = row;
    QPointer<BatchExpQueryPage> self(this);
    auto *tap = new TapBox(card, {.onPressed =
                                      [self, copy] {
                                          if (self)
                                              self->openStock(copy);
                                      },
                                  .margin = Insets{10, 0, 10, 0},
                                  .radius = Radii{9, 9, 0, 0}});
    tap->setObjectName(QStringLiteral("batchGroup"));
    return tap;
}

// Builds one batch row. The last row of a group, which is also the case when it is the only one,
// closes the card with round bottom corners and more space below.
QWidget *BatchExpQueryPage::buildListItem(const StockBatchExpData &row, GroupPosition position) {
    const bool last = position == GroupPosition::BOTTOM || position == GroupPosition::ALL;
    // Masks the unit price alone; the quantity beside it stays visible.
    const bool hidden = !viewCostPrice();
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(3);
    auto *top = new QWidget;
    auto *tl = new QHBoxLayout(top);
    tl->setContentsMargins(0, 10, 0, 10);
    tl->setSpacing(0);
    tl->addWidget(textView(row.whseName.value_or(QString()), TST::caption()), 1);
    auto *qty = textView(roundToQty(row.qty), TST::detail());
    qty->setObjectName(QStringLiteral("batchQty"));
    tl->addWidget(qty);
    auto *price = new PriceText({.title = QStringLiteral(" x "), .price = row.price, .style = TST::detail(),
                                 .align = Qt::AlignRight, .hidden = hidden});
    price->setObjectName(QStringLiteral("batchPrice"));
    tl->addWidget(price);
    l->addWidget(top);
    // Text between two ┋ takes the tiny style, so the value is set off from its label within one
    // text.
    const QList<MarkerText> marks{MarkerText{QStringLiteral("┋"), StockStyle::tiny()}};
    l->addWidget(bxNamed(new SuperRichText(marks, QStringLiteral("批次：┋") + row.batchCode.value_or(QString()) +
                                                    QStringLiteral("┋"),
                                         {.style = TST::caption()}),
                       "batchCode"));
    // Shown for a batch without a shelf life too; the expiry line below needs both the date and
    // the shelf life.
    if (row.prodDate && !row.prodDate->isEmpty()) {
        const QDate prod = QDate::fromString(row.prodDate->left(10), Qt::ISODate);
        l->addWidget(bxNamed(new SuperRichText(marks, QStringLiteral("生产日期：┋") + bxShortDate(prod) + QStringLiteral("┋"),
                                             {.style = TST::caption()}),
                           "batchProd"));
    }
    // The date is read at each build, so a row built after midnight counts from the new day.
    // Missing warning days count as 0, which leaves the colour to batches past or due today.
    if (const std::optional<Expiry> exp = expiryOf(row, Clock::today())) {
        const std::optional<QColor> colour = noteColor(exp->daysLeft, row.warnDays.value_or(0));
        // A second mark, ‡, gives the note its own colour beside the tiny style of the date. With
        // 8 days left the line reads 到期日期：24-02-09（剩余8天）.
        QList<MarkerText> expMarks = marks;
        expMarks.append(MarkerText{QStringLiteral("‡"), colour ? TextStyle{.fontSize = 11, .color = *colour}
                                                                : StockStyle::tiny()});
        l->addWidget(bxNamed(new SuperRichText(expMarks, QStringLiteral("到期日期：┋") + bxShortDate(exp->date) +
                                                           QStringLiteral("┋‡") + noteOf(exp->daysLeft) +
                                                           QStringLiteral("‡"),
                                             {.style = TST::caption()}),
                           "batchExpiry"));
    }
    // The extra bottom padding and corners must match the margin and radius of the TapBox below,
    // or the pressed shape and the card would differ.
    auto *card = new DecoratedBox(content, {.decoration = {.color = ThemeColor::listItem(),
                                                           .radius = last ? Radii{0, 0, 9, 9} : Radii{}},
                                            .padding = Insets{10, 5, 10, last ? 15.0 : 0.0},
                                            .takesPresses = false});
    const StockBatchExpData copy = row;
    QPointer<BatchExpQueryPage> self(this);
    auto *tap = new TapBox(card, {.onPressed =
                                      [self, copy] {
                                          if (self)
                                              self->openStock(copy);
                                      },
                                  .margin = Insets{10, 0, 10, last ? 10.0 : 0.0},
                                  .radius = last ? Radii{0, 0, 9, 9} : Radii{}});
    tap->setObjectName(QStringLiteral("batchRow"));
    return tap;
}
