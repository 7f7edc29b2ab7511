/*
 * Turns the firm's price levels and a goods' units into the columns and rows of a price table, and
 * files prices as text under the unit id and then the level id. Building replaces columns and rows
 * but only adds to the texts, so a caller who wants an empty table calls clear() first. A default
 * price set later overwrites a text that is already there and never adds one.
 */
#include "widgets/grid/price_grid/price_grid_controller.h"

#include "util/firm.h"
#include "util/pub_function.h"

void PriceGridController::buildGridData(const QList<UnitDataSpecList> &units,
                                        const std::optional<QList<GoodsInfoDataPrice>> &price) {
    columns = {GridColumn{.width = 85}};
    rows = {GridRow{.height = kRowHeight}};

    // An unknown right is no right: cost prices stay hidden until the firm says otherwise.
    const bool viewCost = Firm::data.viewCostPrice.isSet() && *Firm::data.viewCostPrice;
    for (const PriceLevelData &level : Firm::priceLevelList) {
        GridColumn column{.title = *level.name, .width = 80, .expand = true, .key = QString::number(*level.id)};
        if (*level.type == QLatin1String("P") && !viewCost)
            column.mask = kCostMask;
        columns.append(column);
    }
    for (const UnitDataSpecList &unit : units)
        if (unit.unitRate.value_or(0) > 0)
            rows.append(GridRow{.title = unit.name, .height = kRowHeight, .key = QString::number(*unit.id)});

    // Without prices, `priceList` and `data` keep what they held before; only the columns and rows
    // are new.
    if (!price)
        return;
    priceList = *price;
    const int decimals = *Firm::config.value().decimalPrice;
    for (const GoodsInfoDataPrice &p : *price) {
        // A price that names no unit or level has no cell.
        if (!p.specId || !p.priceLevelId)
            continue;
        // Units are not checked against `rows` here: a price for a unit left out above, say with
        // rate 0, still enters `data`.
        data[QString::number(*p.specId)].insert(QString::number(*p.priceLevelId),
                                                doubleToStr(roundTo(p.price, decimals), {.def = QString()}));
    }
}

void PriceGridController::clear() {
    data.clear();
    priceList.clear();
    columns.clear();
    rows.clear();
}

void PriceGridController::setGoodsDefaultPrice(double price, int unitId) {
    const QString level = QString::number(*Firm::config.value().defaultPriceLevelId);
    auto *unit = data.find(QString::number(unitId));
    if (!unit)
        return;
    if (QString *text = unit->find(level))
        *text = roundToPrice(price);
}
