#pragma once

#include "util/linked_map.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The goods of the firm as the goods editor writes them to the service.
class GoodsInfoModel {
public:
    GoodsInfoModel() = delete;

    // Price level id (as text) to price (as text), in the order to send.
    using LevelPrices = LinkedMap<QString, QString>;

    // Creates a goods of the firm's default unit and goods class, priced under
    // the unit's default spec. The new goods id; none when the service refused
    // (its message went to the client's toast) or the firm's defaults are not
    // loaded (nothing is sent then).
    static QCoro::Task<std::optional<int>> saveBarcodeGoods(QString barcode, QString code, double price,
                                                            QString name, QString photo, LevelPrices prices);
};
