/*
 * Provides the pages of the home view. The goods, purchase, stock and sale pages are pure
 * descriptions: each constructor passes a ModulePage to build, which lays out picture, action
 * button, note and module chart once. TopPageView and FinancePageView also load data: their
 * constructors start coroutines that store the answer and then rebuild only the widgets depending
 * on it. Each coroutine checks a guarded pointer after waiting, as the page may be gone by then,
 * and TopPageView also numbers its loads so that a late answer cannot replace a newer choice.
 */
#include "pages/home/page_view/home_page_views.h"

#include "forms/home/right_block_widget.h"
#include "model/common_model.h"
#include "model/finance_model.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/phone_theme.h"
#include "util/pub_function.h"
#include "util/state_notify.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dashed_container.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/pull_refresh.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/vanto/module_icon.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <algorithm>

namespace home_views {

// One cell of a module chart column: a module icon, an empty space, or a picture.
struct Cell {
    // Decides which of the other fields chart reads: value for a module or gap, the remaining
    // three for a picture.
    enum Kind { module, gap, picture } kind;
    int value = 0; // module id, or gap height
    QString name;  // picture asset
    double width = 30;
    std::optional<double> height;
};
// These three builders let a chart be written as nested lists, one list for each column from top
// to bottom. {G(40), P("view/1-3")} is a 40 pixel space with a picture under it.
Cell M(int id) { return {Cell::module, id}; }
Cell G(int h) { return {Cell::gap, h}; }
// Without a height, pictureOf derives one from the image's proportions, or uses 30 for a
// full-width picture.
Cell P(const char *name, double width = 30, std::optional<double> height = std::nullopt) {
    return {Cell::picture, 0, QString::fromUtf8(name), width, height};
}
// A full-width picture of its column.
constexpr double kFullWidth = -1;

// Makes a label in one of two modes: stretched to the column's width at a fixed height, or fixed
// in both directions with the image scaled once. The label ignores the mouse, so a picture inside
// a button does not take its presses.
QWidget *pictureOf(const QString &name, double width, std::optional<double> height) {
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("chartPicture"));
    label->setProperty("picture", name);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QImage image = LoadImage::assetImage(name);
    if (width == kFullWidth) {
        // Scaled to the column when laid out.
        label->setScaledContents(true);
        // Ignoring the width hint keeps a wide image from widening its column. The height is
        // fixed, so the proportions of the image are not kept in this mode.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        label->setFixedHeight(int(height.value_or(30)));
        label->setPixmap(QPixmap::fromImage(image));
        return label;
    }
    // The height follows the image's proportions unless it is given: a 200 x 100 image at width 30
    // becomes 15 high. An image that failed to load still holds a place 20 pixels high, and max
    // guards the division against a zero width.
    const double h = height.value_or(image.isNull() ? 20 : width * image.height() / std::max(1, image.width()));
    label->setFixedSize(int(width), int(h));
    // The label's size already carries the wanted proportions or an explicit height, so the image
    // is scaled to exactly that size.
    if (!image.isNull())
        label->setPixmap(QPixmap::fromImage(image.scaled(label->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    return label;
}

// A row of equal-width columns, each listing its cells top to bottom.
QWidget *chart(const QList<QList<Cell>> &columns) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("moduleChart"));
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(10, 10, 10, 10);
    rl->setSpacing(0);
    for (const auto &cells : columns) {
        auto *col = new QWidget;
        // With the size hint ignored and the same stretch for each column, the widths come out
        // equal whatever the cells contain.
        col->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *cl = new QVBoxLayout(col);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(0);
        for (const Cell &c : cells) {
            switch (c.kind) {
            case Cell::module: {
                auto *icon = new ModuleIcon({.id = c.value});
                icon->setFixedHeight(80); // as tall as the empty place of a module the firm lacks
                cl->addWidget(icon);
                break;
            }
            // A module icon is 80 pixels high, so a gap of 80 skips exactly one module row and
            // keeps neighbouring columns level.
            case Cell::gap: cl->addSpacing(c.value); break;
            case Cell::picture: cl->addWidget(pictureOf(c.name, c.width, c.height), 0, Qt::AlignHCenter); break;
            }
        }
        // Shorter columns end in empty space, so the first cells of all columns start at the same
        // height.
        cl->addStretch(1);
        rl->addWidget(col, 1);
    }
    return row;
}

QWidget *note(const QString &text) {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(12, 6, 12, 6);
    auto *t = textView(text, {.fontSize = 10, .color = ThemeColor::hint()});
    t->setObjectName(QStringLiteral("viewNote"));
    l->addWidget(t);
    return box;
}

// A page of the home view: its content in a scroll of its own.
QScrollArea *scrolled(QWidget *content) {
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // QScrollArea::setWidget switches the content's background filling on, so it must be switched
    // off after that call. With the viewport's filling off as well, whatever lies behind the page
    // shows through.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Installs the page's layout, so it may be called only once for a page, and only if the page has
// no layout yet.
void fill(QWidget *page, QWidget *content) {
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scrolled(content));
}

// The pages below fill this struct by position, so the order of the fields must match their lists.
// pressed may be empty, as may the arguments of a route that needs none.
struct ModulePage {
    const char *picture;
    double pictureWidth;
    const char *buttonText;
    const char *buttonPicture;
    QColor colour;
    std::optional<QColor> pressed;
    const char *route;
    RouteArgs arguments;
    const char *note;
    QList<QList<Cell>> chart;
};

// Turns a description into widgets, stacked as card, note and chart. It reads the description only
// during the call, so passing a temporary is fine as long as nothing keeps a reference to it.
void build(QWidget *page, const ModulePage &m) {
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 10, 0, 10);
    l->setSpacing(0);
    auto *icon = new QWidget;
    auto *il = new QHBoxLayout(icon);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(4);
    // Both sides are given, so the button picture is always 36 x 36, whatever the proportions of
    // its image.
    auto *buttonPicture = pictureOf(QString::fromUtf8(m.buttonPicture), 36, 36);
    il->addWidget(buttonPicture);
    il->addWidget(textView(QString::fromUtf8(m.buttonText), {.fontSize = 12, .color = QColor(Qt::white), .height = 1.2}));
    // The press comes long after the constructor's temporary ModulePage is gone, so the handler
    // needs its own copies of route and arguments.
    const QString route = QString::fromUtf8(m.route);
    const RouteArgs arguments = m.arguments;
    auto *action = new ExIconButton({.text = icon,
                                     .onPressed = [route, arguments] { (void)Routes::inst().toNamed(route, arguments); },
                                     .padding = Insets::all(0),
                                     .width = 100,
                                     .height = 50,
                                     .backgroundColor = m.colour,
                                     .overlayColor = m.pressed,
                                     .borderRadius = Radii::all(8)});
    action->setObjectName(QStringLiteral("viewAction"));
    // The picture gets a width but no height, so the height follows from its proportions.
    auto *card = new CardContainer({pictureOf(QString::fromUtf8(m.picture), m.pictureWidth, std::nullopt), action},
                                   {.margin = Insets{10, 0, 10, 0},
                                    .axis = FlexAxis::row,
                                    .crossAlignment = CrossAxisAlignment::center,
                                    .mainSize = MainAxisSize::max});
    card->setObjectName(QStringLiteral("viewCard"));
    l->addWidget(card);
    l->addWidget(note(QString::fromUtf8(m.note)));
    l->addWidget(chart(m.chart));
    // Keeps card, note and chart at the top when the viewport is taller than they are.
    l->addStretch(1);
    fill(page, content);
}

// Makes one tile with a title above an amount. amountTexts finds the amount by the name
// "cashAmount", so the two must change together.
QWidget *cashTile(const QString &title, const QString &amount, const PhoneColor::Tile &tile) {
    auto *inner = new QWidget;
    auto *l = new QVBoxLayout(inner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto *t = textView(title, {.fontSize = 13, .color = tile.text});
    auto *a = figureView(amount, TST::title().merged({.color = tile.text}));
    a->setObjectName(QStringLiteral("cashAmount"));
    l->addWidget(t, 0, Qt::AlignHCenter);
    l->addWidget(a, 0, Qt::AlignHCenter);
    auto *b = new ExIconButton({.text = inner,
                                .onPressed = [] { (void)Routes::inst().toNamed(QStringLiteral("FinanceCashPage")); },
                                .height = 60,
                                .backgroundColor = tile.ground,
                                .borderRadius = Radii::all(8)});
    b->setObjectName(QStringLiteral("cashTile"));
    // The tile's own text width is ignored, so a long amount does not take space from the
    // neighbouring tiles.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return b;
}

} // namespace home_views

using namespace home_views;

// ---- TopPageView ----

TopPageView::TopPageView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TopPageView"));
    auto *content = new QWidget;
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(10, 10, 10, 20);
    list_->setSpacing(10);
    auto *label = textView(QStringLiteral("+ 调整首页栏目"), TST::hint());
    chooser_ = new ExIconButton({.text = label, .onPressed = [this] { (void)chooseBlocks(); }, .height = 40});
    chooser_->setObjectName(QStringLiteral("blockChooser"));
    auto *dashed = new DashedContainer(chooser_, {.color = ThemeColor::hint(), .radius = 6});
    dashed->setFixedHeight(40);
    // The layout starts with only the chooser and a stretch. showBlocks inserts the blocks in
    // front of them, so the chooser always follows the last block.
    list_->addWidget(dashed);
    list_->addStretch(1);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    scroll_ = scrolled(content);
    scroll_->setObjectName(QStringLiteral("blockList"));
    new PullRefresh(scroll_, [this] { (void)pulled(); });
    l->addWidget(scroll_);
    // The destructor cancels with the same key and the same object; a change to either has to be
    // made in both places.
    StateNotify::inst().listen(QStringLiteral("refreshHomeBlock"), this, [this](const QVariant &) { refreshBlock(); });
    (void)loadHomeBlock();
}

TopPageView::~TopPageView() { StateNotify::inst().cancel(QStringLiteral("refreshHomeBlock"), this); }

// Each load takes the next number and is used only if that number is still current on return. If
// loads 1 and 2 overlap and the answer to 1 comes last, 1 no longer equals 2 and the answer is
// dropped.
QCoro::Task<> TopPageView::loadHomeBlock() {
    QPointer<TopPageView> self(this);
    const int generation = ++generation_;
    auto fetching = CommonModel::fetchBlockList();
    const auto list = co_await fetching;
    // A failed load keeps what is shown (the client has told why); a newer load wins.
    if (!self || generation != self->generation_ || !list)
        co_return;
    // The whole list is kept, including blocks that are not shown, because chooseBlocks offers it
    // for selection.
    Firm::blockList = *list;
    QList<BlockData> chosen;
    // A sortId marks a block as chosen. The sort below reads it without a check and depends on
    // this filter. With sortIds 2, none and 1, the third block is shown first and the first one
    // second.
    for (const BlockData &b : *list)
        if (b.sortId)
            chosen.append(b);
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const BlockData &a, const BlockData &b) { return *a.sortId < *b.sortId; });
    self->shown_ = std::move(chosen);
    self->showBlocks();
}

// Rebuilds the block views from shown_. Deleting a widget also takes it out of its layout, so only
// the chooser and the stretch are left when the new views go in.
void TopPageView::showBlocks() {
    for (const BlockItem &item : std::as_const(items_))
        delete item.view;
    items_ = buildBlockList(shown_);
    // The index counts from the top: two blocks go to places 0 and 1 and push the chooser to 2.
    for (qsizetype i = 0; i < items_.size(); ++i)
        list_->insertWidget(int(i), items_[i].view);
}

// Scrolls to the top and reloads the blocks at the same time; neither waits for the other. The
// views stay, and only their data is fetched again.
void TopPageView::refreshBlock() {
    QScrollBar *bar = scroll_->verticalScrollBar();
    auto *up = new QVariantAnimation(this);
    up->setStartValue(bar->value());
    up->setEndValue(0);
    up->setDuration(300);
    up->setEasingCurve(QEasingCurve::InOutCubic);
    // The scroll bar is the context object, so the connection ends with it even if the animation
    // is still running.
    connect(up, &QVariantAnimation::valueChanged, bar, [bar](const QVariant &v) { bar->setValue(v.toInt()); });
    up->start(QAbstractAnimation::DeleteWhenStopped);
    for (const BlockItem &item : std::as_const(items_))
        if (item.blockKey)
            (void)item.blockKey->loadData();
}

// The configuration is fetched before the blocks reload, so their requests start after it has
// arrived.
QCoro::Task<> TopPageView::pulled() {
    QPointer<TopPageView> self(this);
    auto loading = Firm::initConfigData();
    co_await loading;
    if (self)
        self->refreshBlock();
}

// Lets the user pick blocks, saves the choice and only then shows it. A dismissed sheet, too many
// blocks or a failed save leaves shown_ and the page as they were.
QCoro::Task<> TopPageView::chooseBlocks() {
    QPointer<TopPageView> self(this);
    auto choosing = showDataListSheet<BlockData>(
        [](const QList<BlockData> &list, const BlockData &b) {
            // Finds a block by its id, not by comparing all fields, and gives -1 if the list does
            // not hold it.
            for (int i = 0; i < list.size(); ++i)
                if (list[i].id == b.id)
                    return i;
            return -1;
        },
        shown_,
        [](const BlockData &b, int, bool selected, std::function<void()>) {
            return right_block_widget::chooserCell(b, selected);
        },
        SheetStyle{.columns = 1, .itemHeight = 60, .multiSelect = true},
        DataListSheetArgs<BlockData>{.dataList = Firm::blockList});
    const std::optional<QList<BlockData>> result = co_await choosing;
    if (!self || !result)
        co_return;
    // In the order of the offered list, so a block moved to its front comes first.
    QList<BlockData> picked;
    for (const BlockData &b : std::as_const(Firm::blockList))
        if (std::any_of(result->begin(), result->end(), [&b](const BlockData &r) { return r.id == b.id; }))
            picked.append(b);
    // The limit is checked once the sheet has closed. Above it a toast appears and nothing is
    // sent, so the whole choice is discarded instead of being cut to length.
    if (picked.size() > kMaxBlocks) {
        Toast::show(QString::fromUtf8(kTooMany));
        co_return;
    }
    // The ids go out in display order, the same order shown_ takes after a successful save.
    QList<int> ids;
    for (const BlockData &b : std::as_const(picked))
        ids.append(b.id.value_or(0));
    auto saving = Firm::saveBlockList(ids);
    const bool saved = co_await saving;
    if (!self || !saved)
        co_return;
    ++self->generation_; // a load still under way shows an older choice
    self->shown_ = std::move(picked);
    self->showBlocks();
}

// ---- FinancePageView ----

FinancePageView::FinancePageView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FinancePageView"));
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 10, 0, 10);
    l->setSpacing(0);
    // The tiles have a row of their own, so showTotals can refill it without touching the note and
    // the chart below.
    tileRow_ = new QWidget;
    auto *tl = new QHBoxLayout(tileRow_);
    tl->setContentsMargins(10, 0, 10, 0);
    tl->setSpacing(10);
    l->addWidget(tileRow_);
    l->addWidget(home_views::note(QStringLiteral("    使用收付款单对往来单位进行结算。使用费用收入单记录企业内部账务。系统支持多店铺收支分账，核算利润，资产等相关报表。")));
    // At 80 pixels a module, the first column's icons run from 0 to 320 and the third's from 80 to
    // 400. The picture between them starts at 60 and is 320 high, so it spans 60 to 380 and
    // touches both ranges.
    l->addWidget(chart({{M(501), M(502), M(503), M(504), G(80)},
                        {G(60), P("view/3-4", kFullWidth, 320)},
                        {G(80), M(505), M(506), M(305), M(203)},
                        {G(60), P("view/4-3", kFullWidth, 320)},
                        {G(80), M(507), M(508), M(509), G(80)}}));
    l->addStretch(1);
    fill(this, content);
    // Draws the tiles with placeholder amounts first, so the row is not empty while the request is
    // running.
    showTotals();
    (void)loadData();
}

QCoro::Task<> FinancePageView::loadData() {
    QPointer<FinancePageView> self(this);
    // One reading of the clock serves both arguments, so they cannot fall on different days around
    // midnight.
    const QDateTime now = Clock::now();
    auto loading = FinanceModel::getCashTotal(now, now);
    const auto totals = co_await loading;
    // When no totals come back, the tiles keep what they already show.
    if (!self || !totals)
        co_return;
    self->totals_ = totals;
    self->showTotals();
}

// Reads the amounts from the tiles themselves and not from totals_, so before the first answer it
// returns the placeholder three times.
QStringList FinancePageView::amountTexts() const {
    QStringList out;
    for (auto *a : tileRow_->findChildren<SuperRichText *>(QStringLiteral("cashAmount")))
        out.append(a->text());
    return out;
}

void FinancePageView::showTotals() {
    QLayout *l = tileRow_->layout();
    // takeAt removes only the layout item and leaves its widget alive under the row, so both are
    // deleted. It returns null once the row is empty, which ends the loop.
    while (QLayoutItem *item = l->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // "0.0" until the totals have come.
    const auto text = [this](const Opt<double> &v) {
        // Two cases are kept apart: without totals the placeholder appears, while a single amount
        // missing from loaded totals is formatted as zero.
        return totals_ ? roundToTotal(v.value_or(0)) : QStringLiteral("0.0");
    };
    // The empty default only gives the calls below fields to read before loading; text ignores
    // their values then.
    const CashTotalData t = totals_.value_or(CashTotalData());
    l->addWidget(cashTile(QStringLiteral("今日收入"), text(t.receiptTotal), PhoneColor::receiptTile()));
    l->addWidget(cashTile(QStringLiteral("今日支出"), text(t.payTotal), PhoneColor::payTile()));
    l->addWidget(cashTile(QStringLiteral("今日结余"), text(t.total), PhoneColor::balanceTile()));
}

// ---- the module pages ----

GoodsPageView::GoodsPageView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GoodsPageView"));
    // The action opens the goods list with addFlag set. In the last column the gap takes the
    // second row, so module 104 starts at 160, level with 105 in the first column.
    build(this, {"view/goods_view", 100, "添加\n货品", "view/goods_icon", PhoneColor::goodsButton(), std::nullopt,
                 "GoodsListPage", nlohmann::ordered_json{{"addFlag", true}},
                 "    首先应建立你的货品资料，方便后续业务。如果你此前有excel文档，可批量导入。下列图标长按可添加首页常用模块。",
                 {{M(102), M(103), M(105), M(106), M(107)}, {P("view/5-1")}, {M(101)}, {P("view/1-2")},
                  {M(108), G(80), M(104)}}});
}

PurchasePageView::PurchasePageView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PurchasePageView"));
    // Opens the same route as SalePageView, told apart by typeId, and is the only page with a
    // pressed colour of its own. In the first column the gaps add up to 100, module 201 ends at
    // 180, the 20 pixel picture fills up to 200 and module 206 follows directly.
    build(this, {"view/purchase_view", 90, "开进\n货单", "view/purchase_icon", PhoneColor::purchaseButton(),
                 PhoneColor::purchaseButtonPressed(), "BillInfoPage", nlohmann::ordered_json{{"typeId", 1}},
                 "    建好货品资料和供应商资料后，就可以进行开进货单业务，进货单入库后，将增加你的库存，同时产生对供货商的应付款。",
                 {{G(80), G(20), M(201), P("view/1-up", 30, 20), M(206)},
                  {G(40), P("view/1-3")},
                  {M(202), G(10), M(204), G(10), M(203)},
                  {P("view/3-3")},
                  {M(402), G(10), M(208), G(10), M(205), G(10), M(207)}}});
}

StockPageView::StockPageView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StockPageView"));
    // The route is opened without arguments. The third and fifth columns hold five modules each,
    // so both are 400 pixels high.
    build(this, {"view/stock_view", 130, "库存\n查询", "view/stock_icon", PhoneColor::stockButton(), std::nullopt,
                 "StockQueryPage", std::nullopt,
                 "    主要用于商品库存查询及盘点等业务，调拨模块主要用于多个店铺库存之间的调配。",
                 {{M(401)}, {P("view/1-5")}, {M(403), M(406), M(404), M(405), M(407)}, {P("view/5-5")},
                  {M(402), M(408), M(411), M(409), M(410)}}});
}

SalePageView::SalePageView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SalePageView"));
    // The gaps of 40 lower both pictures by half a module. The last column lists seven modules and
    // is 560 pixels high, against 240 for the first and third.
    build(this, {"view/sale_view", 110, "开销\n售单", "view/sale_icon", PhoneColor::saleButton(), std::nullopt,
                 "BillInfoPage", nlohmann::ordered_json{{"typeId", 4}},
                 "    建立客户和不同的报价类型后，开销售单会自动带出客户对应价格。客户补货时，系统会带出最近成交价。下单后，库存减少，改变客户应收款等。",
                 {{M(302), M(301), M(312)}, {G(40), P("view/1-3-1")}, {M(303), M(304), M(305)},
                  {G(40), P("view/3-6")}, {M(306), M(314), M(310), M(308), M(313), M(311), M(307)}}});
}
