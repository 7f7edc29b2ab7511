/*
 * Lets the user edit one cart line variant by variant, either as a list of sizes, of colours or of
 * specs. The constructor picks the row dimension once, and refresh() then reads quantities, prices
 * and stock from the CartGoods into vList and hList before build() makes new widgets from them.
 * Input goes the other way: a stepper calls typed() or stepped(), which change the SKU and its row
 * together, recompute the line total and emit the line's changed signal. All of these share
 * selectIds, the key of the SKU in hand, so a row has to be selected before its SKU is looked up.
 * The price and serial number dialogs are coroutines that check after each wait that the widget
 * and the line still exist.
 */
#include "pages/bill/cart/cart_normal.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_model.h"
#include "model/stock_model.h"
#include "pages/bill/cart/cart_chip.h"
#include "pages/bill/cart/cart_sn_input_page.h"
#include "util/cart_theme.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/editor/number_editor.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/layout/wrap_layout.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QVBoxLayout>
#include <memory>

namespace cart_normal {
namespace {

int keyOf(GoodsItemType t) {
    switch (t) {
    case GoodsItemType::SIZE: return SkuKey::size;
    case GoodsItemType::COLOR: return SkuKey::color;
    default: return SkuKey::spec;
    }
}

// Unit prices shown as plain text go through this one rounding, the same one askPrice() uses to
// prefill its dialog.
QString priceText(double price) { return roundToPrice(price); }

} // namespace
} // namespace cart_normal

using namespace cart_normal;

// The line must not be null here, because initList() dereferences it without a check. initList()
// has to run before refresh(), which only updates rows and chips that already exist.
CartNormal::CartNormal(CartGoods *goods, QWidget *parent) : QWidget(parent), goods_(goods) {
    setObjectName(QStringLiteral("CartNormal"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(10, 10, 10, 0);
    initList();
    refresh();
}

// On this bill type a quantity of zero is a result worth keeping, so the edit methods leave a SKU
// at zero instead of deleting it. Once the line is gone the answer is false.
bool CartNormal::isCheck() const { return goods_ && goods_->bm->typeId == 10; }

bool CartNormal::masked() const { return goods_ && goods_->pricesHidden(); }

int CartNormal::rowKey() const { return keyOf(itemType); }

// Chooses which dimension becomes the rows and which become chips, and preselects the first entry
// of each chip group so that selectIds names a full SKU as soon as a row is added. A dimension
// that is not in use keeps id 0 from the header's defaults.
void CartNormal::initList() {
    CartGoods &g = *goods_;
    vList.clear();
    hList.clear();
    const auto firstSpec = [&] {
        if (!g.specList.isEmpty()) {
            selectIds[SkuKey::spec] = *g.specList.first().id;
            selectNames[SkuKey::spec] = g.specList.first().name;
        }
    };
    // The counters start at 0 and are filled by refreshVList(). The first colour is selected at
    // once, because rows are looked up under the selected colour and need one from the start.
    const auto colourChips = [&] {
        QList<HSelectItem> chips;
        for (const auto &c : g.colorList)
            chips.append({*c.id, c.name, 0});
        if (!g.colorList.isEmpty()) {
            selectIds[SkuKey::color] = *g.colorList.first().id;
            selectNames[SkuKey::color] = g.colorList.first().name;
        }
        hList.append({SkuKey::color, chips});
    };
    // With unitType 0, sizes take the rows before colours do: sizes S and M with colours red and
    // blue give two rows, S and M, under two colour chips. With colours alone, the colours are the
    // rows and there are no chips. In both cases the spec stays fixed on the first one.
    if (g.unitType == 0 && (g.sizeCount != 0 || g.colorCount != 0)) {
        firstSpec();
        if (g.sizeCount > 0) {
            itemType = GoodsItemType::SIZE;
            for (const auto &s : g.sizeList)
                vList.append({.id = *s.id, .name = s.name});
            if (g.colorCount > 0 && !g.colorList.isEmpty())
                colourChips();
        } else {
            itemType = GoodsItemType::COLOR;
            for (const auto &c : g.colorList)
                vList.append({.id = *c.id, .name = c.name});
        }
    } else {
        // Here each spec is a row with its own unit rate, 1 if it has none, and colours and sizes
        // can both be chip groups. The colour group is added first, which sets the order on
        // screen.
        itemType = GoodsItemType::SPEC;
        for (const auto &s : g.specList)
            vList.append({.id = *s.id, .name = s.name, .unitRate = s.unitRate.value_or(1)});
        if (g.colorCount > 0 && !g.colorList.isEmpty())
            colourChips();
        if (g.sizeCount > 0 && !g.sizeList.isEmpty()) {
            QList<HSelectItem> chips;
            for (const auto &s : g.sizeList)
                chips.append({*s.id, s.name, 0});
            selectIds[SkuKey::size] = *g.sizeList.first().id;
            selectNames[SkuKey::size] = g.sizeList.first().name;
            hList.append({SkuKey::size, chips});
        }
    }
    // The line keeps a copy of the chosen dimension, so it has to be set after the branches above
    // have decided.
    g.itemType = itemType;
}

// Overwrites only the row dimension's entry in selectIds and selectNames. That dimension is never
// a chip group as well, so looping over the rows leaves the user's chip choices alone. After a
// loop the last row stays selected, which is why each edit selects its own row again.
void CartNormal::selectRow(int row) {
    selectIds[rowKey()] = vList[row].id;
    selectNames[rowKey()] = vList[row].name;
}

void CartNormal::refreshVList() {
    if (!goods_)
        return;
    CartGoods &g = *goods_;
    for (int i = 0; i < vList.size(); ++i) {
        selectRow(i);
        VSelectItem &row = vList[i];
        // A row with a SKU shows that SKU's own price, which may have been edited. A row without
        // one shows the price of the selected spec, and updateItemQty() later hands that price to
        // the new SKU.
        if (GoodsSku *sku = g.findSku(selectIds)) {
            row.qty = sku->qty();
            row.diffQty = sku->diffQty;
            row.snList = sku->snList;
            row.price = sku->cartPrice();
            row.hasSku = true;
        } else {
            row.qty = 0;
            row.diffQty = 0;
            row.snList.clear();
            row.price = g.getSpecPrice(selectIds[SkuKey::spec]);
            row.hasSku = false;
        }
        // Stock is divided by the row's unit rate to express it in that unit: a stock of 25 at
        // rate 10 becomes 2.5. A rate of 0 counts as 1 to avoid a division by zero.
        const double rate = row.unitRate == 0 ? 1 : row.unitRate;
        row.stockQty = g.getGoodsSkuStock(selectIds) / rate;
    }
    for (auto &[key, chips] : hList) {
        for (HSelectItem &chip : chips) {
            // A colour chip counts its colour over all sizes, while a size chip counts only within
            // the selected colour. With red S 2, red M 3 and blue S 4, the red chip shows 5, and
            // with red selected the S chip shows 2.
            SkuIds filter{{SkuKey::color, key == SkuKey::color ? chip.id : selectIds[SkuKey::color]}};
            if (key == SkuKey::size)
                filter.insert(SkuKey::size, chip.id);
            chip.qty = getHListQty(filter);
        }
    }
}

// Only the dimensions present in the filter are compared, so quantities of different specs are
// added together. SKUs whose cartState differs from the line's current one are left out.
double CartNormal::getHListQty(const SkuIds &filter) const {
    double sum = 0;
    for (const auto &sku : goods_->skuList) {
        if (sku->cartState != goods_->cartState)
            continue;
        if (filter.contains(SkuKey::size) && sku->ids[SkuKey::size] != filter[SkuKey::size])
            continue;
        if (filter.contains(SkuKey::color) && sku->ids[SkuKey::color] != filter[SkuKey::color])
            continue;
        sum += sku->qty();
    }
    return sum;
}

void CartNormal::notify() {
    if (goods_)
        Q_EMIT goods_->changed();
}

// ---- Quantities

void CartNormal::updateItemQty(double qty, int row) {
    QPointer<CartGoods> g = goods_;
    selectRow(row);
    // This must be asked before findAddSku(), since afterwards the SKU exists in either case and a
    // new one could not be told from an old one.
    const bool known = g->findSku(selectIds) != nullptr;
    GoodsSku *sku = g->findAddSku(selectIds, selectNames);
    sku->setQty(qty);
    // A SKU keeps its own price; a new one takes the price its row shows.
    if (!known && g->cartState == 0)
        sku->setCartPrice(vList[row].price);
    // The row copies the SKU's values back before the possible delete below, and the SKU pointer
    // is not used after that. The serial numbers go the other way, from row to SKU, so
    // enterSerials() has to store them in the row first.
    VSelectItem &r = vList[row];
    sku->snList = r.snList;
    r.qty = sku->qty();
    r.diffQty = sku->diffQty;
    r.hasSku = true;
    // A zero quantity removes the SKU from the line, except on a typeId 10 bill, where the zero
    // stays as an entry and hasSku remains true.
    if (qty == 0 && !isCheck()) {
        g->deleteSkuMap(selectIds);
        r.hasSku = false;
    }
}

// Works like updateItemQty() but starts from the SKU's present quantity, not the row's, and leaves
// the serial numbers alone. Stepping a quantity of 1 by -1 gives 0 and so deletes the SKU, unless
// the bill has typeId 10.
void CartNormal::addItemQty(double step, int row) {
    QPointer<CartGoods> g = goods_;
    selectRow(row);
    const bool known = g->findSku(selectIds) != nullptr;
    GoodsSku *sku = g->findAddSku(selectIds, selectNames);
    sku->setQty(sku->qty() + step);
    if (!known && g->cartState == 0)
        sku->setCartPrice(vList[row].price);
    VSelectItem &r = vList[row];
    r.qty = sku->qty();
    r.diffQty = sku->diffQty;
    r.hasSku = true;
    if (r.qty == 0 && !isCheck()) {
        g->deleteSkuMap(selectIds);
        r.hasSku = false;
    }
}

// Deletes on every bill type, typeId 10 included, which is how an emptied field there takes back a
// count. The delete goes by ids alone, so the selected names are not updated.
void CartNormal::delItemQty(int row) {
    selectIds[rowKey()] = vList[row].id;
    vList[row].qty = 0;
    vList[row].hasSku = false;
    goods_->deleteSkuMap(selectIds);
}

void CartNormal::updateMultiItemQty(double qty) {
    for (int i = 0; i < vList.size() && goods_; ++i)
        updateItemQty(qty, i);
}

// Steps each row by itself and skips those that would fall below zero, unless the bill has typeId
// 4. With a step of -1, rows of 3, 0 and 1 become 2, 0 and 0, and on typeId 4 the middle one
// becomes -1.
void CartNormal::addMultiItemQty(double step) {
    const bool sale = goods_->bm->typeId == 4;
    for (int i = 0; i < vList.size() && goods_; ++i) {
        if (vList[i].qty + step < 0 && !sale)
            continue;
        addItemQty(step, i);
    }
}

void CartNormal::delMultiItemQty() {
    for (int i = 0; i < vList.size() && goods_; ++i)
        delItemQty(i);
}

void CartNormal::typed(const QString &text, int row) {
    const double value = strToDouble(text);
    // On a typeId 10 bill only an empty field clears the row, so a typed 0 is stored as a
    // quantity. On other bills an empty field and a 0 both delete the SKU.
    const bool clear = isCheck() ? text.isEmpty() : (text.isEmpty() || value == 0);
    if (row < 0)
        clear ? delMultiItemQty() : updateMultiItemQty(value);
    else
        clear ? delItemQty(row) : updateItemQty(value, row);
    // The pointer is tested again after the edit because the line is not owned here and a QPointer
    // turns null when its object is destroyed. The total is refreshed before notify() so that
    // listeners see the new sum.
    if (!goods_)
        return;
    goods_->refreshTotal();
    notify();
}

void CartNormal::stepped(double step, int row) {
    if (row < 0)
        addMultiItemQty(step);
    else
        addItemQty(step, row);
    if (!goods_)
        return;
    goods_->refreshTotal();
    notify();
}

// ---- Views

QList<QtyEditor *> CartNormal::rowSteppers() const {
    // The result is empty while the line has snState set, since build() then puts a plain text in
    // place of each stepper.
    QList<QtyEditor *> out;
    for (QWidget *r : rows_)
        if (auto *q = r->findChild<QtyEditor *>(QStringLiteral("rowStepper")))
            out << q;
    return out;
}

// The data must come first, because build() copies quantities, prices and chip counters into new
// widgets that are not updated afterwards.
void CartNormal::refresh() {
    refreshVList();
    build();
}

void CartNormal::build() {
    // The old widgets go first, and the pointers into them are cleared along with them, so that
    // rowSteppers() and batchStepper() do not hand out widgets of the previous build. An empty
    // content widget is still made when the line is gone.
    CartViews::dropView(content_);
    rows_.clear();
    batch_ = nullptr;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    if (!goods_)
        return;
    CartGoods &g = *goods_;
    auto *col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    // Chip groups.
    const QColor textColor = g.textColor();
    for (const auto &[key, chips] : hList) {
        col->addWidget(textView(CartGoods::getSkuTypeName(key), {.fontSize = 13, .fontWeight = 700, .color = textColor}));
        auto *wrap = new QWidget;
        wrap->setObjectName(QStringLiteral("chipGroup_%1").arg(key));
        auto *wl = new WrapLayout(10, 15, wrap);
        wl->setContentsMargins(0, 0, 0, 0);
        for (const HSelectItem &chip : chips) {
            const bool selected = selectIds.value(key) == chip.id;
            const int groupKey = key;
            const int id = chip.id;
            const QString name = chip.name;
            QColor badge = selected ? (g.cartState == 1 ? CartColor::badgeGift() : CartColor::badgeSelected())
                                    : CartColor::badgeOther();
            // A counter of 0 is passed as an empty badge text. The handler captures copies of the
            // key, id and name, since it runs long after this loop has ended.
            wl->addWidget(new CartChip({.text = chip.name,
                                        .selected = selected,
                                        .badge = chip.qty != 0 ? roundToQty(chip.qty) : QString(),
                                        .badgeColor = badge,
                                        .badgeFont = 11,
                                        .onPressed = [this, groupKey, id, name] {
                                            selectIds[groupKey] = id;
                                            selectNames[groupKey] = name;
                                            // Focus is taken away first so that a focused editor
                                            // gets its focus-out event while it still exists.
                                            // refresh() comes last because it replaces the views,
                                            // this chip among them.
                                            if (QWidget *f = QApplication::focusWidget())
                                                f->clearFocus();
                                            refresh();
                                        }}));
        }
        col->addWidget(wrap);
    }

    col->addWidget(buildSkuHead());
    for (int i = 0; i < vList.size(); ++i) {
        const VSelectItem &r = vList[i];
        auto *rowBox = new QWidget;
        rowBox->setObjectName(QStringLiteral("skuRow"));
        auto *rl = new QVBoxLayout(rowBox);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(4);
        auto *nameCol = new QWidget;
        auto *nl = new QVBoxLayout(nameCol);
        nl->setContentsMargins(0, 0, 0, 0);
        nl->setSpacing(2);
        nl->addWidget(textView(r.name, {.fontSize = 13, .color = textColor}));
        QString stock = QStringLiteral("库存：") + roundToQty(r.stockQty);
        // The rate is added only where it says something: a stock of 2.5 at rate 10 gets "x10"
        // after it, while a rate of 1 or 0 adds nothing.
        if (r.unitRate != 0 && r.unitRate != 1)
            stock += QStringLiteral("x") + doubleToStr(r.unitRate);
        auto *stockText = textView(stock, TST::caption());
        stockText->setObjectName(QStringLiteral("rowStock"));
        nl->addWidget(stockText);
        QWidget *qtyCell = nullptr;
        // With serial numbers the quantity follows from how many were entered, so it is shown as
        // text and changes only through the panel below the row.
        if (g.snState) {
            qtyCell = textView(roundToQty(r.qty), {.fontSize = 13.6, .fontWeight = 700, .color = ThemeColor::text()});
            qtyCell->setObjectName(QStringLiteral("rowQtyText"));
        } else {
            // The handlers keep the row's index, which stays valid because this class fills vList
            // only in initList(). showZero separates a row counted as 0 from one not counted yet
            // on a typeId 10 bill, and enableMinus is set for typeId 4 only.
            auto *q = new QtyEditor({.onAdd = [this, i] { stepped(1, i); },
                                     .onMinus = [this, i] { stepped(-1, i); },
                                     .onInput = [this, i](const QString &t) { typed(t, i); },
                                     .value = r.qty,
                                     .iconSize = 26,
                                     .showMinus = true,
                                     .showZero = isCheck() && r.hasSku,
                                     .enableMinus = g.bm->typeId == 4});
            q->setObjectName(QStringLiteral("rowStepper"));
            qtyCell = q;
        }
        // The shares 4, 3 and 4 must match those in buildSkuHead(), or the columns would no longer
        // line up with their titles.
        rl->addWidget(CartViews::shareRow({{nameCol, 4}, {priceWidget(i), 3}, {qtyCell, 4}}));
        if (g.snState)
            rl->addWidget(serialPanel(i));
        rows_ << rowBox;
        col->addWidget(rowBox);
    }
    // Shown and placed now, not on a later turn: the next press finds them.
    content_->show();
    layout()->activate();
    updateGeometry();
}

QWidget *CartNormal::buildSkuHead() {
    CartGoods &g = *goods_;
    QString dim;
    // Without a loaded configuration the column title stays empty, and the pointer is not
    // dereferenced.
    if (Firm::config) {
        if (itemType == GoodsItemType::COLOR)
            dim = *Firm::config->colorTypeName;
        else if (itemType == GoodsItemType::SIZE)
            dim = *Firm::config->sizeTypeName;
        else
            dim = *Firm::config->specTypeName;
    }
    auto *name = textView(dim, {.fontSize = 13, .fontWeight = 700, .color = g.textColor()});
    QWidget *price = nullptr;
    if (g.cartState == 1) {
        price = new QWidget;
        price->setFixedHeight(20);
    } else {
        price = priceSelectBtn();
    }
    QWidget *qty = nullptr;
    // A batch stepper makes sense only with two or more rows and with quantities that can be
    // typed. Otherwise a plain title is shown and batch_ stays null, as build() left it.
    if (vList.size() < 2 || g.snState) {
        qty = textView(QStringLiteral("数量"), {.fontSize = 13, .fontWeight = 700, .color = g.textColor()}, nullptr);
        static_cast<SuperRichText *>(qty)->setObjectName(QStringLiteral("qtyHead"));
    } else {
        // Row -1 tells stepped() and typed() to act on all rows.
        batch_ = new QtyEditor({.onAdd = [this] { stepped(1, -1); },
                                .onMinus = [this] { stepped(-1, -1); },
                                .onInput = [this](const QString &t) { typed(t, -1); },
                                .value = 0,
                                .iconSize = 26,
                                .showMinus = true,
                                .zeroText = QStringLiteral("批量输入"),
                                .enableMinus = true});
        batch_->setObjectName(QStringLiteral("batchStepper"));
        qty = batch_;
    }
    auto *head = CartViews::shareRow({{name, 4}, {price, 3}, {qty, 4}});
    head->setObjectName(QStringLiteral("skuHead"));
    return head;
}

QWidget *CartNormal::priceSelectBtn() {
    CartGoods &g = *goods_;
    const int type = g.bm->typeId;
    const TextStyle style{.fontSize = 13, .fontWeight = 700, .color = g.textColor()};
    if (type == 10)
        return textView(QStringLiteral("盘盈盘亏"), style);
    if (!BillGroup::sales.contains(type))
        return textView(QStringLiteral("价格"), style);
    QStringList names;
    QList<int> ids;
    int selected = -1;
    // Levels of type "P" are left out, so the selected index is the number of entries kept so far,
    // not the position in the full list. For levels A, P and B with B active, B gets index 1. If
    // the active level is unset or left out, the index stays -1.
    for (const PriceLevelData &level : Firm::priceLevelList) {
        if (*level.type == QLatin1String("P"))
            continue;
        if (g.levelId && *level.id == *g.levelId)
            selected = int(ids.size());
        names << *level.name;
        ids << *level.id;
    }
    auto *menu = new MenuButton({.texts = names,
                                 .selectIndex = selected,
                                 .onSelected =
                                     [this, ids](int index) {
                                         // The index refers to the shortened list captured with
                                         // the menu, so it is checked against that list before
                                         // use. The returned task is dropped on purpose: a QCoro
                                         // task starts at once and runs on without its handle.
                                         if (index >= 0 && index < ids.size())
                                             (void)choosePriceLevel(ids[index]);
                                     },
                                 .textStyle = style});
    menu->setObjectName(QStringLiteral("priceLevel"));
    return menu;
}

QCoro::Task<> CartNormal::choosePriceLevel(int levelId) {
    QPointer<CartNormal> self(this);
    QPointer<CartGoods> g = goods_;
    auto pricing = g->setsPriceType(levelId);
    co_await pricing;
    // Either object may have been destroyed during the wait, so both are checked before any member
    // is touched.
    if (!self || !g)
        co_return;
    g->refreshTotal();
    for (int i = 0; i < vList.size(); ++i) {
        // Matters when specs are the rows, as each row then asks for its own spec's price. With
        // size or colour rows the spec does not change, and every row gets the same price.
        selectRow(i);
        vList[i].price = g->getSpecPrice(selectIds[SkuKey::spec]);
    }
    notify();
}

// The price column depends on the bill. A line with cartState 1 shows no price, a typeId 10 bill
// shows the difference for rows that have a SKU, and other bills show the price. A row that fits
// none of these gets an empty widget, which keeps the column's place.
QWidget *CartNormal::priceWidget(int row) {
    CartGoods &g = *goods_;
    const VSelectItem &r = vList[row];
    const int type = g.bm->typeId;
    if (g.cartState == 1)
        return new QWidget;
    if (type != 10 && r.unitRate != 0) {
        const QString shown = masked() ? QStringLiteral("***") : priceText(r.price);
        // Only spec rows get a button that opens the price dialog, because askPrice() passes the
        // row's id on as the key for the new price. Size and colour rows show plain text.
        if (itemType != GoodsItemType::SPEC) {
            auto *t = textView(shown, {.fontSize = 13, .color = g.textColor()});
            t->setObjectName(QStringLiteral("rowPrice"));
            return t;
        }
        auto *button = new ExIconButton({.text = new PriceText({.price = r.price,
                                                               .style = {.fontSize = 13, .color = g.textColor()},
                                                               .hidden = masked()}),
                                         .onPressed = [this, row] { (void)askPrice(row); },
                                         .alignment = Qt::AlignLeft | Qt::AlignVCenter});
        button->setObjectName(QStringLiteral("rowPrice"));
        return button;
    }
    if (type == 10 && r.hasSku) {
        if (r.diffQty == 0) {
            auto *tick = new ExIconButton({.icon = 58906, .text = nullptr, .iconSize = 18, .color = KitColor::secondaryText(),
                                           .alignment = Qt::AlignLeft | Qt::AlignVCenter});
            tick->setObjectName(QStringLiteral("rowDiffTick"));
            return tick;
        }
        // The word before the number carries the sign, so the number is shown without it: a
        // difference of -3 reads as 亏 with 3, a difference of 3 as 盈 with 3.
        const bool gain = r.diffQty > 0;
        auto *t = new SuperRichText(
            {MarkerText{QStringLiteral("┋"), {.fontSize = 14.2, .fontWeight = 700, .color = gain ? CartColor::gain() : CartColor::loss()}}},
            (gain ? QStringLiteral("盈：┋") : QStringLiteral("亏：┋")) + roundToQty(std::abs(r.diffQty)) + QStringLiteral("┋"),
            {.style = TextStyle{.fontSize = 13, .color = g.textColor()}});
        t->setObjectName(QStringLiteral("rowDiff"));
        return t;
    }
    return new QWidget;
}

QCoro::Task<> CartNormal::askPrice(int row) {
    QPointer<CartNormal> self(this);
    QPointer<CartGoods> g = goods_;
    const int type = g->bm->typeId;
    if (type == 8 || type == 9 || type == 10)
        co_return;
    // A masked price is not offered for editing: its dialog would show it.
    if (masked())
        co_return;
    // A permission that is not set counts as refused, and isSet() is asked first so that an unset
    // value is not read.
    if (type == 4 && !(Firm::data.modifySalePrice.isSet() && *Firm::data.modifySalePrice)) {
        Toast::show(QStringLiteral("你没有权限修改单价！"));
        co_return;
    }
    const VSelectItem r = vList[row];
    auto *title = textView(QStringLiteral("输入 ") + r.name + QStringLiteral(" 单价"), TST::content());
    InputDialogArgs args{.decimalPlaces = Firm::config ? std::optional<int>(*Firm::config->decimalPrice) : std::nullopt,
                         .iniValue = roundToPrice(r.price),
                         .keyboardType = KeyboardType::decimal,
                         .maxLength = 7};
    auto asking = showInputDialog(title, std::move(args));
    const std::optional<QString> text = co_await asking;
    // Nothing is changed if the dialog returns no text. The row index is checked again because the
    // list is a public member and may have changed while the dialog was open.
    if (!self || !g || !text || row >= vList.size())
        co_return;
    const double price = strToDouble(*text);
    vList[row].price = price;
    // The price is applied through the line by the row's id and not by selectIds, so no row has to
    // be selected first. The total follows, since it depends on the new price.
    g->updateGoodsCartPrice(vList[row].id, price);
    g->refreshTotal();
    notify();
}

QWidget *CartNormal::serialPanel(int row) {
    CartGoods &g = *goods_;
    const VSelectItem &r = vList[row];
    QString text;
    if (r.snList.isEmpty()) {
        text = QStringLiteral("录入序列号");
    } else {
        // Each number is followed by a comma, the last one too, so A1 and A2 read as "A1,A2,".
        for (const QString &sn : r.snList)
            text += sn + QStringLiteral(",");
    }
    auto *t = new SuperRichText({}, text, {.style = TextStyle{.fontSize = 12, .color = CartColor::serial(g.cartState), .height = 1.5}});
    t->setObjectName(QStringLiteral("serialText"));
    auto *panel = new TapBox(t, {.onPressed = [this, row] { (void)enterSerials(row); },
                                 .padding = Insets::all(6),
                                 .color = CartColor::serialPanel(),
                                 .radius = Radii::all(5)});
    panel->setObjectName(QStringLiteral("serialPanel"));
    return panel;
}

QCoro::Task<> CartNormal::enterSerials(int row) {
    QPointer<CartNormal> self(this);
    QPointer<CartGoods> g = goods_;
    BM *bill = g->bm;
    // The stock of serial numbers is loaded for one warehouse, so without one the method stops
    // before reading the id.
    if (!bill->warehouse.id) {
        Toast::show(QStringLiteral("必须先选择仓库"));
        co_return;
    }
    selectRow(row);
    auto loading = StockModel::loadSnStock(g->id, selectIds, *bill->warehouse.id);
    const QStringList stock = co_await loading;
    if (!self || !g || row >= vList.size())
        co_return;
    // The page and this coroutine share one list, which starts as a copy of the row's numbers. The
    // row itself does not change until the dialog has closed.
    auto list = std::make_shared<QStringList>(vList[row].snList);
    auto *page = new CartSnInputPage(list, stock, !BT::inStockType(bill->typeId, false));
    ScaffoldDialogArgs frame{.resizeToAvoidBottomInset = false};
    auto showing = showScaffoldDialog(page, std::move(frame));
    co_await showing;
    if (!self || !g || row >= vList.size())
        co_return;
    // The list goes into the row before updateItemQty(), which copies it from there to the SKU and
    // selects the row again, as the selection may have moved during the waits. Three numbers give
    // a quantity of 3, and an empty list gives 0, which deletes the SKU unless the bill has typeId
    // 10.
    vList[row].snList = *list;
    vList[row].qty = double(list->size());
    updateItemQty(vList[row].qty, row);
    if (!g)
        co_return;
    g->refreshTotal();
    notify();
    // The bill's total is recomputed after the line's own. The line is checked once more because
    // notify() runs listeners that may have removed it.
    if (g)
        g->bm->refreshTotal();
}
