/*
 * Loads the warehouse's batches for a cart line, sets them against the batches the line already
 * holds and writes quantity changes to both. The constructor starts loadData, which draws once
 * before the request and again after it. setStockSpecBatchInfo filters the line's batch stock list
 * into batchList_, so it has to run before redraw whenever the spec or that list changes. The
 * inputQty of a stock entry is what a row shows; addBatchQty and addAllBatchQty move it and the
 * matching SKU batch by the same amount, then call refreshSkuQty. Price changes go through the
 * line, which announces them with changed().
 */
#include "pages/bill/cart/cart_batch_out.h"

#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "util/bill_theme.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/editor/number_editor.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/layout/flex_list.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/vanto/cart_batch_head.h"

#include <QDate>
#include <QTimer>
#include <QVBoxLayout>

using cart_batch::plus;
using cart_batch::setBatchQty;

namespace cart_batch_out {
namespace {
constexpr int kOutMinusIcon = 59192;
constexpr int kOutPlusIcon = 59105;
// Shared by the step buttons and the blank box that takes the place of a missing minus button, so
// the text between them does not shift.
constexpr int kOutStepWidth = 30;
// Bill type ids compared with bm->typeId: type 4 offers price levels and needs a permission to
// edit the price, type 9 does not open the price dialog.
constexpr int kOutSale = 4;
constexpr int kOutLoss = 9;

// Production date plus expDays; text that is not a yyyy-MM-dd date gives an empty string.
QString rowExpiry(const QString &prodDate, int expDays) {
    const QDate d = QDate::fromString(prodDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.addDays(expDays).toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Whole days from today's midnight to the expiry; 0 without a production date.
qint64 shelfDaysLeft(const QString &prodDate, int expDays) {
    const QDate d = QDate::fromString(prodDate, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return 0;
    // Goods made 10 days ago with expDays 30 give 20; made 33 days ago they give -3.
    return Clock::today().daysTo(d.addDays(expDays));
}

// Words depend on the sign of days, the colour also on warnDays. With warnDays 7, 7 days left keep
// the secondary colour, 6 and 0 take the ending colour, and -3 reads as 3 days past in the past
// colour.
SuperRichText *shelfLifeText(qint64 days, int warnDays) {
    QString text;
    if (days >= 1)
        text = QStringLiteral("剩余") + QString::number(days) + QStringLiteral("天");
    else if (days == 0)
        text = QStringLiteral("已到期");
    else
        text = QStringLiteral("过期") + QString::number(-days) + QStringLiteral("天");
    QColor color = KitColor::secondaryText();
    if (days < warnDays)
        color = days < 0 ? BillColor::shelfPast() : BillColor::shelfEnding();
    auto *t = new SuperRichText({}, text, {.style = TextStyle{.fontSize = 11, .color = color}});
    t->setObjectName(QStringLiteral("batchLife"));
    return t;
}

ExIconButton *outStepButton(int icon, const QColor &color, std::function<void()> onPressed) {
    return new ExIconButton({.icon = icon, .text = nullptr, .onPressed = std::move(onPressed), .padding = Insets{},
                             .iconSize = 24, .color = color, .width = kOutStepWidth});
}
} // namespace
} // namespace cart_batch_out

using namespace cart_batch_out;

// The task is dropped because loadData watches the editor and the line itself. It runs up to its
// first wait inside this constructor, so the redraw it calls there is this class's own.
CartBatchOut::CartBatchOut(CartGoods *line, QWidget *parent) : CartBatchEditor(line, parent) {
    setObjectName(QStringLiteral("CartBatchOut"));
    (void)loadData();
}

// The rows are chosen first, since redraw only reads batchList_.
void CartBatchOut::specChosen() {
    setStockSpecBatchInfo();
    redraw();
}

// Expiry tracking puts three texts in a row (code, expiry, days left) and needs 55; without it 45
// is enough. The list's height is worked out from the same value.
double CartBatchOut::rowHeight() const { return goods_ && goods_->expState ? 55 : 45; }

// The index counts in the line's whole batch stock list, not in batchList_. The pointer goes
// straight into that list, so it must not be kept across a change of the list.
StockGoodsBatchData *CartBatchOut::row(int index) const {
    if (!goods_ || index < 0 || index >= goods_->batchStockList.size())
        return nullptr;
    return &goods_->batchStockList[index];
}

// Draws at once with what is known, then fetches the stock and merges the line's own batches into
// it. Both the editor and the line can be deleted during the wait, hence the two guarded pointers.
QCoro::Task<> CartBatchOut::loadData() {
    QPointer<CartBatchOut> self(this);
    QPointer<CartGoods> line = goods_;
    if (!chooseFirstSpec()) {
        loaded_ = true;
        redraw();
        co_return;
    }
    redraw();
    auto loading = line->loadGoodsBatchInfo(line->bm ? line->bm->warehouse.id : std::nullopt);
    co_await loading;
    // From here on the members are used again, which needs a living editor as well as a living
    // line.
    if (!self || !line)
        co_return;
    // The line's batches that the warehouse does not hold come first, with stock 0.
    for (const auto &sku : line->skuList) {
        for (const auto &batch : sku->batchs) {
            // Entries prepended below take part in this test too, so a code and production date
            // found in two SKUs are added once.
            const bool held = std::any_of(line->batchStockList.cbegin(), line->batchStockList.cend(), [&](const auto &s) {
                return s.code == batch->code && s.prodDate == batch->prodDate;
            });
            if (held)
                continue;
            StockGoodsBatchData entry;
            entry.code = batch->code;
            entry.prodDate = batch->prodDate;
            entry.id = batch->id;
            entry.specId = sku->ids[SkuKey::spec];
            entry.qty = 0.0;
            entry.price = sku->price;
            entry.inputQty = batch->qty();
            // Each prepend shifts the indices of the entries behind it, so batchList_ is valid
            // again only after setStockSpecBatchInfo below. Two missing batches A and B end up as
            // B, A.
            line->batchStockList.prepend(entry);
        }
    }
    loaded_ = true;
    setStockSpecBatchInfo();
    redraw();
}

// Picks the rows of the chosen spec and brings their inputQty in line with the SKU. A SKU that
// already has batches is copied to the rows; one without batches has its quantity spread over them
// and gets batches created for it.
void CartBatchOut::setStockSpecBatchInfo() {
    if (!goods_)
        return;
    CartGoods &line = *goods_;
    findSelectSku();
    batchList_.clear();
    // An entry without a spec id counts as spec 0.
    for (int i = 0; i < line.batchStockList.size(); ++i)
        if (line.batchStockList[i].specId.value_or(0) == selectSpecId_)
            batchList_ << i;
    // The height only grows, so changing to a spec with fewer batches does not make the editor
    // shrink.
    listHeight_ = std::max(listHeight_, double(batchList_.size()) * rowHeight());
    GoodsSku *sku = selectSku_.get();
    if (!sku)
        return;
    // Existing batches are the line's own record of what was taken, so they win over any
    // spreading. Rows without a matching batch keep the inputQty they have.
    if (!sku->batchs.isEmpty()) {
        for (int i : batchList_) {
            StockGoodsBatchData &r = line.batchStockList[i];
            for (const auto &b : sku->batchs)
                if (b->code == r.code && b->prodDate == r.prodDate) {
                    r.inputQty = b->qty();
                    break;
                }
        }
        return;
    }
    // A quantity typed elsewhere (or none) is spread over the rows in order.
    BillMath::Sum all;
    for (const auto &s : line.skuList)
        if (s->ids[SkuKey::spec] == selectSpecId_)
            all += s->qty();
    // d is what is still to be placed. With 8 wanted and stocks of 5 and 10, the first row gets 5,
    // the second 3, and d reaches 0.
    double d = all.value();
    bool walkedAll = true;
    for (int i : batchList_) {
        StockGoodsBatchData &r = line.batchStockList[i];
        r.inputQty = 0.0;
        const double stock = *r.qty;
        // Rows with no stock or a negative one take nothing here and leave d as it is.
        if (stock > 0) {
            const double t = std::min(d, stock);
            r.inputQty = t;
            d = plus(d, -t);
        }
        if (stock != 0)
            setBatchQty(*sku->findAddBatch(r.code, r.prodDate), *r.inputQty);
        // Once everything is placed, the rows behind are not visited, and walkedAll tells the step
        // below that nothing is left over.
        if (d <= 0) {
            walkedAll = false;
            break;
        }
    }
    // More was asked for than the rows hold: the rest goes on the last row, which then shows more
    // than its stock. With 20 wanted and stocks of 5 and 10 it shows 15.
    if (walkedAll && d > 0 && !batchList_.isEmpty()) {
        StockGoodsBatchData &last = line.batchStockList[batchList_.last()];
        last.inputQty = plus(*last.inputQty, d);
    }
}

void CartBatchOut::redraw() {
    // Cleared first, so the accessors do not hand out widgets of the body that is being replaced,
    // even when the method leaves early below.
    rows_.clear();
    skuQty_ = nullptr;
    level_ = nullptr;
    if (!goods_ || goods_->specList.isEmpty()) {
        selectSku_.reset();
        drawNoSpec(QStringLiteral("当前共0个批次"));
        return;
    }
    // The SKU as the line holds it now (a give-back may have emptied it).
    findSelectSku();
    QVBoxLayout *bl = newBody();
    bl->addWidget(buildHeader());
    bl->addSpacing(10);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("batchList"));
    auto *ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    for (int i : batchList_) {
        if (!row(i))
            continue;
        QWidget *r = buildRow(i);
        rows_ << r;
        ll->addWidget(r);
    }
    ll->addStretch(1);
    // Keeps the tallest height reached so far; the stretch above takes up the spare room under a
    // short list.
    list->setMinimumHeight(int(listHeight_));
    bl->addWidget(list);
    showBody();
}

// Builds the batch count, the middle cell and the stepper for the whole SKU. The middle cell is a
// price level menu on type 4, a plain caption on other types, and blank when a type 4 bill has no
// level to offer or the line's cartState is 1.
QWidget *CartBatchOut::buildHeader() {
    count_ = new SuperRichText({}, QStringLiteral("当前共") + QString::number(batchList_.size()) + QStringLiteral("个批次"),
                               {.style = TST::note()});
    count_->setObjectName(QStringLiteral("batchCount"));
    QWidget *middle = nullptr;
    const int type = goods_->bm ? goods_->bm->typeId : 0;
    if (type == kOutSale) {
        QStringList names;
        QList<int> ids;
        // Stays -1, no entry marked, when the line has no level or its level is not in the list.
        int chosen = -1;
        for (const auto &level : Firm::priceLevelList) {
            if (*level.type == QLatin1String("P"))
                continue;
            if (goods_->levelId && *level.id == *goods_->levelId)
                chosen = int(ids.size());
            // Names and ids grow together, so the position picked in the menu is also the position
            // of the id. Skipped levels are in neither list.
            names << *level.name;
            ids << *level.id;
        }
        if (!names.isEmpty() && goods_->cartState != 1) {
            QPointer<CartBatchOut> self(this);
            level_ = new MenuButton({.texts = names,
                                     .selectIndex = chosen,
                                     .onSelected =
                                         [self, ids](int i) {
                                             if (self && i >= 0 && i < ids.size())
                                                 (void)self->choosePriceLevel(ids[i]);
                                         },
                                     .textStyle = TextStyle{.fontSize = 12, .color = ThemeColor::text()}});
            level_->setObjectName(QStringLiteral("priceLevel"));
            middle = level_;
        }
    } else {
        middle = new SuperRichText({}, QStringLiteral("价格"), {.style = TST::note(), .textAlign = Qt::AlignCenter});
    }
    if (!middle)
        middle = new QWidget;
    const double qty = selectSku_ ? selectSku_->qty() : 0;
    skuQty_ = new QtyEditor({.onAdd = [this] { addAllBatchQty(1); },
                             .onMinus = [this] { addAllBatchQty(-1); },
                             .onInput =
                                 [this](const QString &text) {
                                     // The editor reports the new total while addAllBatchQty
                                     // expects a change: typing 12 over 5 becomes +7, typing 3
                                     // over 5 becomes -2.
                                     const double now = selectSku_ ? selectSku_->qty() : 0;
                                     addAllBatchQty(plus(strToDouble(text), -now));
                                 },
                             .value = qty,
                             .showMinus = true,
                             .iconColor = goods_->stateColor(),
                             .style = TextStyle{.fontSize = 13.6, .fontWeight = 700,
                                                .color = goods_->cartState == 1 ? BillColor::gift() : RGB::primary},
                             .zeroText = QStringLiteral("请输入")});
    skuQty_->setObjectName(QStringLiteral("skuQty"));
    // The shares 3, 3 and 4 are repeated in buildRow, which keeps the header above its columns.
    QWidget *r = cells({{count_, 3}, {middle, 3}, {skuQty_, 4}}, 50);
    r->setObjectName(QStringLiteral("batchHeader"));
    return r;
}

// The index must be one that row() accepts, as the result is used unchecked; redraw tests it
// before calling. The button handlers keep this index and look the entry up again on each press.
QWidget *CartBatchOut::buildRow(int index) {
    const StockGoodsBatchData &r = *row(index);
    const double taken = *r.inputQty;
    const double stock = *r.qty;
    const bool exp = goods_->expState;
    QPointer<CartBatchOut> self(this);

    TextStyle codeStyle{.fontSize = 11, .color = KitColor::secondaryText()};
    // Above the stock the code turns to the warning colour, exactly at the stock to the primary
    // one. A row with 0 stock and 0 taken counts as equal.
    if (taken > stock)
        codeStyle = {.fontSize = 11, .fontWeight = 700, .color = BillColor::warning()};
    else if (taken == stock)
        codeStyle = {.fontSize = 11, .fontWeight = 700, .color = RGB::primary};
    auto *left = new QWidget;
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 2, 0, 2);
    ll->setSpacing(0);
    // Without expiry lines below it the code moves to a line of its own and fills the row.
    auto *code = new SuperRichText({}, QStringLiteral("批号：") + (exp ? QString() : QStringLiteral("\n")) + r.code,
                                   {.style = codeStyle});
    code->setObjectName(QStringLiteral("batchCode"));
    ll->addWidget(code);
    if (exp) {
        auto *expiry = new SuperRichText({}, QStringLiteral("有效期：") + rowExpiry(r.prodDate, goods_->expDays),
                                         {.style = TST::caption()});
        expiry->setObjectName(QStringLiteral("batchExpiry"));
        ll->addWidget(expiry);
        ll->addWidget(shelfLifeText(shelfDaysLeft(r.prodDate, goods_->expDays), goods_->warnDays));
    }

    QWidget *middle = nullptr;
    // A gift has no price to show; hidden prices leave stars that cannot be pressed, so the dialog
    // is reachable only from a visible price.
    if (goods_->cartState == 1) {
        middle = new QWidget;
    } else if (goods_->pricesHidden()) {
        middle = new SuperRichText({}, QStringLiteral("***"), {.style = TST::note(), .textAlign = Qt::AlignCenter});
        middle->setObjectName(QStringLiteral("batchPrice"));
    } else {
        const int specId = r.specId.value_or(0);
        const QString price = roundToPrice(goods_->getSpecPrice(specId));
        // Text between two ┋ marks takes the marker's style, so the currency sign stays in the
        // note style and the price stands out.
        auto *t = new SuperRichText({{QStringLiteral("┋"), {.fontWeight = 700, .color = RGB::primary}}},
                                    QStringLiteral("￥┋") + price + QStringLiteral("┋"),
                                    {.style = TST::note(), .textAlign = Qt::AlignCenter});
        middle = new ExIconButton({.text = t, .onPressed = [self] {
                                       if (self)
                                           (void)self->editPrice();
                                   },
                                   .fillContent = true});
        middle->setObjectName(QStringLiteral("batchPrice"));
    }

    auto *right = new QWidget;
    auto *rl = new FlexLayout(FlexAxis::row, right);
    rl->setCrossAlignment(CrossAxisAlignment::center);
    QWidget *minus = nullptr;
    // Nothing taken means nothing to give back, so the button is replaced by a blank of the same
    // width.
    if (taken > 0) {
        minus = outStepButton(kOutMinusIcon, goods_->stateColor(), [self, index] {
            if (self)
                self->addBatchQty(index, -1);
        });
        minus->setObjectName(QStringLiteral("batchMinus"));
    } else {
        minus = sizedBox(kOutStepWidth, 1);
    }
    TextStyle captionStyle{.fontSize = 10, .color = KitColor::secondaryText()};
    TextStyle numberStyle{.fontSize = 11, .color = KitColor::secondaryText()};
    if (taken > stock) {
        captionStyle = {.fontSize = 10, .fontWeight = 700, .color = BillColor::warning()};
        numberStyle = {.fontSize = 13, .fontWeight = 700, .color = BillColor::warning()};
    } else {
        // The caption turns primary as soon as taken equals stock, the number only when something
        // is taken, so 0 / 0 keeps a plain number.
        if (taken == stock)
            captionStyle = {.fontSize = 10, .color = RGB::primary};
        if (taken > 0)
            numberStyle = {.fontSize = 13, .fontWeight = 700, .color = RGB::primary};
    }
    auto *text = new SuperRichText({{QStringLiteral("┋"), numberStyle}},
                                   QStringLiteral("库存 / 出库\n┋") + roundToQty(stock) + QStringLiteral(" / ") +
                                       roundToQty(taken) + QStringLiteral("┋"),
                                   {.style = captionStyle, .textAlign = Qt::AlignCenter});
    text->setObjectName(QStringLiteral("batchTaken"));
    // The text's own width is ignored, leaving the space between the two buttons to decide it.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *plusButton = outStepButton(kOutPlusIcon, goods_->stateColor(), [self, index] {
        if (self)
            self->addBatchQty(index, 1);
    });
    plusButton->setObjectName(QStringLiteral("batchPlus"));
    rl->addWidget(minus);
    rl->addWidget(text, 1);
    rl->addWidget(plusButton);

    QWidget *w = cells({{left, 3}, {middle, 3}, {right, 4}}, int(rowHeight()));
    w->setObjectName(QStringLiteral("batchRow"));
    return w;
}

// Changes one row by x and the SKU's batch by the same amount. The local shared pointer keeps the
// SKU alive through refreshSkuQty, even if the line lets go of it there.
void CartBatchOut::addBatchQty(int index, double x) {
    StockGoodsBatchData *r = row(index);
    std::shared_ptr<GoodsSku> sku = selectSku_;
    if (!r || !sku)
        return;
    double t = plus(*r->inputQty, x);
    // Only an increase is bounded by the stock: what a row holds beyond it
    // (a batch the warehouse lacks) can always be given back.
    if (x > 0 && t > *r->qty) {
        Toast::show(QStringLiteral("库存不足！"));
        return;
    }
    // A step below 0 is cut to what the row holds, and x is cut with it so that the batch loses
    // the same amount: 0.5 held and a step of -1 gives x = -0.5.
    if (t < 0) {
        x = -*r->inputQty;
        t = 0;
    }
    r->inputQty = t;
    GoodsBatch *batch = sku->findAddBatch(r->code, r->prodDate);
    setBatchQty(*batch, plus(batch->qty(), x));
    cart_batch::refreshSkuQty(*sku, goods_);
}

// Spreads a change of the whole SKU over the rows: an increase fills them from the first, a
// decrease empties them from the last. A change of 0 does nothing.
void CartBatchOut::addAllBatchQty(double x) {
    std::shared_ptr<GoodsSku> sku = selectSku_;
    if (x == 0 || !sku || !goods_)
        return;
    BillMath::Sum stock;
    for (int i : batchList_)
        if (StockGoodsBatchData *r = row(i))
            stock += *r->qty;
    // An increase beyond the total stock is refused as a whole. A decrease still goes on after the
    // message, so a line holding 14 against a stock of 10 can step down to 13.
    if (stock.value() < plus(sku->qty(), x)) {
        Toast::show(QStringLiteral("库存不足!, 将无法下单"), {.duration = 2000});
        if (x > 0)
            return;
    }
    if (x > 0) {
        for (int i : batchList_) {
            StockGoodsBatchData *r = row(i);
            if (!r || *r->inputQty >= *r->qty)
                continue;
            // Each row takes at most its free stock. For x = 3 with rows at 4 of 5 and 0 of 10,
            // the first takes 1 and the second 2.
            const double t = std::min(x, plus(*r->qty, -*r->inputQty));
            r->inputQty = plus(*r->inputQty, t);
            GoodsBatch *batch = sku->findAddBatch(r->code, r->prodDate);
            setBatchQty(*batch, plus(batch->qty(), t));
            x = plus(x, -t);
            if (x == 0)
                break;
        }
    } else {
        for (int k = int(batchList_.size()) - 1; k >= 0 && x != 0; --k) {
            StockGoodsBatchData *r = row(batchList_[k]);
            if (!r || *r->inputQty <= 0)
                continue;
            // The row gives x if it has that much, otherwise all it holds. For x = -4 with rows
            // holding 5 and 2, the last gives 2 and the first gives the other 2, leaving 3 and 0.
            const double d = plus(*r->inputQty, x) >= 0 ? x : -*r->inputQty;
            r->inputQty = plus(*r->inputQty, d);
            GoodsBatch *batch = sku->findAddBatch(r->code, r->prodDate);
            const double left = plus(batch->qty(), d);
            // An emptied batch is taken off the SKU rather than kept at 0. The pointer is not used
            // after the removal.
            if (left <= 0)
                sku->batchs.removeIf([&](const auto &b) { return b.get() == batch; });
            else
                setBatchQty(*batch, left);
            x = plus(x, -d);
        }
    }
    cart_batch::refreshSkuQty(*sku, goods_);
}

// Asks for a new price for the chosen spec. It ends silently when prices are hidden or on type 9,
// and with a message when a type 4 bill lacks the permission.
QCoro::Task<> CartBatchOut::editPrice() {
    QPointer<CartBatchOut> self(this);
    if (!goods_ || !goods_->bm || goods_->pricesHidden())
        co_return;
    const int type = goods_->bm->typeId;
    if (type == kOutLoss)
        co_return;
    if (type == kOutSale && !*Firm::data.modifySalePrice) {
        Toast::show(QStringLiteral("你没有权限修改单价！"));
        co_return;
    }
    // Taken before the dialog opens, so the answer goes to the spec named in its title even if
    // another one is chosen meanwhile.
    const int specId = selectSpecId_;
    auto *title = new SuperRichText({}, QStringLiteral("输入 ") + selectSpecName_ + QStringLiteral(" 的单价"),
                                    {.style = TST::content(), .textAlign = Qt::AlignCenter});
    InputDialogArgs a{.keyboardType = KeyboardType::decimal};
    auto asking = showInputDialog(title, std::move(a));
    const std::optional<QString> text = co_await asking;
    if (!self || !text || !self->goods_)
        co_return;
    QPointer<CartGoods> line = self->goods_;
    // The price is set before the total is worked out, and listeners are told last, when both
    // agree.
    line->updateGoodsCartPrice(specId, strToDouble(*text));
    line->refreshTotal();
    Q_EMIT line->changed();
}

// Switches the line to another price level, then gives each SKU the price its spec has at that
// level.
QCoro::Task<> CartBatchOut::choosePriceLevel(int levelId) {
    QPointer<CartBatchOut> self(this);
    QPointer<CartGoods> line = goods_;
    if (!line)
        co_return;
    auto pricing = line->setsPriceType(levelId);
    co_await pricing;
    // Only the line matters after the wait, so the new prices are applied even when the editor is
    // gone by then.
    if (!line)
        co_return;
    for (const auto &spec : line->specList) {
        const int specId = *spec.id;
        const double price = line->getSpecPrice(specId);
        for (const auto &sku : line->skuList)
            if (sku->ids[SkuKey::spec] == specId && sku->cartState == 0) // a gift stays at 0
                sku->setCartPrice(price);
    }
    line->refreshTotal();
    Q_EMIT line->changed();
}
