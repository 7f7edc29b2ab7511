#include "pages/bill/cart/cart_batch_in.h"

#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "pages/bill/cart/cart_batch_common.h"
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

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <any>

using cart_batch::plus;
using cart_batch::setBatchQty;

namespace cart_batch_in {
namespace {
constexpr int kInMoreIcon = 57669;  // add
constexpr int kInCheckIcon = 58826; // check

// A row of three cells in the ratio 4 : 3 : 4.
QWidget *inCells(QWidget *left, QWidget *middle, QWidget *right, int height) {
    auto *row = new QWidget;
    auto *l = new FlexLayout(FlexAxis::row, row);
    l->setContentsMargins(10, 0, 10, 0);
    for (QWidget *w : {left, middle, right})
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(left, 4);
    l->addWidget(middle, 3);
    l->addWidget(right, 4);
    row->setFixedHeight(height);
    return row;
}
} // namespace
} // namespace cart_batch_in

using namespace cart_batch_in;

CartBatchIn::CartBatchIn(CartGoods *line, QWidget *parent) : QWidget(parent), goods_(line) {
    setObjectName(QStringLiteral("CartBatchIn"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    head_ = new CartBatchSpecHead(0, line, [this](const BillGoodsDataSpec &spec) {
        selectSpecId_ = *spec.id;
        selectSpecName_ = spec.name;
        redraw();
    });
    l->addWidget(head_);
    bodyLayout_ = new QVBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    l->addLayout(bodyLayout_);
    l->addStretch(1);
    if (line) {
        line->batchEdited = true;
        connect(line, &CartGoods::changed, this, [this] { redraw(); });
        // A typed 0 on the last batch may take the line off the bill.
        connect(line, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { redraw(); }); });
    }
    (void)loadData();
}

QCoro::Task<> CartBatchIn::loadData() {
    QPointer<CartBatchIn> self(this);
    if (goods_ && !goods_->specList.isEmpty()) {
        selectSpecId_ = *goods_->specList.first().id;
        selectSpecName_ = goods_->specList.first().name;
        head_->setSelectSpecId(selectSpecId_);
    }
    redraw();
    if (!goods_ || !goods_->bm || goods_->bm->typeId != 10) {
        loaded_ = true;
        co_return;
    }
    QPointer<CartGoods> line = goods_;
    auto loading = line->loadGoodsBatchInfo(line->bm->warehouse.id);
    co_await loading;
    if (self)
        self->loaded_ = true;
}

bool CartBatchIn::pricesMasked() const { return goods_ && goods_->pricesHidden(); }

double CartBatchIn::rowHeight() const { return goods_ && goods_->expState ? 65 : 55; }

void CartBatchIn::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    // Texts keep the colours they were made with: a new look redraws them.
    if ((e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange) && !redrawQueued_) {
        redrawQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            redrawQueued_ = false;
            redraw();
        });
    }
}

void CartBatchIn::redraw() {
    if (body_) {
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
    rows_.clear();
    count_ = nullptr;
    all_ = nullptr;
    more_ = nullptr;
    selectSku_.reset();
    // Goods without a spec offer nothing to edit.
    if (!goods_ || goods_->specList.isEmpty()) {
        body_ = new QWidget;
        auto *bl = new QVBoxLayout(body_);
        count_ = textView(QStringLiteral("共0个批次"), TST::note());
        count_->setObjectName(QStringLiteral("batchCount"));
        bl->addWidget(count_);
        bodyLayout_->addWidget(body_);
        body_->show();
        return;
    }
    GoodsSku *sku = goods_->findAddSku(cart_batch::specKey(selectSpecId_), {{SkuKey::spec, selectSpecName_}});
    selectSku_ = cart_batch::skuHeld(*goods_, sku);

    body_ = new QWidget;
    auto *bl = new QVBoxLayout(body_);
    bl->setContentsMargins(0, 0, 0, 10);
    bl->setSpacing(0);
    bl->addWidget(buildHeader());

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("batchList"));
    auto *ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    const QList<std::shared_ptr<GoodsBatch>> batchs = selectSku_ ? selectSku_->batchs : QList<std::shared_ptr<GoodsBatch>>();
    for (const auto &batch : batchs) {
        QWidget *row = buildRow(batch);
        rows_ << row;
        ll->addWidget(row);
    }
    ll->addStretch(1);
    // The list grows with new batches and does not shrink while the editor is open.
    listHeight_ = std::max(listHeight_, double(batchs.size()) * rowHeight());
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
    bodyLayout_->addWidget(body_);
    body_->show(); // now, not on the next turn: what the line holds shows at once
}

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
        all_ = new QtyEditor({.onAdd = [this] { addMultiItemQty(1); },
                              .onMinus = [this] { addMultiItemQty(-1); },
                              .onInput =
                                  [this](const QString &text) {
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
    QWidget *row = inCells(count_, caption, right, 60);
    row->setObjectName(QStringLiteral("batchHeader"));
    return row;
}

QWidget *CartBatchIn::buildRow(const std::shared_ptr<GoodsBatch> &batch) {
    const bool exp = goods_->expState;
    const bool check = goods_->bm && goods_->bm->typeId == 10;
    QStringList lines;
    lines << QStringLiteral("批号：┋") + batch->code + QStringLiteral("┋");
    if (exp)
        lines << QStringLiteral("生产日：┋") + batch->prodDate + QStringLiteral("┋");
    if (check)
        lines << QStringLiteral("库存数：┋") + roundToQty(batch->stockQty) + QStringLiteral("┋");
    else if (exp)
        lines << QStringLiteral("有效期：┋") + batch->expDate() + QStringLiteral("┋");
    const TextStyle mark = exp ? TextStyle{.fontWeight = 700, .color = ThemeColor::text()}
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
    if (check) {
        mid = takeStockWidget(*batch);
    } else if (pricesMasked()) {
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
                                   self->addBatchQty(batch, 1);
                                   if (self && self->selectSku_)
                                       cart_batch::refreshSkuQty(*self->selectSku_, self->goods_);
                               },
                               .onMinus = [self, batch] {
                                   if (!self)
                                       return;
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
                                   auto sku = self->selectSku_;
                                   self->editBatchQty(batch, strToDouble(text));
                                   if (sku)
                                       cart_batch::refreshSkuQty(*sku, self ? self->goods_.data() : nullptr);
                               },
                               .value = batch->qty(),
                               .iconColor = goods_->stateColor(),
                               .style = TextStyle{.fontSize = 13.6, .fontWeight = 700, .color = goods_->stateColor()}});
    qty->setObjectName(QStringLiteral("batchQty"));
    QWidget *row = inCells(left, middle, qty, int(rowHeight()));
    row->setObjectName(QStringLiteral("batchRow"));
    return row;
}

QWidget *CartBatchIn::takeStockWidget(const GoodsBatch &batch) {
    if (batch.qty() == 0)
        return new QWidget;
    if (batch.diffQty == 0)
        return new ExIconButton({.icon = kInCheckIcon, .text = nullptr, .iconSize = 16,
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

QCoro::Task<> CartBatchIn::openGoodsBatchInput(std::shared_ptr<GoodsBatch> batch) {
    QPointer<CartBatchIn> self(this);
    QPointer<CartGoods> line = goods_;
    std::shared_ptr<GoodsSku> sku = selectSku_;
    if (!line || !sku)
        co_return;
    const bool fresh = !batch;
    std::shared_ptr<GoodsBatch> templ = fresh ? std::make_shared<GoodsBatch>(sku.get()) : batch;
    auto *page = new CartBatchInput(line, templ);
    ToArgs args{.barrierDismissible = true};
    auto opening = Routes::inst().to(page, args);
    const std::any answer = co_await opening;
    if (!self || !line || !answer.has_value())
        co_return;
    const auto *list = std::any_cast<CartBatchInput::Result>(&answer);
    if (!list)
        co_return;
    CartBatchInput::Result got = *list;
    if (line->bm && line->bm->typeId == 10) {
        for (const auto &b : got) {
            for (const auto &stock : line->batchStockList) {
                if (stock.specId.value_or(0) == selectSpecId_ && stock.code == b->code && stock.prodDate == b->prodDate) {
                    b->stockQty = *stock.qty;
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
        batch->code = got.first()->code;
        setBatchQty(*batch, got.first()->qty());
        batch->prodDate = got.first()->prodDate;
    }
    cart_batch::refreshSkuQty(*sku, line);
}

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

void CartBatchIn::addBatchQty(const std::shared_ptr<GoodsBatch> &batch, double x) {
    const double q = plus(batch->qty(), x);
    if (q >= 0)
        setBatchQty(*batch, q);
    else
        Toast::show(QStringLiteral("不允许输入负数!"));
}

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
    if (x > 0)
        for (const auto &b : sku->batchs)
            editBatchQty(b, x);
    cart_batch::refreshSkuQty(*sku, goods_);
}

void CartBatchIn::delMultiItemQty() {
    std::shared_ptr<GoodsSku> sku = selectSku_;
    if (!sku)
        return;
    sku->batchs.clear();
    cart_batch::refreshSkuQty(*sku, goods_);
}

QCoro::Task<> CartBatchIn::editPrice() {
    QPointer<CartBatchIn> self(this);
    // Cost prices the user may not see are not offered for change either.
    if (!goods_ || pricesMasked())
        co_return;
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
    self->setCartGoodsPrice(specId, *text);
    line->refreshTotal();
    Q_EMIT line->changed();
}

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
