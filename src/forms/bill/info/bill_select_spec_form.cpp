/*
 * Lists the SKUs of one goods line with stock, price and quantity, and lets the keyboard, taps or
 * a typed number change the quantities. Each change goes into itemList_ first and the row's texts
 * are then rebuilt from it, so the rows widget is only a view. A warehouse pick reloads the stock
 * figures alone, and saveData hands the items back to the line.
 */
#include "forms/bill/info/bill_select_spec_form.h"

#include "forms/bill/info/bill_select_head.h"
#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

BillSelectSpecForm::BillSelectSpecForm(CartGoods &goods, BM &bm, QWidget *parent)
    : QWidget(parent), goods_(goods), bm_(bm) {
    setObjectName(QStringLiteral("BillSelectSpecForm"));
    currWhseId_ = bm.warehouse.id.value_or(0);
    itemList_ = BillGoodsItem::initSkuList(goods);
    colors_ = !goods.colorList.isEmpty();
    sizes_ = !goods.sizeList.isEmpty();
    masked_ = billSelectPriceMasked(bm.typeId);

    QPointer<BillSelectSpecForm> self(this);
    head_ = new BillSelectHead({.goods = &goods, .whseId = currWhseId_, .onChanged = [self](std::optional<int> id) {
                                    if (self)
                                        (void)self->changeStockWhse(id);
                                }});
    // Titles and rowTexts must keep the same columns in the same order. rowTexts gives one text
    // more, the quantity, which has no title in this list.
    QStringList titles{QStringLiteral("规格")};
    if (colors_)
        titles << (Firm::config ? *Firm::config->colorTypeName : QStringLiteral("颜色"));
    if (sizes_)
        titles << (Firm::config ? *Firm::config->sizeTypeName : QStringLiteral("尺码"));
    titles << QStringLiteral("库存") << QStringLiteral("单价");
    rows_ = new BillSelectRows(titles, true);
    QList<QStringList> texts;
    for (const BillGoodsItem &item : itemList_)
        texts << rowTexts(item);
    rows_->setRows(texts);
    rows_->onStep = [this](int row, int delta) { addItemQty(delta, row); };
    rows_->onActivate = [this](int row) {
        // a quick pick: a row at 0 is taken once
        if (itemList_[row].qty == 0)
            addItemQty(1, row);
        // Saves every row, not just the activated one: a row at 0 goes in as 1, a row at 3 stays
        // 3.
        saveData();
    };
    rows_->onQtyTap = [this](int row) { (void)askQty(row); };

    layBillSelectDialog(this, head_, {rows_}, true,
                        billSelectFooter(QStringLiteral("操作说明：↑ ↓ 键选择，→ ←左右键增减，Enter保存"),
                                         {billSelectSaveButton(this, [this] { saveData(); })}));
    BillSelectHead::fitWindow(this);
    // Runs once the event loop is back, after the constructor has finished, so that the list
    // starts with its first row current and holding the keys.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->rows_->setCurrent(0);
        self->rows_->setFocus(Qt::OtherFocusReason);
    });
}

QSize BillSelectSpecForm::sizeHint() const {
    // Up to 16 rows count in full; with 20 rows of height 30 the body asks for 480, not 600.
    const int body = std::min(rows_->contentHeight(), rows_->rowHeight() * 16);
    return QSize(800, head_->sizeHint().height() + 6 + body + 2 + 48);
}

QStringList BillSelectSpecForm::rowTexts(const BillGoodsItem &item) const {
    QStringList t{item.names.value(SkuKey::spec)};
    if (colors_)
        t << item.names.value(SkuKey::color);
    if (sizes_)
        t << item.names.value(SkuKey::size);
    t << roundToTotal(item.stockQty) << (masked_ ? QStringLiteral("***") : roundToPrice(item.price))
      << roundToQty(item.qty, {.emptyZero = true});
    return t;
}

void BillSelectSpecForm::addItemQty(double value, int index) {
    if (index < 0 || index >= itemList_.size())
        return;
    BillGoodsItem &item = itemList_[index];
    item.qty = strToDouble(doubleToStr(item.qty + value)); // no binary noise from repeated steps
    rows_->setRow(index, rowTexts(item));
}

QCoro::Task<> BillSelectSpecForm::askQty(int index) {
    QPointer<BillSelectSpecForm> self(this);
    AskTextArgs args{.title = QStringLiteral("输入数量"), .iniValue = doubleToStr(itemList_[index].qty)};
    const std::optional<QString> text = co_await UiService::askText(std::move(args));
    if (!self || !text)
        co_return;
    double qty = 0;
    try {
        qty = strToDouble(*text);
    } catch (const std::exception &) {
        qty = 0; // unreadable text reads as 0
    }
    // The typed number is a new total, while addItemQty takes a step: 5 typed over 3 becomes a
    // step of 2. A cancelled dialog has already returned and leaves the quantity alone.
    addItemQty(qty - itemList_[index].qty, index);
}

void BillSelectSpecForm::saveData() {
    // Rows at 0 are posted too. The total is refreshed once, after the last item is in.
    for (const BillGoodsItem &item : itemList_)
        goods_.postBillGoodsItem(item);
    bm_.refreshTotal();
    ModalRoute::closeOwn(this, true);
}

QCoro::Task<> BillSelectSpecForm::changeStockWhse(std::optional<int> whseId) {
    // This returns before the generation is raised, so a reply still under way for an earlier pick
    // is taken.
    if (!whseId)
        co_return; // un-marked: the column keeps what it shows
    QPointer<BillSelectSpecForm> self(this);
    const quint64 generation = ++stockGeneration_;
    currWhseId_ = *whseId;
    auto loading = BM::loadBillGoodsStockDetail(goods_.id, *whseId);
    const QList<GoodsStockDetailData> stock = co_await loading;
    // an older pick's reply, or the dialog gone
    if (!self || generation != stockGeneration_)
        co_return;
    // Cleared first, so a SKU that the reply doesn't mention shows 0 and not the previous
    // warehouse's stock.
    for (BillGoodsItem &item : itemList_)
        item.stockQty = 0;
    for (const GoodsStockDetailData &d : stock) {
        for (BillGoodsItem &item : itemList_) {
            // An id missing on either side counts as 0, so goods without colours or sizes still
            // match on the spec.
            if (item.ids.value(SkuKey::spec) == d.specId.value_or(0) &&
                item.ids.value(SkuKey::color) == d.colorId.value_or(0) &&
                item.ids.value(SkuKey::size) == d.sizeId.value_or(0)) {
                item.stockQty = d.qty.value_or(0);
                break;
            }
        }
    }
    QList<QStringList> texts;
    for (const BillGoodsItem &item : itemList_)
        texts << rowTexts(item);
    rows_->setRows(texts);
}
