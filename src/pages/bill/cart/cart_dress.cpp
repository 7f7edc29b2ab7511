/*
 * Edits a cart line as a grid of colours and sizes for one chosen spec. CartDress copies the
 * line's specs, colours and sizes into its own items, refreshListData fills them with quantities
 * and stock, and build makes one SizeListWidget for each colour. A stepper changes the items
 * first; updateSizeQty or updateColorQty then carries them into the line's SKUs, refreshes the
 * total and calls notify. The blocks reach their colour by its index in the editor's colorItems,
 * so that list must keep its order and length while they exist. The selected ids in the editor
 * tell which SKU is written and which colour is read again.
 */
#include "pages/bill/cart/cart_dress.h"

#include "model/bill/bill_model.h"
#include "pages/bill/cart/cart_chip.h"
#include "util/cart_theme.h"
#include "util/pub_function.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/number_editor.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/layout/wrap_layout.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace cart_dress {
namespace {

constexpr int kSizeRow = 50;
// Height of a folded size box, equal to the list's margins of 5 above and 5 below.
constexpr int kClosed = 10;

// "+" before values of 0 and above.
QString signedQty(double v) { return (v >= 0 ? QStringLiteral("+") : QString()) + roundToQty(v); }

// Types on which a size taking more than its stock has the stock text coloured; other types leave
// it plain.
bool stockOut(int typeId) { return typeId == 4 || typeId == 2 || typeId == 9 || typeId == 7; }

} // namespace
} // namespace cart_dress

using namespace cart_dress;

// ---- CartDress

CartDress::CartDress(CartGoods *goods, QWidget *parent) : QWidget(parent), goods_(goods) {
    setObjectName(QStringLiteral("CartDress"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(10, 10, 10, 0);
    initData();
    refresh();
}

// Meant to run once, as it appends: a second call would double the specs and colours. Quantities
// stay at 0 until refreshListData.
void CartDress::initData() {
    CartGoods &g = *goods_;
    for (const auto &s : g.specList)
        specItems.append({*s.id, s.name, 0});
    selectSpec = 0;
    g.itemType = GoodsItemType::COLOR;
    // Four sizes give 4 * 50 + 10 = 210, the rows plus the list's margins.
    sizeListHeight = g.sizeList.size() * kSizeRow + 10;
    for (const auto &c : g.colorList) {
        VColorItem item{.id = *c.id, .name = c.name};
        for (const auto &s : g.sizeList)
            item.sizeItems.append({.id = *s.id, .name = s.name});
        colorItems.append(item);
    }
}

// Adds up all colours and sizes of a spec, counting only SKUs in the line's present cartState. The
// result is the number on the spec's chip.
double CartDress::getHListQty(int specId) const {
    double sum = 0;
    for (const auto &sku : goods_->skuList)
        if (sku->ids[SkuKey::spec] == specId && sku->cartState == goods_->cartState)
            sum += sku->qty();
    return sum;
}

// Reads one colour again from the line: stock and quantity for each size, then the sums for the
// colour. The selected spec must be set before the call. A colour without sizes is left alone.
void CartDress::refreshSizeList(VColorItem &colour) {
    const CartGoods &g = *goods_;
    const int spec = selectIds[SkuKey::spec];
    if (colour.sizeItems.isEmpty())
        return;
    colour.qty = 0;
    colour.stockQty = 0;
    for (GoodsSizeItem &size : colour.sizeItems) {
        // Reset before the search, so a size with no stock entry shows 0 and not the stock of the
        // spec seen before.
        size.stockQty = 0;
        for (const auto &entry : g.stockList)
            if (entry.specId.value_or(0) == spec && entry.colorId.value_or(0) == colour.id &&
                entry.sizeId.value_or(0) == size.id) {
                size.stockQty = entry.qty;
                break;
            }
        size.qty = 0;
        for (const auto &sku : g.skuList)
            if (sku->cartState == g.cartState && sku->ids[SkuKey::spec] == spec &&
                sku->ids[SkuKey::color] == colour.id && sku->ids[SkuKey::size] == size.id) {
                size.qty = sku->qty();
                break;
            }
        size.diffQty = size.qty - size.stockQty;
        colour.qty += size.qty;
        colour.stockQty += size.stockQty;
    }
    // A colour with nothing entered shows no difference instead of its whole stock as a loss. With
    // stocks 5 and 3 and quantities 6 and 0 it is 6 - 8 = -2.
    colour.diffQty = colour.qty != 0 ? colour.qty - colour.stockQty : 0;
    // An entered quantity opens the colour; a quantity of 0 leaves the fold as the user set it.
    if (colour.qty != 0)
        colour.expanded = true;
}

// Brings the items up to date with the line, reading no more colours than needed. The spec is
// selected first because refreshSizeList looks entries up by it.
void CartDress::refreshListData() {
    if (!goods_)
        return;
    if (selectSpec >= 0 && selectSpec < specItems.size()) {
        selectIds[SkuKey::spec] = specItems[selectSpec].id;
        selectNames[SkuKey::spec] = specItems[selectSpec].name;
    }
    // No selected colour, or a changed cartState, makes every colour stale. The loop leaves the
    // last colour selected, so a later refresh in the same state reads one colour only: the
    // selected one, which updateSizeQty and updateColorQty set to the colour they changed.
    if (selectIds[SkuKey::color] == 0 || goods_->cartState != lastCartState) {
        for (VColorItem &c : colorItems) {
            selectIds[SkuKey::color] = c.id;
            selectNames[SkuKey::color] = c.name;
            refreshSizeList(c);
        }
    } else {
        for (VColorItem &c : colorItems)
            if (c.id == selectIds[SkuKey::color])
                refreshSizeList(c);
    }
    // Runs for all specs, also the ones not shown, because each chip carries its own count.
    for (GoodsSpec &s : specItems)
        s.qty = getHListQty(s.id);
    lastCartState = goods_->cartState;
}

void CartDress::notify() {
    if (goods_)
        Q_EMIT goods_->changed();
}

void CartDress::refresh() {
    refreshListData();
    build();
}

// Replaces the whole content. The old view is dropped with a delay because the press of a chip
// inside it can be what led here, and the lists of blocks and chips are emptied as they point into
// it.
void CartDress::build() {
    CartViews::dropView(content_);
    blocks_.clear();
    chips_.clear();
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    if (!goods_)
        return;
    auto *col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    // With a single spec there is nothing to choose, so the chips are left out.
    if (specItems.size() >= 2) {
        auto *wrap = new QWidget;
        wrap->setObjectName(QStringLiteral("specChips"));
        auto *wl = new WrapLayout(15, 15, wrap);
        wl->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < specItems.size(); ++i) {
            const GoodsSpec &s = specItems[i];
            const bool selected = i == selectSpec;
            // A count of 99 is shown as it is, 100 becomes 99+ on a wider badge, and 0 gives no
            // badge.
            const bool many = s.qty > 99;
            auto *chip = new CartChip({.text = s.name,
                                       .selected = selected,
                                       .badge = s.qty == 0 ? QString() : many ? QStringLiteral("99+") : roundToQty(s.qty),
                                       .badgeColor = selected ? CartColor::specBadgeSelected() : CartColor::specBadgeOther(),
                                       .badgeFont = 10,
                                       .badgeWidth = many ? 22 : 18,
                                       .onPressed = [this, i] {
                                           // Clearing the ids sets the selected colour to 0, which
                                           // makes refreshListData read every colour for the new
                                           // spec. Without it only one colour would be read and
                                           // the others would keep the old spec's numbers.
                                           selectIds = SkuIds{{0, 0}, {1, 0}, {2, 0}};
                                           selectNames = SkuNames{{0, QString()}, {1, QString()}, {2, QString()}};
                                           selectSpec = i;
                                           refresh();
                                       }});
            chips_ << chip;
            wl->addWidget(chip);
        }
        col->addWidget(wrap);
    }
    col->addWidget(textView(QStringLiteral("  小提示：点下箭头可展开，长按全开"), {.fontSize = 10, .color = KitColor::secondaryText()}));
    for (int i = 0; i < colorItems.size(); ++i) {
        auto *block = new SizeListWidget(this, i);
        blocks_ << block;
        col->addWidget(block);
    }
    // Shown and placed now, not on a later turn: the next press finds them.
    content_->show();
    layout()->activate();
    updateGeometry();
}

// ---- SizeListWidget

SizeListWidget::SizeListWidget(CartDress *editor, int colorIndex, QWidget *parent)
    : QWidget(parent), editor_(editor), index_(colorIndex) {
    setObjectName(QStringLiteral("colorBlock"));
    CartGoods &g = *editor_->goods_;
    const VColorItem &c = colorItem();
    const int type = g.bm->typeId;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);

    arrowHolder_ = new QWidget;
    auto *al = new QHBoxLayout(arrowHolder_);
    al->setContentsMargins(0, 0, 0, 0);
    // Needs the holder's layout, so it comes after the layout is set.
    makeArrow();
    SuperRichText *text = nullptr;
    // Type 10 compares a count with the stock and shows both along with the difference; other
    // types show the stock only. A stock of 5 and a count of 8 add a gain of +3, and a quantity of
    // 0 is shown as dashes.
    if (type == 10) {
        const QColor diffColor = c.diffQty > 0 ? CartColor::gain() : CartColor::loss();
        QString s = QStringLiteral("┋") + c.name + QStringLiteral("┋\n库存：") + roundToQty(c.stockQty) +
                    QStringLiteral(" 实盘：") + (c.qty == 0 ? QStringLiteral("--") : roundToQty(c.qty));
        if (c.diffQty != 0)
            s += (c.diffQty > 0 ? QStringLiteral(" ‡盈：") : QStringLiteral(" ‡亏：")) + signedQty(c.diffQty) + QStringLiteral("‡");
        text = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 13, .fontWeight = 700, .color = ThemeColor::text()}},
                                  MarkerText{QStringLiteral("‡"), {.fontSize = 11, .fontWeight = 700, .color = diffColor}}},
                                 s, {.style = TST::caption()});
    } else {
        text = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 13, .fontWeight = 700, .color = g.textColor()}}},
                                 QStringLiteral("┋") + c.name + QStringLiteral("┋\n库存：") + roundToQty(c.stockQty),
                                 {.style = TextStyle{.fontSize = 11, .color = g.textColor()}});
    }
    text->setObjectName(QStringLiteral("colorText"));
    // Acts on all sizes of the colour at once while showing their sum: one press of plus on a
    // colour with three sizes raises the sum by 3.
    colorStepper_ = new QtyEditor({.onAdd = [this] { colorStep(1, false, {}); },
                                   .onMinus = [this] { colorStep(-1, false, {}); },
                                   .onInput = [this](const QString &t) { colorStep(0, true, t); },
                                   .value = c.qty,
                                   .iconSize = 26,
                                   .zeroText = QStringLiteral("录入"),
                                   .enableMinus = true});
    colorStepper_->setObjectName(QStringLiteral("colorStepper"));
    col->addWidget(CartViews::shareRow({{arrowHolder_, 2}, {text, 7}, {colorStepper_, 7}}));

    auto *list = new QWidget;
    list_ = list;
    auto *ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 5, 0, 5);
    ll->setSpacing(0);
    for (int i = 0; i < c.sizeItems.size(); ++i) {
        const GoodsSizeItem &s = c.sizeItems[i];
        auto *nameCol = new QWidget;
        auto *nl = new QVBoxLayout(nameCol);
        nl->setContentsMargins(0, 0, 0, 0);
        nl->setSpacing(0);
        nl->addWidget(textView(s.name, {.fontSize = 14.2, .fontWeight = 700, .color = g.textColor()}));
        const bool over = stockOut(type) && s.qty > s.stockQty;
        auto *stock = textView(QStringLiteral("库存：") + roundToQty(s.stockQty),
                               {.fontSize = 11, .color = over ? CartColor::overStock() : KitColor::secondaryText()});
        stock->setObjectName(QStringLiteral("sizeStock"));
        nl->addWidget(stock);
        QString diff;
        if (type == 10 && s.diffQty != 0)
            diff = (s.diffQty > 0 ? QStringLiteral("盈：") : QStringLiteral("亏：")) + signedQty(s.diffQty);
        // Added even when its text is empty, so that the steppers line up in every row.
        auto *diffText = textView(diff, {.fontSize = 11, .color = s.diffQty >= 0 ? CartColor::gain() : CartColor::loss()});
        diffText->setObjectName(QStringLiteral("sizeDiff"));
        auto *step = new QtyEditor({.onAdd =
                                        [this, i] {
                                            // The item is changed first, because updateSizeQty
                                            // reads the new quantity from it.
                                            colorItem().sizeItems[i].qty += 1;
                                            updateSizeQty(i);
                                        },
                                    .onMinus =
                                        [this, i] {
                                            GoodsSizeItem &size = colorItem().sizeItems[i];
                                            // At 0 the quantity stays, but the update still runs;
                                            // on type 10 that records a count of 0 for the size.
                                            if (size.qty > 0)
                                                size.qty -= 1;
                                            updateSizeQty(i);
                                        },
                                    .onInput =
                                        [this, i](const QString &t) {
                                            colorItem().sizeItems[i].qty = strToDouble(t);
                                            updateSizeQty(i);
                                        },
                                    .value = s.qty,
                                    .iconSize = 26,
                                    .showZero = type == 10,
                                    .zeroText = QStringLiteral("输入"),
                                    .enableMinus = type == 4});
        step->setObjectName(QStringLiteral("sizeStepper"));
        sizeSteppers_ << step;
        auto *row = CartViews::shareRow({{nameCol, 4}, {diffText, 5}, {step, 7}});
        row->setObjectName(QStringLiteral("sizeRow"));
        row->setFixedHeight(kSizeRow);
        ll->addWidget(row);
    }
    box_ = new DecoratedBox(list, {.decoration = {.color = ThemeColor::canvas(), .radius = Radii::all(5)}, .clip = true});
    box_->setObjectName(QStringLiteral("sizeBox"));
    // The box alone sets the visible height and clips the list; a folded list is hidden as well.
    box_->setFixedHeight(c.expanded ? openHeight() : kClosed);
    list->setVisible(c.expanded);
    col->addWidget(box_);
}

// Looked up by index on each call, so it gives the item as the editor holds it now.
VColorItem &SizeListWidget::colorItem() const { return editor_->colorItems[index_]; }

int SizeListWidget::openHeight() const { return int(editor_->sizeListHeight); }

// Folds or unfolds this colour with a slide of 300 ms. The state is kept in the editor's item, so
// it outlives this block when the editor is built again.
void SizeListWidget::toggle() {
    VColorItem &c = colorItem();
    c.expanded = !c.expanded;
    makeArrow();
    if (!anim_) {
        anim_ = new QVariantAnimation(this);
        anim_->setDuration(300);
        // Both handlers are connected once, when the animation is first made, and read the state
        // at the time they run.
        connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { box_->setFixedHeight(v.toInt()); });
        connect(anim_, &QVariantAnimation::finished, this, [this] {
            list_->setVisible(colorItem().expanded);
        });
    }
    anim_->stop();
    // Starting from the present height lets a press during a slide turn it round without a jump.
    anim_->setStartValue(box_->height());
    anim_->setEndValue(c.expanded ? openHeight() : kClosed);
    // Shown for both directions, so a closing list stays visible while it slides; the finished
    // handler hides it afterwards.
    list_->setVisible(true);
    anim_->start();
}

// Puts in a new arrow that matches the fold state. It is called from the old arrow's own press,
// which dropView allows for by deleting later.
void SizeListWidget::makeArrow() {
    CartViews::dropView(arrow_);
    const CartGoods &g = *editor_->goods_;
    arrow_ = new ExIconButton({.icon = colorItem().expanded ? 59265 : 59266, .text = nullptr,
                               .onPressed = [this] { toggle(); }, .onLongPress = [this] { openAll(); },
                               .iconSize = 24, .color = g.stateColor()});
    arrow_->setObjectName(QStringLiteral("colorArrow"));
    arrowHolder_->layout()->addWidget(arrow_);
}

// Sets all colours to the opposite of this one's state: a long press on a folded colour opens them
// all. Only the flags change here; a block takes its height from them when it is built.
void SizeListWidget::openAll() {
    const bool open = !colorItem().expanded;
    for (VColorItem &c : editor_->colorItems)
        c.expanded = open;
    editor_->notify();
}

// Changes each size of the colour, then hands over to updateColorQty. Typed text replaces every
// size, so 3 typed on a colour with four sizes gives 12 in all, and empty text sets them to 0. A
// step is added to each size instead.
void SizeListWidget::colorStep(double step, bool typed, const QString &text) {
    VColorItem &c = colorItem();
    for (GoodsSizeItem &s : c.sizeItems) {
        if (typed)
            s.qty = text.isEmpty() ? 0 : strToDouble(text);
        else if (step > 0)
            s.qty += step;
        else if (s.qty > 0)
            s.qty += step;
        s.diffQty = s.qty - s.stockQty;
    }
    updateColorQty();
}

// Carries one size into the line. The spec is already in the selected ids from refreshListData;
// colour and size are added here, and together they name the SKU.
void SizeListWidget::updateSizeQty(int sizeIndex) {
    CartDress *editor = editor_;
    QPointer<CartGoods> g = editor->goods_;
    VColorItem &c = colorItem();
    GoodsSizeItem &size = c.sizeItems[sizeIndex];
    editor->selectIds[SkuKey::color] = c.id;
    editor->selectNames[SkuKey::color] = c.name;
    editor->selectIds[SkuKey::size] = size.id;
    editor->selectNames[SkuKey::size] = size.name;
    // On type 10 a count of 0 is a result in itself and keeps its SKU; on other types a quantity
    // of 0 removes it.
    if (size.qty != 0 || g->bm->typeId == 10) {
        GoodsSku *sku = g->findAddSku(editor->selectIds, editor->selectNames);
        sku->setQty(size.qty);
        // Read after setQty, so that it belongs to the new quantity.
        size.diffQty = sku->diffQty;
    } else {
        g->deleteSkuMap(editor->selectIds);
    }
    // Added up afresh from the items, which needs no access to the line.
    c.qty = 0;
    for (const GoodsSizeItem &s : c.sizeItems)
        c.qty += s.qty;
    // Reads as null if the calls above led to the line being deleted.
    if (!g)
        return;
    g->refreshTotal();
    // Comes last, since a listener may refresh the editor and so drop this block.
    editor->notify();
}

// Carries all sizes of the colour into the line and rebuilds the colour's sums on the way.
// Quantities 2, 0 and 1 end as two SKUs and a sum of 3. Listeners are told once at the end, not
// for each size.
void SizeListWidget::updateColorQty() {
    CartDress *editor = editor_;
    QPointer<CartGoods> g = editor->goods_;
    VColorItem &c = colorItem();
    editor->selectIds[SkuKey::color] = c.id;
    editor->selectNames[SkuKey::color] = c.name;
    c.qty = 0;
    c.diffQty = 0;
    for (GoodsSizeItem &s : c.sizeItems) {
        // Tested on each turn, as the line is changed by the turn before.
        if (!g)
            return;
        editor->selectIds[SkuKey::size] = s.id;
        editor->selectNames[SkuKey::size] = s.name;
        // A size at 0 or below loses its SKU and adds nothing to the sums.
        if (s.qty <= 0) {
            g->deleteSkuMap(editor->selectIds);
            continue;
        }
        // An SKU already on the line is used again; a new one is added only when none has these
        // ids.
        GoodsSku *sku = g->findSku(editor->selectIds);
        if (!sku)
            sku = g->addSku(editor->selectIds, editor->selectNames);
        sku->setQty(s.qty);
        c.qty += s.qty;
        c.diffQty += sku->diffQty;
    }
    if (!g)
        return;
    g->refreshTotal();
    editor->notify();
}
