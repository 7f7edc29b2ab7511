#pragma once

#include <qcoro/qcorotask.h>

// The firm's price levels, kept in the firm store.
class PriceLevelModel {
public:
    PriceLevelModel() = delete;

    // Fills Firm::priceLevelList and Firm::defaultPriceLevel (the level of the
    // configured default id; none when no level has it). A failed call keeps both.
    static QCoro::Task<> loadPriceLevel();
};
