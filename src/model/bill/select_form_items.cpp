/*
 * Turns a bill line's specs, colours and sizes into editable items, one for each combination.
 * initSkuList walks the lists and itemOf fills an item, from the line's SKU when there is one and
 * otherwise from the spec's price, rounded to the price decimals. Dimensions the line lacks are
 * passed as null and become id 0 with an empty name, so the key is complete either way.
 */
#include "model/bill/select_form_items.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_math.h"

namespace {

BillGoodsItem itemOf(const CartGoods &line, const BillGoodsDataSpec &spec, const BillGoodsDataColor *color,
                     const BillGoodsDataSize *size) {
    const int specId = spec.id.raw().value_or(0);
    const int colorId = color ? color->id.raw().value_or(0) : 0;
    const int sizeId = size ? size->id.raw().value_or(0) : 0;
    BillGoodsItem item;
    item.ids = {{SkuKey::spec, specId}, {SkuKey::color, colorId}, {SkuKey::size, sizeId}};
    item.names = {{SkuKey::spec, spec.name},
                  {SkuKey::color, color ? color->name : QString()},
                  {SkuKey::size, size ? size->name : QString()}};
    // The dialog posts its price back as the SKU's discounted price: a SKU on
    // the line offers the price it has now, so saving unchanged keeps its
    // discount; a gift line offers nothing but gifts at 0.
    if (const GoodsSku *sku = line.findSkuFromId(specId, {.colorId = colorId, .sizeId = sizeId})) {
        item.price = sku->cartPrice();
        item.qty = sku->qty();
    } else if (line.cartState == 0) {
        item.price = BillMath::round(spec.price.value_or(0), BillDecimals::price());
    }
    item.stockQty = line.getStockQty(colorId, sizeId, specId);
    return item;
}

} // namespace

QList<BillGoodsItem> BillGoodsItem::initSkuList(const CartGoods &line) {
    QList<BillGoodsItem> items;
    for (const auto &spec : line.specList) {
        // Two specs with three colours and two sizes make 12 items; without sizes the inner loop
        // adds nothing and each colour gives one item, so 6. An empty spec list gives none.
        if (!line.colorList.isEmpty()) {
            for (const auto &color : line.colorList) {
                if (line.sizeList.isEmpty())
                    items.append(itemOf(line, spec, &color, nullptr));
                for (const auto &size : line.sizeList)
                    items.append(itemOf(line, spec, &color, &size));
            }
        } else if (!line.sizeList.isEmpty()) {
            for (const auto &size : line.sizeList)
                items.append(itemOf(line, spec, nullptr, &size));
        } else {
            items.append(itemOf(line, spec, nullptr, nullptr));
        }
    }
    return items;
}
