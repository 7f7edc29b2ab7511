#pragma once

#include "model/bill/cart_goods.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

// Stock look-ups of the reports that screens outside them ask for.
class StockModel {
public:
    StockModel() = delete;

    // The serial numbers the warehouse holds for one SKU (ids by SkuKey);
    // empty when it holds none or the call fails (the failure is toasted).
    static QCoro::Task<QStringList> loadSnStock(int goodsId, SkuIds ids, int whseId);
};
