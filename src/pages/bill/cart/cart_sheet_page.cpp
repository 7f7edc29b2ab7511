/*
 * Edits one goods line in place: the controls write straight to the CartGoods, and the sheet is
 * then redrawn from it. The head is built once, while rebuild() remakes the kinds, the remark and
 * the bottom bar after a change and keeps the editor as long as its kind stays the same. Screens
 * outside the sheet are reached by name through the route table. The discount and remark prompts
 * are coroutines that outlive the press that started them, so they hold guarded pointers and test
 * them after the wait. Pointers to rebuilt widgets hold only until the next rebuild.
 */
#include "pages/bill/cart/cart_sheet_page.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "pages/bill/cart/cart_batch_in.h"
#include "pages/bill/cart/cart_chip.h"
#include "pages/bill/cart/cart_batch_out.h"
#include "pages/bill/cart/cart_dress.h"
#include "pages/bill/cart/cart_normal.h"
#include "util/cart_theme.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/measure.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace cart_sheet {
namespace {

// Head and bar have fixed heights, so heightForWidth can add these constants without asking the
// widgets.
constexpr int kHead = 85;
constexpr int kPhotoOut = 15; // the photo stands this far over the card's top edge
constexpr int kBar = 60;

// Opens a screen of the phone route table with its arguments.
void openNamed(const QString &name, const nlohmann::ordered_json &arguments) {
    // Table keys carry a leading slash and callers leave it out: "PriceTrackPage" is looked up as
    // "/PriceTrackPage". An unknown name opens nothing and reports nothing.
    const auto it = Routes::routesList.constFind(QLatin1Char('/') + name);
    if (it == Routes::routesList.constEnd())
        return;
    QWidget *screen = (*it)(RouteArgs(arguments));
    if (!screen)
        return;
    // The result is not awaited, so the press handler returns at once and does not wait on the
    // opened screen.
    auto opening = Routes::inst().to(screen);
    Q_UNUSED(opening);
}

// A bottom-bar cell: a value over its caption.
QWidget *barCell(SuperRichText *value, QWidget *caption) {
    // The equal stretches above and below keep the pair centred vertically, whatever height the
    // bar gives the cell.
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addStretch(1);
    l->addWidget(value, 0, Qt::AlignHCenter);
    l->addWidget(caption, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return w;
}

} // namespace
} // namespace cart_sheet

using namespace cart_sheet;

// The order of the tests decides. Colours and sizes win over the batch flags, so a line with both
// gets the dress editor when the trade and bill type allow it. Without batch or expiry state the
// editor is the normal one on the remaining lines. Only then does the type choose a side: type 4
// with batchState set gives batchOut, and a type not named here falls through to batchIn.
CartSheetPage::EditorKind CartSheetPage::editorKindFor(const CartGoods &g, int typeId) {
    if (Firm::data.tradeId.isSet() && *Firm::data.tradeId == 1 && BillGroup::goods.contains(typeId) && g.colorCount > 0 &&
        g.sizeCount > 0)
        return EditorKind::dress;
    if (!g.batchState && !g.expState)
        return EditorKind::normal;
    if (typeId == 10)
        return EditorKind::batchIn;
    if (typeId == 11 || typeId == 4 || typeId == 2 || typeId == 9 || typeId == 7)
        return EditorKind::batchOut;
    return EditorKind::batchIn;
}

// The sheet keeps only a guarded pointer to the line and does not own it. The coroutine resumes
// when showBottomWidget's task finishes, so awaiting open() means waiting for the sheet.
QCoro::Task<> CartSheetPage::open(CartGoods &goods) {
    auto *page = new CartSheetPage(&goods);
    auto showing = showBottomWidget(page);
    co_await showing;
}

// Replaces whatever hook was set before. The lambda captures nothing, so it can stay installed for
// the life of the program.
void CartSheetPage::install() { CartGoods::showCartSheet = [](CartGoods &g) { return open(g); }; }

// The line must not be null, as it is used at once. Its state is reset before the changed signal
// is connected, so a notification raised by the reset cannot reach a page whose widgets do not
// exist yet.
CartSheetPage::CartSheetPage(CartGoods *goods, QWidget *parent) : QWidget(parent), goods_(goods) {
    setObjectName(QStringLiteral("CartSheetPage"));
    // It always opens on the sold kind.
    goods->setCartState(0);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    head_ = buildHead();
    col->addWidget(head_);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("sheetArea"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column follows the viewport's width, so content is laid out to fit and only the height
    // scrolls.
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    area_ = new QWidget;
    area_->setAutoFillBackground(false);
    auto *al = new QVBoxLayout(area_);
    al->setContentsMargins(0, 0, 0, 10);
    al->setSpacing(0);
    scroll_->setWidget(area_);
    // QScrollArea::setWidget turns the background fill back on, so it has to be switched off again
    // after that call.
    area_->setAutoFillBackground(false);
    col->addWidget(scroll_, 1);
    bar_ = new QWidget;
    bar_->setObjectName(QStringLiteral("sheetBar"));
    bar_->setFixedHeight(kBar);
    col->addWidget(bar_);
    buildBar();
    rebuild();
    // The page is the connection's context object, so Qt drops the connection when the sheet is
    // destroyed.
    connect(goods, &CartGoods::changed, this, [this] { rebuild(); });
}

// Only the scrolled column depends on the width. If it asks for 300 px, the sheet wants 85 + 15 +
// 300 + 60 = 460.
int CartSheetPage::heightForWidth(int w) const {
    const QLayout *l = area_->layout();
    const int area = l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
    return kHead + kPhotoOut + area + kBar;
}

// The height is worked out for the present width; 390 stands in only while the width is zero.
QSize CartSheetPage::sizeHint() const {
    const int w = width() > 0 ? width() : 390;
    return QSize(w, heightForWidth(w));
}

// With the line gone nothing is masked, but the builders that ask have returned or run with a live
// line by then.
bool CartSheetPage::masked() const { return goods_ && goods_->pricesHidden(); }

// Called only from the constructor. Name, stock and shelf life are therefore those of the moment
// the sheet opened, and a new field that must follow the line belongs in buildArea() or
// buildBar().
QWidget *CartSheetPage::buildHead() {
    CartGoods &g = *goods_;
    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("sheetHead"));
    head->setFixedHeight(kHead + kPhotoOut);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(10, 5, 10, 0);
    row->setSpacing(12);
    auto *photo = new GoodsImageWidget({.url = g.photo, .size = 80, .noPreview = g.photo.isEmpty()});
    photo->setObjectName(QStringLiteral("sheetPhoto"));
    row->addWidget(photo, 0, Qt::AlignTop);
    auto *info = new QWidget;
    auto *il = new QVBoxLayout(info);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(4);
    // The code stands between two ┋ marks, the same string that is given as the marker with the
    // bold style; the name follows outside them.
    auto *title = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 13, .fontWeight = 700, .color = ThemeColor::text()}}},
                                    QStringLiteral("┋") + g.code + QStringLiteral("┋ ") + g.name,
                                    {.style = TST::body(), .maxLines = 2, .overflow = TextOverflow::ellipsis});
    title->setObjectName(QStringLiteral("sheetTitle"));
    il->addWidget(title);
    auto *stock = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 12, .fontWeight = 700, .color = ThemeColor::text()}}},
                                    g.bm->warehouse.name.value_or(QString()) + QStringLiteral("：┋") + roundToQty(g.stockQty) +
                                        QStringLiteral("┋ ") + g.unitName,
                                    {.style = TST::caption(), .softWrap = false});
    stock->setObjectName(QStringLiteral("sheetStock"));
    auto *arrow = new ExIconButton({.icon = 59148, .text = nullptr, .padding = Insets{}, .iconSize = 16,
                                    .color = KitColor::secondaryText()});
    auto *linkRow = new QWidget;
    auto *ll = new QHBoxLayout(linkRow);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    ll->addWidget(stock);
    ll->addWidget(arrow);
    // The id is copied for the handler, so a press on the link needs neither the page nor the
    // line.
    const int goodsId = g.id;
    auto *link = new TapBox(linkRow, {.onPressed = [goodsId] {
                                          openNamed(QStringLiteral("StockQueryInfoPage"), {{"goodsId", goodsId}, {"whseId", 0}});
                                      },
                                      .fill = false});
    link->setObjectName(QStringLiteral("stockLink"));
    stockLink_ = link;
    auto *stockRow = new QHBoxLayout;
    stockRow->setContentsMargins(0, 0, 0, 0);
    stockRow->addWidget(link);
    stockRow->addStretch(1);
    if (g.expState) {
        auto *exp = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 12, .fontWeight = 700, .color = ThemeColor::text()}}},
                                      QStringLiteral("保质期：┋") + QString::number(g.expDays) + QStringLiteral("┋ 天 "),
                                      {.style = TST::caption(), .textAlign = Qt::AlignRight, .softWrap = false});
        exp->setObjectName(QStringLiteral("sheetExpDays"));
        stockRow->addWidget(exp);
    }
    il->addLayout(stockRow);
    il->addStretch(1);
    row->addWidget(info, 1);
    return head;
}

// Returns the editor for the bill type and makes a new one only when the kind changes. Keeping the
// widget keeps what it holds, such as the input focus, across the notifications its own edits may
// cause. A new editor is not in a layout yet; buildArea() puts it there.
QWidget *CartSheetPage::goCartGoodsPage(int type) {
    const EditorKind kind = editorKindFor(*goods_, type);
    if (editor_ && kind == kind_) {
        // Just these two are refreshed by hand. A batch editor matches neither cast and is
        // returned as it is.
        if (auto *n = qobject_cast<CartNormal *>(editor_))
            n->refresh();
        else if (auto *d = qobject_cast<CartDress *>(editor_))
            d->refresh();
        return editor_;
    }
    // On the first build editor_ is still null, so dropView is handed a null pointer here.
    CartViews::dropView(editor_);
    kind_ = kind;
    switch (kind) {
    case EditorKind::dress: editor_ = new CartDress(goods_); break;
    case EditorKind::normal: editor_ = new CartNormal(goods_); break;
    // The batch editors redraw on the line's notifications themselves.
    case EditorKind::batchIn: editor_ = new CartBatchIn(goods_); break;
    case EditorKind::batchOut: editor_ = new CartBatchOut(goods_); break;
    }
    return editor_;
}

// Runs on each changed signal and after a new remark. The line may already be destroyed, in which
// case the sheet keeps its last look.
void CartSheetPage::rebuild() {
    if (!goods_)
        return;
    buildArea();
    buildBar();
    // Shown and placed now, not on a later turn: the next press finds them.
    area_->layout()->activate();
    bar_->layout()->activate();
    // heightForWidth depends on the column just rebuilt, so the parent has to be told that the
    // wanted height may differ.
    updateGeometry();
}

// Keeps the column in two parts: the editor at index 0, which may survive, and areaRest_ below it,
// which is replaced on each call.
void CartSheetPage::buildArea() {
    CartGoods &g = *goods_;
    const int type = g.bm->typeId;
    auto *al = static_cast<QVBoxLayout *>(area_->layout());
    QWidget *editor = goCartGoodsPage(type);
    // True only for an editor just made; a reused one still has its place, and adding it again
    // would be wrong.
    if (al->indexOf(editor) < 0)
        al->insertWidget(0, editor);
    // The kind buttons are children of areaRest_, so the list is cleared with it; otherwise
    // kindButtons() would hand out pointers to dropped widgets.
    CartViews::dropView(areaRest_);
    kindButtons_.clear();
    areaRest_ = new QWidget;
    auto *rl = new QVBoxLayout(areaRest_);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    // Bill types outside this group have no kinds to choose from and get the remark row alone.
    if (BillGroup::trade.contains(type)) {
        auto *line = new DecoratedBox(nullptr, {.decoration = {.color = g.stateColor()}});
        line->setFixedHeight(1);
        auto *divider = new QWidget;
        divider->setFixedHeight(20);
        auto *dl = new QVBoxLayout(divider);
        dl->setContentsMargins(10, 0, 10, 0);
        dl->addStretch(1);
        dl->addWidget(line);
        dl->addStretch(1);
        rl->addWidget(divider);
        auto *kinds = new QWidget;
        kinds->setObjectName(QStringLiteral("kindRow"));
        auto *kl = new QHBoxLayout(kinds);
        kl->setContentsMargins(0, 0, 0, 0);
        kl->addStretch(1);
        for (int i = 0; i < g.bm->cartStateNames.size(); ++i) {
            // cartState is an index into cartStateNames: at 1 the second name is bold in the
            // state's colour and the others look like hints.
            const bool current = i == g.cartState;
            const TextStyle style = current ? TextStyle{.fontSize = 13, .fontWeight = 700, .color = g.stateColor()} : TST::hint();
            auto *b = new ExIconButton({.text = textView(g.bm->cartStateNames[i], style),
                                        .onPressed = [this, i] {
                                            // The handler only sets the state on the line and
                                            // touches no button, as its own button goes with the
                                            // next rebuild.
                                            if (goods_)
                                                goods_->setCartState(i);
                                        },
                                        .padding = Insets{10, 5, 10, 5}});
            b->setObjectName(QStringLiteral("kind_%1").arg(i));
            kindButtons_ << b;
            kl->addWidget(b);
        }
        kl->addStretch(1);
        rl->addWidget(kinds);
    }
    auto *remarkTitle = textView(QStringLiteral("备注"), TST::bodyBold());
    remarkTitle->setFixedWidth(70);
    // An empty remark shows the prompt in hint style. The prompt is display only and never reaches
    // the line's comment.
    auto *remarkValue = new SuperRichText({}, g.comment.isEmpty() ? QStringLiteral("请输入") : g.comment,
                                          {.style = g.comment.isEmpty() ? TST::hint() : TST::body(), .textAlign = Qt::AlignRight});
    remarkValue->setObjectName(QStringLiteral("remarkValue"));
    auto *remarkRow = new QWidget;
    auto *rrl = new QHBoxLayout(remarkRow);
    rrl->setContentsMargins(0, 0, 0, 0);
    rrl->addWidget(remarkTitle);
    rrl->addWidget(remarkValue, 1);
    // The task is dropped on purpose: askRemark() goes on by itself once the dialog answers.
    auto *remark = new TapBox(remarkRow, {.onPressed = [this] { (void)askRemark(); }, .padding = Insets{10, 12, 10, 12}, .radius = Radii{}});
    remark->setObjectName(QStringLiteral("remarkRow"));
    remark_ = remark;
    rl->addWidget(remark);
    al->addWidget(areaRest_);
    // Qt shows a widget added to a visible parent's layout only on a later event loop turn; the
    // explicit call makes it visible now.
    areaRest_->show();
    editor->show();
}

void CartSheetPage::buildBar() {
    if (!goods_)
        return;
    CartGoods &g = *goods_;
    const int type = g.bm->typeId;
    // A widget can carry only one layout, so the old one goes before the new FlexLayout is set.
    // Deleting a layout leaves its widgets alive, hence the loop that drops them.
    delete bar_->layout();
    // Direct children are enough, since the texts inside go with their cells. The search returns
    // its own list, so dropping widgets does not disturb the loop.
    for (QWidget *w : bar_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        CartViews::dropView(w);
    auto *l = new FlexLayout(FlexAxis::row, bar_);
    l->setContentsMargins(0, 0, 0, 0);
    const TextStyle caption = TST::note();

    qty_ = new SuperRichText({}, roundToQty(g.qty), {.style = TST::normalPrimaryBold(), .maxLines = 1, .softWrap = false});
    qty_->setObjectName(QStringLiteral("barQty"));
    QWidget *qtyCell = barCell(qty_, textView(QStringLiteral("数量"), caption));

    price_ = new SuperRichText({}, masked() ? QStringLiteral("***") : g.price(), {.style = TST::bodyBold(), .maxLines = 1, .softWrap = false});
    price_->setObjectName(QStringLiteral("barPrice"));
    // Without a partner id there is no price history to open, so the cell gets neither the arrow
    // nor the tap.
    const bool partner = g.bm->tp.id.has_value();
    auto *priceCaption = new QWidget;
    auto *pcl = new QHBoxLayout(priceCaption);
    pcl->setContentsMargins(0, 0, 0, 0);
    pcl->setSpacing(0);
    pcl->addWidget(textView(QStringLiteral("  单价"), caption));
    if (partner)
        pcl->addWidget(new ExIconButton({.icon = 59148, .text = nullptr, .padding = Insets{}, .iconSize = 12,
                                         .color = KitColor::secondaryText()}));
    QWidget *priceInner = barCell(price_, priceCaption);
    QWidget *priceCell = priceInner;
    if (partner)
        priceCell = new TapBox(priceInner, {.onPressed = [this] { openPriceTrack(); }, .radius = Radii{}});
    // Named after the choice above, so the same name finds the cell whether or not it is wrapped
    // in a TapBox.
    priceCell->setObjectName(QStringLiteral("barPriceCell"));
    priceCell_ = priceCell;

    discount_ = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::smallPrimaryBold()}}, discountText(),
                                  {.style = TST::bodyBold(), .maxLines = 1, .softWrap = false});
    discount_->setObjectName(QStringLiteral("barDiscount"));
    auto *discountCell = new TapBox(barCell(discount_, textView(QStringLiteral("折扣"), caption)),
                                    {.onPressed = [this] { (void)askDiscount(); }, .radius = Radii{}});
    discountCell->setObjectName(QStringLiteral("barDiscountCell"));
    discountCell_ = discountCell;

    amount_ = new SuperRichText({}, masked() ? QStringLiteral("***") : roundToTotal(g.cartTotal),
                                {.style = TST::bodyBold(), .maxLines = 1, .softWrap = false});
    amount_->setObjectName(QStringLiteral("barAmount"));
    QWidget *amountCell = barCell(amount_, textView(QStringLiteral("金额"), caption));

    // The tick only closes the sheet. Kind, discount and remark were written to the line when they
    // were chosen, so there is nothing to store here.
    tick_ = new ExIconButton({.icon = 58906, .text = nullptr, .onPressed = [this] { ModalRoute::closeOwn(this); },
                              .iconSize = 24, .color = RGB::primary});
    tick_->setObjectName(QStringLiteral("sheetTick"));
    // The Ignored policy takes the texts' own widths out of the sum, so a long amount cannot push
    // its neighbours. The weights add up to 12, a quarter each for price and amount.
    for (auto [w, flex] : QList<QPair<QWidget *, int>>{{qtyCell, 2}, {priceCell, 3}, {discountCell, 2}, {amountCell, 3}, {tick_, 2}}) {
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->addWidget(w, flex);
    }
    Q_UNUSED(type);
}

// These read back the shown text, so a masked line yields "***" and not the figure.
QString CartSheetPage::qtyText() const { return qty_ ? qty_->text() : QString(); }
QString CartSheetPage::priceText() const { return price_ ? price_->text() : QString(); }
QString CartSheetPage::amountText() const { return amount_ ? amount_->text() : QString(); }

// Turns the stored factor into tenths: 0.888 with two places reads 8.88, and 0.8 reads 8. A factor
// of exactly 1, or a line that is gone, reads as no discount.
QString CartSheetPage::discountText() const {
    if (!goods_ || goods_->discount == 1)
        return QStringLiteral("无");
    const int places = Firm::config ? int(*Firm::config->decimalPrice) : 2;
    // Tenths with the price's places, no end zeros kept: 0.85 reads "8.5".
    return QStringLiteral("┋") + QString::number(roundTo(goods_->discount * 10, places), 'g', 15) + QStringLiteral("┋");
}

// The dialog may outlast both the sheet and the line, so each is held by a guarded pointer and
// tested after the wait.
QCoro::Task<> CartSheetPage::askDiscount() {
    QPointer<CartSheetPage> self(this);
    QPointer<CartGoods> g = goods_;
    const int type = g->bm->typeId;
    // These bill types take no discount here, and the press does nothing, without a message.
    if (type == 8 || type == 9 || type == 10)
        co_return;
    // A permission that is not set counts as refused. Only type 4 is asked for it.
    if (type == 4 && !(Firm::data.modifySalePrice.isSet() && *Firm::data.modifySalePrice)) {
        Toast::show(QStringLiteral("你没有权限修改单价折扣！"));
        co_return;
    }
    auto *title = textView(QStringLiteral("输入统一折扣率"), TST::content());
    InputDialogArgs args{.decimalPlaces = Firm::config ? std::optional<int>(*Firm::config->decimalDiscount) : std::nullopt,
                         .keyboardType = KeyboardType::decimal,
                         .subTitle = textView(QStringLiteral("例：输入8代表8折, 输入空代表不打折"), TST::caption())};
    auto asking = showInputDialog(title, std::move(args));
    const std::optional<QString> text = co_await asking;
    // No text means no change. An empty text is an answer of its own and goes on to
    // setGoodsDiscount, as the prompt gives it the meaning of no discount.
    if (!self || !g || !text)
        co_return;
    g->setGoodsDiscount(*text);
    // The total is brought up to date before the signal goes out, because listeners, rebuild()
    // among them, read cartTotal while handling it.
    g->refreshTotal();
    Q_EMIT g->changed();
}

QCoro::Task<> CartSheetPage::askRemark() {
    QPointer<CartSheetPage> self(this);
    QPointer<CartGoods> g = goods_;
    auto *title = textView(QStringLiteral("输入单品备注"), TST::content());
    InputDialogArgs args{.iniValue = g->comment, .maxLength = 50};
    auto asking = showInputDialog(title, std::move(args));
    const std::optional<QString> text = co_await asking;
    if (!self || !g || !text)
        co_return;
    // No signal is sent for a remark, so the sheet has to redraw itself to show it.
    g->comment = *text;
    rebuild();
}

// Tests the partner again at the press, since the cell was built earlier and the id is
// dereferenced below.
void CartSheetPage::openPriceTrack() {
    if (!goods_ || !goods_->bm->tp.id)
        return;
    openNamed(QStringLiteral("PriceTrackPage"), {{"goodsId", goods_->id}, {"tpId", *goods_->bm->tp.id}});
}
