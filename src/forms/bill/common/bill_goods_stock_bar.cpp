/*
 * Builds the bar at the head of a line dialog: the goods' code and name, the shelf life when the
 * goods has one, and a scrolling row of stock chips. The constructor lays out an empty chip row
 * and starts load(), a coroutine that fills rows_ when the stock reply arrives and then calls
 * rebuildChips(). A tap changes marked_, redraws the chips and reports the new mark through
 * onChanged. What runs after the constructor works from copied members, not from the goods
 * pointer.
 */
#include "forms/bill/common/bill_goods_stock_bar.h"

#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

BillGoodsStockBar::BillGoodsStockBar(BillGoodsStockBarArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("billGoodsStockBar"));
    if (args_.whseId != 0)
        marked_ = args_.whseId;
    // The line may leave the bill before a late stock reply: keep what the chips need.
    if (args_.goods) {
        goodsId_ = args_.goods->id;
        unitName_ = args_.goods->unitName;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *top = new QWidget(this);
    top->setFixedHeight(50);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 40, 0);
    const CartGoods *g = args_.goods;
    const TextStyle text{.fontSize = 14.2, .color = ThemeColor::text()};
    auto *name = new SuperRichText({{QStringLiteral("┋"), {.fontWeight = 700}}},
                                   QStringLiteral("┋") + (g ? g->code : QString()) + QStringLiteral("┋ ")
                                       + (g ? g->name : QString()),
                                   {.style = text, .maxLines = 2, .overflow = TextOverflow::ellipsis}, top);
    name->setObjectName(QStringLiteral("stockBarGoods"));
    topRow->addWidget(name, 1);
    if (g && g->expState) {
        auto *life = new SuperRichText({{QStringLiteral("┋"), {.fontWeight = 700}}},
                                       QStringLiteral("（保质期：┋%1┋ 天）").arg(g->expDays),
                                       {.style = TextStyle{.fontSize = 12, .color = ThemeColor::hint()},
                                        .textAlign = Qt::AlignRight},
                                       top);
        life->setObjectName(QStringLiteral("stockBarShelfLife"));
        topRow->addWidget(life, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    column->addWidget(top);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(40);
    auto *chips = new QWidget;
    chipRow_ = new QHBoxLayout(chips);
    chipRow_->setContentsMargins(0, 0, 0, 0);
    chipRow_->setSpacing(10);
    // The stretch stays behind the chips: rebuildChips() inserts by index in front of it, which
    // keeps them packed to the left.
    chipRow_->addStretch(1);
    scroll->setWidget(chips);
    column->addWidget(scroll);
    // Not awaited: load() runs up to its first suspension here and finishes later. It has to come
    // last, because a reply that is ready at once would go straight on to use chipRow_.
    auto t = load();
    Q_UNUSED(t);
}

QCoro::Task<> BillGoodsStockBar::load() {
    // The dialog can be closed while the request is pending. The guard is taken before the
    // co_await and checked after it, before a member is touched.
    QPointer<BillGoodsStockBar> self(this);
    if (!goodsId_)
        co_return;
    QList<GoodsStockDistributeData> rows = co_await BM::loadBillGoodsStockList(*goodsId_);
    if (!self)
        co_return;
    rows_ = std::move(rows);
    loaded_ = true;
    rebuildChips();
}

void BillGoodsStockBar::rebuildChips() {
    // A press arrives here through tapChip() from the pressed chip's own handler, so that chip
    // must not be destroyed at once; deleteLater() waits until control is back in the event loop.
    for (ExIconButton *c : chips_)
        c->deleteLater();
    chips_.clear();
    const QString unit = unitName_;
    for (const GoodsStockDistributeData &row : rows_) {
        const int id = row.whseId.value_or(0);
        const bool marked = marked_ && *marked_ == id;
        const QColor textColor = marked && !ENV::isDark ? *TST::onPrimary().color : ThemeColor::text();
        const QString caption = row.whseName.value_or(QString()) + QStringLiteral("：")
                              + roundToQty(row.qty.value_or(0)) + QLatin1Char(' ') + unit;
        auto *chip = new ExIconButton({.text = textView(caption, {.fontSize = 13, .color = textColor}),
                                       .onPressed = [this, id] { tapChip(id); },
                                       .padding = Insets{6, 3, 6, 3},
                                       .backgroundColor = marked ? RGB::deepPrimary : ThemeColor::secondaryHeader(),
                                       .borderRadius = Radii::all(6)});
        chip->setProperty("whseId", id);
        // chips_ was emptied above, so its size counts the new chips only: the first goes to index
        // 0, the second to 1, ahead of old chips still waiting for deletion.
        chipRow_->insertWidget(int(chips_.size()), chip);
        chips_.append(chip);
    }
}

void BillGoodsStockBar::tapChip(int whseId) {
    if (marked_ && *marked_ == whseId)
        marked_.reset();
    else
        marked_ = whseId;
    // Redrawn before the callback, so a listener that asks for chips() already gets the new ones.
    rebuildChips();
    if (args_.onChanged)
        args_.onChanged(marked_);
}
