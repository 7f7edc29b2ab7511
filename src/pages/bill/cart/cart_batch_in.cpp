/*
 * Edits the batches of one cart line in place: handlers change the GoodsBatch objects held by
 * selectSku_, and there is no separate save step. redraw() rebuilds the body from that SKU, with a
 * header, a row per batch and a button for more. Quantity changes from the rows, the header and
 * the entry page end in cart_batch::refreshSkuQty, while a price change refreshes the line's total
 * and emits changed() itself. Code that waits for a page or dialog holds the editor in a QPointer
 * and the SKU in a shared_ptr, as either may be let go meanwhile.
 */
#include "pages/bill/cart/cart_batch_in.h"

#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "pages/bill/cart/cart_batch_input.h"
#include "util/bill_theme.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dashed_container.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/editor/number_editor.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/vanto/cart_batch_head.h"

#include <QTimer>
#include <QVBoxLayout>
#include <any>

using cart_batch::plus;
using cart_batch::setBatchQty;

namespace cart_batch_in {
namespace {
constexpr int kInMoreIcon = 59104; // add
constexpr int kInCheckIcon = 58906; // check mark

} // namespace
} // namespace cart_batch_in

using namespace cart_batch_in;

// A QCoro task runs at once up to its first real wait, so the body is already drawn when the
// constructor returns. The redraw() reached from here is this class's own, because its part of the
// object is the one under construction.
CartBatchIn::CartBatchIn(CartGoods *line, QWidget *parent) : CartBatchEditor(line, parent) {
    setObjectName(QStringLiteral("CartBatchIn"));
    (void)loadData();
}

// Draws first and loads afterwards, so the editor has content while the request is running. Type
// 10 is the stock check; other bills need no stock figures and count as loaded straight away.
QCoro::Task<> CartBatchIn::loadData() {
    QPointer<CartBatchIn> self(this);
    chooseFirstSpec();
    redraw();
    if (!goods_ || !goods_->bm || goods_->bm->typeId != 10) {
        loaded_ = true;
        co_return;
    }
    QPointer<CartGoods> line = goods_;
    auto loading = line->loadGoodsBatchInfo(line->bm->warehouse.id);
    co_await loading;
    // The editor may have been closed during the wait, and the flag is written only if it still
    // exists.
    if (self)
        self->loaded_ = true;
}

// Tracking expiry adds a production date line to the row, hence the 10 extra pixels. Both
// buildRow() and the list height in redraw() use this value, so they stay in step.
double CartBatchIn::rowHeight() const { return goods_ && goods_->expState ? 65 : 55; }

// Builds the whole body anew from the line's present state. Call it after anything that changes
// which SKU or batches are shown, since the old row and stepper pointers are dropped here.
void CartBatchIn::redraw() {
    // Cleared before the early return below, so the accessors give no widgets of an earlier body
    // when the line has no specs.
    rows_.clear();
    all_ = nullptr;
    more_ = nullptr;
    if (!goods_ || goods_->specList.isEmpty()) {
        // Without a SKU the handlers that work on selectSku_ return early, so nothing can be
        // edited in this state.
        selectSku_.reset();
        drawNoSpec(QStringLiteral("共0个批次"));
        return;
    }
    // Has to come before buildHeader() and the rows, which both read selectSku_.
    findSelectSku();
    QVBoxLayout *bl = newBody();
    bl->addWidget(buildHeader());

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("batchList"));
    auto *ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    // The list is taken by value, so the loop walks a fixed set of batches. A spec that has no SKU
    // gives an empty list: no rows, and a header that counts 0.
    const QList<std::shared_ptr<GoodsBatch>> batchs = selectSku_ ? selectSku_->batchs : QList<std::shared_ptr<GoodsBatch>>();
    for (const auto &batch : batchs) {
        QWidget *row = buildRow(batch);
        rows_ << row;
        ll->addWidget(row);
    }
    ll->addStretch(1);
    // The list grows with new batches and does not shrink while the editor is open.
    listHeight_ = std::max(listHeight_, double(batchs.size()) * rowHeight());
    // Three rows of 55 ask for 165; after one is deleted the minimum stays 165 and the stretch
    // fills the gap, so the button below doesn't jump.
    list->setMinimumHeight(int(listHeight_));
    bl->addWidget(list);

    auto *moreText = textView(QStringLiteral("更多批次"), TST::hint());
    more_ = new ExIconButton({.icon = kInMoreIcon, .text = moreText, .onPressed =
                                                                      [this] { (void)openGoodsBatchInput(); },
                              .infoStyle = ButtonInfoStyle::RIT, .iconSize = 18, .color = KitColor::secondaryText(),
                              .height = 36});
    more_->setObjectName(QStringLiteral("moreBatch"));
    auto *dashed = new DashedContainer(more_, {.color = KitColor::dashedLine(), .radius = 5});
    auto *moreRow = new QWidget;
    auto *ml = new QHBoxLayout(moreRow);
    ml->setContentsMargins(15, 10, 15, 0);
    ml->addWidget(dashed);
    bl->addWidget(moreRow);
    showBody();
}

// Builds the count, the middle caption and the stepper for all batches. The middle column is gain
// or loss on a stock check and the unit price otherwise, matching what buildRow() puts there.
QWidget *CartBatchIn::buildHeader() {
    const int n = selectSku_ ? int(selectSku_->batchs.size()) : 0;
    count_ = new SuperRichText({}, QStringLiteral("共") + QString::number(n) + QStringLiteral("个批次"),
                               {.style = TST::note()});
    count_->setObjectName(QStringLiteral("batchCount"));
    const bool check = goods_->bm && goods_->bm->typeId == 10;
    auto *caption = new SuperRichText({}, check ? QStringLiteral("盈亏数") : QStringLiteral("单价"),
                                      {.style = TST::note(), .textAlign = Qt::AlignCenter});
    QWidget *right = nullptr;
    if (n > 0) {
        // The stepper starts at 0 on each build because it holds a number to apply, not a total,
        // and at 0 it shows the hint text instead. Minus is enabled explicitly, since at 0 it must
        // still lower the batches.
        all_ = new QtyEditor({.onAdd = [this] { addMultiItemQty(1); },
                              .onMinus = [this] { addMultiItemQty(-1); },
                              .onInput =
                                  [this](const QString &text) {
                                      // Typing 5 sets the batches to 5, whereas 0 empties the
                                      // SKU's batch list.
                                      const double x = strToDouble(text);
                                      if (x != 0)
                                          updateMultiItemQty(x);
                                      else
                                          delMultiItemQty();
                                  },
                              .value = 0,
                              .showMinus = true,
                              .iconColor = goods_->stateColor(),
                              .style = TextStyle{.fontSize = 13.6, .fontWeight = 700, .color = goods_->stateColor()},
                              .zeroText = QStringLiteral("批量输入"),
                              .enableMinus = true});
        all_->setObjectName(QStringLiteral("allBatchQty"));
        right = all_;
    } else {
        right = new QWidget;
    }
    // The 4:3:4 shares are repeated in buildRow(); change both together or the captions no longer
    // stand over their columns.
    QWidget *row = cells({{count_, 4}, {caption, 3}, {right, 4}}, 60);
    row->setObjectName(QStringLiteral("batchHeader"));
    return row;
}

// Makes three cells: the batch text (tap to edit, long press to delete), the price or stock mark
// (tap to edit the price) and the quantity stepper. The callbacks hold the batch by shared_ptr, so
// it stays valid for them even after it has left the SKU.
QWidget *CartBatchIn::buildRow(const std::shared_ptr<GoodsBatch> &batch) {
    const bool exp = goods_->expState;
    const bool check = goods_->bm && goods_->bm->typeId == 10;
    QStringList lines;
    lines << QStringLiteral("批号：┋") + batch->code + QStringLiteral("┋");
    if (exp)
        lines << QStringLiteral("生产日：┋") + batch->prodDate + QStringLiteral("┋");
    // The stock quantity takes the place of the expiry date on a stock check, so a row has at most
    // three lines: number, production date and one of these two.
    if (check)
        lines << QStringLiteral("库存数：┋") + roundToQty(batch->stockQty) + QStringLiteral("┋");
    else if (exp)
        lines << QStringLiteral("有效期：┋") + batch->expDate() + QStringLiteral("┋");
    const TextStyle mark = exp ? TextStyle{.fontWeight = 700, .color = goods_->textColor()}
                               : TextStyle{.fontWeight = 700, .color = RGB::primary};
    auto *info = new SuperRichText({{QStringLiteral("┋"), mark}}, lines.join(u'\n'), {.style = TST::caption()});
    QPointer<CartBatchIn> self(this);
    auto *left = new ExIconButton({.text = info,
                                   .onPressed = [self, batch] {
                                       if (self)
                                           (void)self->openGoodsBatchInput(batch);
                                   },
                                   .onLongPress = [self, batch] {
                                       if (self)
                                           (void)self->delBatchInfo(batch);
                                   },
                                   .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                   .fillContent = true});
    left->setObjectName(QStringLiteral("batchInfo"));

    QWidget *mid = nullptr;
    // The order matters: a stock check shows its mark even where prices are hidden, and hidden
    // prices are masked before the cart state is looked at.
    if (check) {
        mid = takeStockWidget(*batch);
    } else if (goods_->pricesHidden()) {
        mid = new SuperRichText({}, QStringLiteral("***"), {.style = TST::note(), .textAlign = Qt::AlignCenter});
    } else if (goods_->cartState == 1) {
        mid = new QWidget;
    } else {
        const QString price = roundToPrice(goods_->getSpecPrice(selectSpecId_));
        mid = new SuperRichText({{QStringLiteral("┋"), {.fontSize = 13.6, .fontWeight = 700, .color = RGB::primary}}},
                                QStringLiteral("￥┋") + price + QStringLiteral("┋"),
                                {.style = TST::note(), .textAlign = Qt::AlignCenter});
    }
    auto *middle = new ExIconButton({.text = mid,
                                     .onPressed = [self] {
                                         if (self)
                                             (void)self->editPrice();
                                     },
                                     .fillContent = true});
    middle->setObjectName(QStringLiteral("batchPrice"));

    auto *qty = new QtyEditor({.onAdd = [self, batch] {
                                   if (!self)
                                       return;
                                   // The editor is looked up again after this call, as a quantity
                                   // change can have effects beyond the batch.
                                   self->addBatchQty(batch, 1);
                                   if (self && self->selectSku_)
                                       cart_batch::refreshSkuQty(*self->selectSku_, self->goods_);
                               },
                               .onMinus = [self, batch] {
                                   if (!self)
                                       return;
                                   // Stepping down from 1 asks whether to delete the batch instead
                                   // of leaving it at 0. From 3 it goes to 2 without asking; from
                                   // 0.5 the result would be -0.5, which addBatchQty() refuses.
                                   if (batch->qty() == 1) {
                                       (void)self->delBatchInfo(batch);
                                       return;
                                   }
                                   self->addBatchQty(batch, -1);
                                   if (self && self->selectSku_)
                                       cart_batch::refreshSkuQty(*self->selectSku_, self->goods_);
                               },
                               .onInput = [self, batch](const QString &text) {
                                   if (!self)
                                       return;
                                   // Held before the edit because typing 0 deletes the batch and
                                   // may take the SKU out of the line. The refresh then still has
                                   // a live object, and the line is passed as null if the editor
                                   // is gone.
                                   auto sku = self->selectSku_;
                                   self->editBatchQty(batch, strToDouble(text));
                                   if (sku)
                                       cart_batch::refreshSkuQty(*sku, self ? self->goods_.data() : nullptr);
                               },
                               .value = batch->qty(),
                               .iconColor = goods_->stateColor(),
                               .style = TextStyle{.fontSize = 13.6, .fontWeight = 700, .color = goods_->stateColor()}});
    qty->setObjectName(QStringLiteral("batchQty"));
    QWidget *row = cells({{left, 4}, {middle, 3}, {qty, 4}}, int(rowHeight()));
    row->setObjectName(QStringLiteral("batchRow"));
    return row;
}

// Shows how the counted quantity compares with the stock. With 10 in stock, a count of 12 has a
// diffQty of 2 and reads as a gain of 2; a count of 7 has -3 and reads as a loss of 3. The sign is
// carried by the word and the colour, so the number is shown positive.
QWidget *CartBatchIn::takeStockWidget(const GoodsBatch &batch) {
    // A batch with quantity 0 shows no mark, whatever its difference is.
    if (batch.qty() == 0)
        return new QWidget;
    if (batch.diffQty == 0)
        // Not pressable itself: a tap goes on to the price cell around it.
        return new ExIconButton({.icon = kInCheckIcon, .text = nullptr, .enabled = false, .iconSize = 16,
                                 .color = KitColor::secondaryText()});
    const bool gain = batch.diffQty > 0;
    const QString n = roundToQty(gain ? batch.diffQty : -batch.diffQty);
    const TextStyle mark{.fontSize = 13.6, .fontWeight = 700, .color = gain ? BillColor::warning() : BillColor::gift()};
    auto *t = new SuperRichText({{QStringLiteral("┋"), mark}},
                                (gain ? QStringLiteral("盈: ┋") : QStringLiteral("亏: ┋")) + n + QStringLiteral("┋"),
                                {.style = TST::caption(), .textAlign = Qt::AlignCenter});
    t->setObjectName(QStringLiteral("stockMark"));
    return t;
}

// Opens the entry page and merges its answer into the SKU that was chosen at the time of opening.
// The batch is passed by value so that it lives in the coroutine through the wait; a null one
// means new batches.
QCoro::Task<> CartBatchIn::openGoodsBatchInput(std::shared_ptr<GoodsBatch> batch) {
    QPointer<CartBatchIn> self(this);
    QPointer<CartGoods> line = goods_;
    std::shared_ptr<GoodsSku> sku = selectSku_;
    if (!line || !sku)
        co_return;
    const bool fresh = !batch;
    // For new batches this is only a template that tells the page its SKU; it is not added to the
    // list itself. For an edit the page gets the real batch but returns a separate object.
    std::shared_ptr<GoodsBatch> templ = fresh ? std::make_shared<GoodsBatch>(sku.get()) : batch;
    auto *page = new CartBatchInput(line, templ);
    ToArgs args{.barrierDismissible = true};
    if (ENV::isDesktopApp) {
        // A floating window as tall as the card, with room for its frame.
        args.width = page->sizeHint().width();
        args.height = page->sizeHint().height() + 30;
    }
    auto opening = Routes::inst().to(page, args);
    const std::any answer = co_await opening;
    // An empty answer means the page was left without saving, and then nothing in the line
    // changes.
    if (!self || !line || !answer.has_value())
        co_return;
    // The pointer form of any_cast gives null for another type instead of throwing, so the type
    // here has to match exactly what CartBatchInput::save() wraps.
    const auto *list = std::any_cast<CartBatchInput::Result>(&answer);
    if (!list)
        co_return;
    CartBatchInput::Result got = *list;
    // Typed batches know nothing of the warehouse, so the stock figures loaded by loadData() are
    // joined on here before the batches enter the SKU.
    if (line->bm && line->bm->typeId == 10) {
        for (const auto &b : got) {
            for (const auto &stock : line->batchStockList) {
                // Spec, number and production date must all agree, since one number can occur with
                // several dates. A stock entry without a spec counts as spec 0, and the first
                // match ends the search.
                if (stock.specId.value_or(0) == selectSpecId_ && stock.code == b->code && stock.prodDate == b->prodDate) {
                    b->stockQty = *stock.qty;
                    // Subtracted as decimals, because doubles would give 0.19999999999999998 for a
                    // count of 0.3 against a stock of 0.1, and takeStockWidget() compares the
                    // difference with exactly 0.
                    b->diffQty = (BillMath::dec(b->qty()) - BillMath::dec(b->stockQty)).toDouble();
                    break;
                }
            }
        }
    }
    if (fresh) {
        for (const auto &b : got)
            sku->batchs.append(b);
    } else if (got.size() == 1) {
        // The fields are copied into the existing object rather than swapping it, so its id, its
        // place in the list and the pointers held by the rows stay good.
        batch->code = got.first()->code;
        setBatchQty(*batch, got.first()->qty());
        batch->prodDate = got.first()->prodDate;
    }
    cart_batch::refreshSkuQty(*sku, line);
}

// Sets a typed quantity: above 0 it is stored, 0 deletes the batch, and below 0 a toast is shown
// and nothing changes. The caller has to refresh the SKU afterwards.
void CartBatchIn::editBatchQty(const std::shared_ptr<GoodsBatch> &batch, double x) {
    if (x > 0) {
        setBatchQty(*batch, x);
    } else if (x == 0) {
        if (GoodsSku *sku = batch->sku)
            sku->delBatch(batch->id); // the SKU, even the line, may go
    } else {
        Toast::show(QStringLiteral("不允许输入负数!"));
    }
}

// Steps a quantity by x. Unlike a typed 0, a step that lands on 0 keeps the batch, and one that
// would fall below 0 is refused with a toast. Refreshing the SKU is left to the caller.
void CartBatchIn::addBatchQty(const std::shared_ptr<GoodsBatch> &batch, double x) {
    const double q = plus(batch->qty(), x);
    if (q >= 0)
        setBatchQty(*batch, q);
    else
        Toast::show(QStringLiteral("不允许输入负数!"));
}

// Deletes one batch after the user confirms. The SKU is fixed before the question, so the answer
// applies to the list the batch was shown in even if another spec is chosen meanwhile.
QCoro::Task<> CartBatchIn::delBatchInfo(std::shared_ptr<GoodsBatch> batch) {
    QPointer<CartBatchIn> self(this);
    std::shared_ptr<GoodsSku> sku = selectSku_;
    auto asking = showConfirmDialog(QStringLiteral("确认删除当前批次吗？"));
    const bool yes = co_await asking;
    if (!self || !yes || !sku)
        co_return;
    // The SKU stays in the line even without a batch.
    sku->batchs.removeIf([&](const auto &b) { return b == batch; });
    cart_batch::refreshSkuQty(*sku, self->goods_);
}

// Steps the batches together, passing over those that would go negative. With quantities 3, 1 and
// 0.5, a step of -1 gives 2, 0 and 0.5; checking beforehand spares the user a toast for the
// skipped one.
void CartBatchIn::addMultiItemQty(double x) {
    std::shared_ptr<GoodsSku> sku = selectSku_;
    if (!sku)
        return;
    for (const auto &b : sku->batchs)
        if (plus(b->qty(), x) >= 0)
            addBatchQty(b, x);
    cart_batch::refreshSkuQty(*sku, goods_);
}

void CartBatchIn::updateMultiItemQty(double x) {
    std::shared_ptr<GoodsSku> sku = selectSku_;
    if (!sku)
        return;
    // Only positive numbers go through. That keeps editBatchQty() off its deleting branch, which
    // could change the list while this loop is walking it.
    if (x > 0)
        for (const auto &b : sku->batchs)
            editBatchQty(b, x);
    cart_batch::refreshSkuQty(*sku, goods_);
}

void CartBatchIn::delMultiItemQty() {
    std::shared_ptr<GoodsSku> sku = selectSku_;
    if (!sku)
        return;
    // Empties the list without asking. The SKU itself is kept, and the local pointer holds it
    // through the refresh.
    sku->batchs.clear();
    cart_batch::refreshSkuQty(*sku, goods_);
}

// Asks for a new unit price of the chosen spec and writes it to the line.
QCoro::Task<> CartBatchIn::editPrice() {
    QPointer<CartBatchIn> self(this);
    // Cost prices the user may not see are not offered for change either.
    if (!goods_ || goods_->pricesHidden())
        co_return;
    // Remembered before the dialog opens, so the price goes to the spec that was shown even if the
    // choice changes during the wait.
    const int specId = selectSpecId_;
    auto *title = new SuperRichText({}, QStringLiteral("修改单价"), {.style = TST::content(), .textAlign = Qt::AlignCenter});
    InputDialogArgs a{.decimalPlaces = Firm::config ? std::optional<int>(*Firm::config->decimalPrice) : std::nullopt,
                      .iniValue = roundToPrice(goods_->getSpecPrice(specId)),
                      .keyboardType = KeyboardType::decimal,
                      .maxLength = 8};
    auto asking = showInputDialog(title, std::move(a));
    const std::optional<QString> text = co_await asking;
    if (!self || !text || !self->goods_)
        co_return;
    QPointer<CartGoods> line = self->goods_;
    // The price goes in first, then the total is worked out from it, and the signal comes last so
    // that listeners read finished values.
    self->setCartGoodsPrice(specId, *text);
    line->refreshTotal();
    Q_EMIT line->changed();
}

// Writes the price to the SKU, if the line has one for this spec, and to the matching entry of
// specList, which exists without a SKU too. goods_ must not be null; editPrice() checks that.
void CartBatchIn::setCartGoodsPrice(int specId, const QString &text) {
    const double p = strToDouble(text);
    if (GoodsSku *sku = goods_->findSku(cart_batch::specKey(specId))) {
        sku->price = p;
        sku->setCartPrice(p); // list price = discounted price: discount 1
    }
    for (auto &spec : goods_->specList)
        if (*spec.id == specId)
            spec.price = p;
}
