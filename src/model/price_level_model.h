#pragma once

#include "entity/base/price_level_entity.h"

#include <optional>
#include <qcoro/qcorotask.h>

// The firm's price levels, kept in the firm store.
class PriceLevelModel {
public:
    PriceLevelModel() = delete;

    // Fills Firm::priceLevelList and Firm::defaultPriceLevel (the level of the
    // configured default id; none when no level has it). A failed call keeps both.
    static QCoro::Task<> loadPriceLevel();

    // Asks for a name and saves a new wholesale level (no `level`) or renames
    // `level`, keeping its kind. The saved level, also put into
    // Firm::priceLevelList; none when the question is cancelled or left empty
    // (nothing is sent) or the save fails (its message is shown).
    static QCoro::Task<std::optional<PriceLevelData>> postLevel(std::optional<PriceLevelData> level = std::nullopt);

    // True when the service deleted the level; it then leaves Firm::priceLevelList
    // too, so no screen offers it any more. A refusal is shown and changes nothing.
    static QCoro::Task<bool> deleteLevel(int id);
};
