#pragma once

#include "entity/base/goods_list_entity.h"
#include "util/firm.h"

#include <QString>
#include <optional>

// What the goods views read of the garment shop: its default price level and
// warehouse, and one of its goods.
namespace goodstest {

inline void useShopDefaults() {
    PriceLevelData level;
    level.name = QStringLiteral("零售价");
    Firm::defaultPriceLevel = level;
    WhseData whse;
    whse.name = QStringLiteral("总仓");
    Firm::defaultWarehouse = whse;
}

inline void forgetShopDefaults() {
    Firm::defaultPriceLevel.reset();
    Firm::defaultWarehouse.reset();
}

inline GoodsListData tShirt(std::optional<int> status, std::optional<QString> created, std::optional<double> stock) {
    GoodsListData g;
    g.code = QStringLiteral("T2301");
    g.name = QStringLiteral("纯棉圆领T恤");
    g.defPrice = 59.9;
    g.stockQty = stock;
    g.unitName = QStringLiteral("件");
    g.status = status;
    g.createTime = created;
    return g;
}

} // namespace goodstest
