#pragma once

#include "entity/base/price_level_entity.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

struct SelectPriceLevelArgs {
    bool multiSelect = true; // false: a press on a level chooses it and closes
};

// Chooses among the firm's price levels other than cost levels; levels can be
// added and renamed on the way. The chosen levels (possibly none) after a
// choice; none when the picker was closed without one, so a caller keeps its
// levels (value_or({}) gives the empty list of a dismissal).
QCoro::Task<std::optional<QList<PriceLevelData>>> selectPriceLevel(QList<PriceLevelData> selected,
                                                                   SelectPriceLevelArgs args = {});
