#pragma once

#include "model/bill/cart_goods.h"

#include <QList>
#include <QString>

// One SKU (or one batch) as the desktop spec, colour × size and batch dialogs
// edit it; posted back to the line with CartGoods::postBillGoodsItem.
struct BillGoodsItem {
    SkuIds ids{{SkuKey::spec, 0}, {SkuKey::size, 0}, {SkuKey::color, 0}};
    SkuNames names{{SkuKey::spec, QString()}, {SkuKey::size, QString()}, {SkuKey::color, QString()}};
    double qty = 0;
    double price = 0; // becomes the SKU's discounted price
    double stockQty = 0;
    QString batchCode;
    QString prodDate; // "yyyy-MM-dd"
    QString expDate;

    // Every SKU the line's specs, colours and sizes make, spec by spec, colour
    // by colour, size by size, with the quantity and the current price of the
    // line's SKU where it has one.
    static QList<BillGoodsItem> initSkuList(const CartGoods &line);
};
