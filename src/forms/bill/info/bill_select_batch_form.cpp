/*
 * Lets the user pick one stock batch for a SKU and closes with that batch as the result. The
 * constructor lays out the dialog and starts `initList`, which loads the batches into `itemList_`.
 * `showRows` turns that list into table rows in the same order, and `pick` relies on this to map a
 * row back to its batch. Choosing another warehouse in the head runs `changeStockWhse`, which
 * renews the quantities but keeps the set of batches.
 */
#include "forms/bill/info/bill_select_batch_form.h"

#include "forms/bill/info/bill_select_head.h"
#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "util/date_utils.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/text/super_rich_text.h"

#include <QPointer>
#include <QVBoxLayout>

QString BillSelectBatchForm::expiryOf(const QString &prodDate, int expDays) {
    // Adds the shelf days to the production date: 30 January and 5 days give 4 February. An empty
    // or unreadable date gives an empty text, not an error.
    if (prodDate.isEmpty())
        return QString();
    std::optional<QDateTime> date;
    try {
        date = strToTime(prodDate);
    } catch (const std::exception &) {
        return QString();
    }
    // strict: a month 13 must not roll over into the next year
    if (!date || !date->isValid() || !QDate::fromString(prodDate.left(10), QStringLiteral("yyyy-MM-dd")).isValid())
        return QString();
    return timeToStr(date->addDays(expDays));
}

BillSelectBatchForm::BillSelectBatchForm(CartGoods &goods, GoodsSku &sku, BM &bm, QWidget *parent)
    : QWidget(parent), goods_(goods) {
    setObjectName(QStringLiteral("BillSelectBatchForm"));
    // The keys and names are copied, so nothing needs `sku` once the constructor has returned.
    for (int k : {SkuKey::spec, SkuKey::size, SkuKey::color}) {
        ids_[k] = sku.ids[k];
        names_[k] = sku.names[k];
    }
    // 0 stands for no warehouse, and `initList` turns it back into an empty optional for the load.
    currWhseId_ = bm.warehouse.id.value_or(0);
    QPointer<BillSelectBatchForm> self(this);
    head_ = new BillSelectHead({.goods = &goods, .whseId = currWhseId_, .onChanged = [self](std::optional<int> id) {
                                    if (self)
                                        (void)self->changeStockWhse(id);
                                }});
    QStringList titles{QStringLiteral("规格")};
    // `rowTexts` adds its cells under the same conditions and in the same order; a change here
    // must be made there too, or the columns shift.
    if (goods.batchState)
        titles << QStringLiteral("批号");
    if (goods.expState)
        titles << QStringLiteral("生产日期") << QStringLiteral("到期日期");
    titles << QStringLiteral("库存");
    rows_ = new BillSelectRows(titles, false);
    rows_->onActivate = [this](int row) { pick(row); };
    auto *empty = new SuperRichText({}, QStringLiteral("无批次可供选择"),
                                    {.style = TextStyle{.fontSize = 14.2, .color = KitColor::accent()},
                                     .textAlign = Qt::AlignCenter});
    empty->setObjectName(QStringLiteral("noBatch"));
    empty->hide();
    empty_ = empty;

    layBillSelectDialog(this, head_, {rows_, empty_}, true, nullptr);
    (void)initList();
}

QSize BillSelectBatchForm::sizeHint() const {
    // The empty notice takes 80; otherwise the body grows with its rows up to the height of 12.
    const int body = empty_->isVisible() ? 80 : std::min(rows_->contentHeight(), rows_->rowHeight() * 12);
    return QSize(700, head_->sizeHint().height() + 6 + body + 2 + 40);
}

QStringList BillSelectBatchForm::rowTexts(const BillGoodsItem &item) const {
    QStringList t{item.names.value(SkuKey::spec)};
    if (goods_.batchState)
        t << item.batchCode;
    if (goods_.expState)
        t << item.prodDate << item.expDate;
    t << roundToTotal(item.stockQty);
    return t;
}

void BillSelectBatchForm::showRows() {
    QList<QStringList> texts;
    for (const BillGoodsItem &item : itemList_)
        texts << rowTexts(item);
    rows_->setRows(texts);
    const bool none = itemList_.isEmpty();
    rows_->setVisible(!none);
    empty_->setVisible(none);
    updateGeometry();
}

QCoro::Task<> BillSelectBatchForm::initList() {
    QPointer<BillSelectBatchForm> self(this);
    // `goods_` is only a reference, so this pointer tells whether the line still exists after the
    // load.
    QPointer<CartGoods> line(&goods_);
    auto loading = goods_.loadGoodsBatchInfo(currWhseId_ ? std::optional<int>(currWhseId_) : std::nullopt);
    const QList<StockGoodsBatchData> batches = co_await loading;
    if (!self || !line)
        co_return;
    // A batch without a spec id counts as spec 0, here and in `changeStockWhse`.
    const int specId = ids_.value(SkuKey::spec);
    for (const StockGoodsBatchData &b : batches) {
        // another unit's batch is not this SKU's to take
        if (b.specId.value_or(0) != specId)
            continue;
        BillGoodsItem item;
        item.ids = ids_;
        item.names = names_;
        item.batchCode = b.code;
        item.prodDate = b.prodDate;
        item.expDate = expiryOf(b.prodDate, goods_.expDays);
        item.stockQty = b.qty.raw().value_or(0);
        itemList_.append(item);
    }
    loaded_ = true;
    showRows();
    BillSelectHead::fitWindow(this);
    if (!itemList_.isEmpty()) {
        // The first batch is made current and the table focused, so the keyboard works at once;
        // this needs the rows that `showRows` has set.
        rows_->setCurrent(0);
        rows_->setFocus(Qt::OtherFocusReason);
    }
}

void BillSelectBatchForm::pick(int index) {
    if (index < 0 || index >= itemList_.size())
        return;
    ModalRoute::closeOwn(this, itemList_[index]);
}

QCoro::Task<> BillSelectBatchForm::changeStockWhse(std::optional<int> whseId) {
    if (!whseId)
        co_return;
    QPointer<BillSelectBatchForm> self(this);
    QPointer<CartGoods> line(&goods_);
    // Each change takes a new number, so a late answer is dropped: if a second change starts while
    // the first loads, the counter has moved on and the first one's stock is ignored.
    const quint64 generation = ++stockGeneration_;
    currWhseId_ = *whseId;
    auto loading = goods_.loadGoodsBatchInfo(*whseId);
    const QList<StockGoodsBatchData> batches = co_await loading;
    if (!self || !line || generation != stockGeneration_)
        co_return;
    // All quantities are cleared first, because a batch missing from the new warehouse's answer
    // has no stock there and would otherwise keep the old figure.
    for (BillGoodsItem &item : itemList_)
        item.stockQty = 0;
    const int specId = ids_.value(SkuKey::spec);
    for (const StockGoodsBatchData &b : batches) {
        for (BillGoodsItem &item : itemList_) {
            // Spec, production date and code must all agree, and the first match takes the
            // quantity. A batch found only in the new warehouse matches nothing and is not added.
            if (specId == b.specId.value_or(0) && item.prodDate == b.prodDate && item.batchCode == b.code) {
                item.stockQty = b.qty.raw().value_or(0);
                break;
            }
        }
    }
    showRows();
}
