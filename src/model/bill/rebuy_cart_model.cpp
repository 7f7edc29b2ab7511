/*
 * Gathers goods into lines that stay outside the bill until they are saved into it. Lines are
 * found or built by goods id or by the row id of an earlier bill, and new ones go to the front of
 * goodsList. The quantity setters work on the default-spec SKU and then refresh the sums, which
 * emits changed(). Saving hands over the lines that hold SKUs, notes which bill line belongs to
 * which row and recomputes the bill; findAddCartGoodsByRowId reads those notes to reuse the line
 * ids.
 */
#include "model/bill/rebuy_cart_model.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_math.h"
#include "model/bill/bill_model.h"

#include <QPointer>

CartModel::CartModel(BM *bill) : bm(bill) {}

CartModel::~CartModel() = default;

void CartModel::refreshTotal() {
    BillMath::Sum sumQty, sumTotal, sumCartTotal;
    // Shared by the lines of this one pass; a line must recompute before its figures are added.
    BillMath::DigitsMemo digits;
    for (const auto &line : goodsList) {
        line->refreshTotal(&digits);
        sumQty += line->qty;
        sumTotal += line->total;
        sumCartTotal += line->cartTotal;
    }
    qty = sumQty.rounded(BillDecimals::qty());
    total = sumTotal.rounded(BillDecimals::total());
    cartTotal = sumCartTotal.rounded(BillDecimals::total());
    Q_EMIT changed();
}

void CartModel::saveToBill() {
    for (const auto &line : goodsList)
        if (!line->skuList.isEmpty())
            bm->addCartGoods(line);
    // Only rows whose line still exists and holds a SKU are recorded, so an emptied line leaves an
    // earlier record as it was.
    for (auto it = rowLines_.cbegin(); it != rowLines_.cend(); ++it)
        if (const std::shared_ptr<CartGoods> line = it.value().lock(); line && !line->skuList.isEmpty())
            bm->rebuyRowLines.insert(it.key(), line->autoId);
    bm->refreshTotal();
}

QCoro::Task<std::shared_ptr<CartGoods>> CartModel::findAddCartGoods(int goodsId) {
    for (const auto &line : goodsList)
        if (line->id == goodsId)
            co_return line;
    // The cart may be destroyed during the wait; the line is then still returned, but no member is
    // touched.
    QPointer<CartModel> self(this);
    auto made = bm->newCartGoods(false, goodsId);
    std::shared_ptr<CartGoods> line = co_await made;
    if (!self || !line)
        co_return line;
    putFirst(line);
    co_return line;
}

std::shared_ptr<CartGoods> CartModel::findAddCartGoodsByRowId(const BillGoodsData &goods, int rowId) {
    if (std::shared_ptr<CartGoods> known = lineOfRow(rowId))
        return known;
    std::shared_ptr<CartGoods> line = putFirst(bm->buildCartGoods(goods, false));
    if (!line)
        return line;
    rowLines_.insert(rowId, line);
    // The earlier line taken into the bill before keeps its place there.
    if (const auto known = bm->rebuyRowLines.constFind(rowId); known != bm->rebuyRowLines.constEnd())
        for (const auto &l : bm->cartGoodsList)
            if (l->autoId == *known)
                line->autoId = *known;
    return line;
}

double CartModel::getCartQtyByRowId(int rowId) const {
    const std::shared_ptr<CartGoods> line = lineOfRow(rowId);
    return line ? line->qty : 0;
}

std::shared_ptr<CartGoods> CartModel::findAddCartSingleGoods(const BillGoodsData &goods) {
    // A record without an id matches nothing here, so it gets a new line.
    for (const auto &line : goodsList)
        if (goods.id.isSet() && line->id == *goods.id)
            return line;
    return putFirst(bm->buildCartGoods(goods, false));
}

void CartModel::updateSingleSkuQty(double newQty, const BillGoodsData &goods) {
    const std::shared_ptr<CartGoods> line = findAddCartSingleGoods(goods);
    if (!line)
        return;
    GoodsSku *sku = line->findAddSku(SkuIds{{SkuKey::spec, goods.defaultSpecId.value_or(0)}},
                                     SkuNames{{SkuKey::spec, goods.defaultSpecName}});
    sku->setQty(newQty);
    refreshTotal();
}

void CartModel::addSingleSkuQty(double change, const BillGoodsData &goods) {
    if (const std::shared_ptr<CartGoods> line = findAddCartSingleGoods(goods))
        addSingleCartGoods(change, *line);
}

void CartModel::addSingleCartGoods(double change, CartGoods &line) {
    GoodsSku *sku = line.findAddSku(SkuIds{{SkuKey::spec, line.defaultSpecId.value_or(0)}},
                                    SkuNames{{SkuKey::spec, line.defaultSpecName}});
    // Added as decimals: 0.1 and 0.2 give 0.3, which plain doubles would miss.
    sku->setQty((BillMath::dec(sku->qty()) + BillMath::dec(change)).toDouble());
    refreshTotal();
}

std::shared_ptr<CartGoods> CartModel::lineOfRow(int rowId) const {
    const std::shared_ptr<CartGoods> line = rowLines_.value(rowId).lock();
    // A line taken out of goodsList counts as gone even while something else holds it, so its row
    // gets a new line next time.
    return line && goodsList.contains(line) ? line : nullptr;
}

std::shared_ptr<CartGoods> CartModel::putFirst(std::shared_ptr<CartGoods> line) {
    if (line)
        goodsList.prepend(line);
    return line;
}
