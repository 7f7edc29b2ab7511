#pragma once

#include "entity/base/goods_info_entity.h"
#include "entity/base/unit_entity.h"
#include "util/linked_map.h"
#include "widgets/paint/box_decoration.h"

#include <QList>
#include <QString>
#include <optional>

// Row key → column key → text: the prices of a goods by unit id and price
// level id, and the grid's own copy of what its cells show.
using GridData = LinkedMap<QString, LinkedMap<QString, QString>>;

// One column of the price grid. Column 0 is the fixed column of row titles.
struct GridColumn {
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter; // of the cell content
    Qt::Alignment textAlign = Qt::AlignLeft;
    double width = 80;
    bool expand = false; // may widen to share spare room
    QString key;         // the price level id as text; "" for the fixed column
    Insets padding;
    std::optional<QString> mask; // shown in every cell instead of the text; such cells are not edited
    bool operator==(const GridColumn &) const = default;
};

// One row of the price grid. Row 0 is the header row of column titles.
struct GridRow {
    QString title;
    double height = 60;
    QString key; // the unit id as text; "" for the header row
    bool operator==(const GridRow &) const = default;
};

// The goods' prices as the price grid edits them: one row per unit, one column
// per price level of the firm. `data` is what the goods editor sends as the
// goods' price list; the grid writes every edit into it at once.
class PriceGridController {
public:
    GridData data;
    QList<GridColumn> columns;
    QList<GridRow> rows;
    QList<GoodsInfoDataPrice> priceList;

    static constexpr double kRowHeight = 60;
    static inline const QString kCostMask = QStringLiteral("***");

    // New columns from the firm's price levels and new rows from the units with
    // a rate above 0; with `price`, its prices go into `data` (which is not
    // emptied first). Needs the firm's configuration.
    void buildGridData(const QList<UnitDataSpecList> &units,
                       const std::optional<QList<GoodsInfoDataPrice>> &price = std::nullopt);
    void clear();
    // The unit's price at the firm's default level, only where `data` has one.
    void setGoodsDefaultPrice(double price, int unitId);
};
