#pragma once

// The fixed colours of the phone line editors (the cart sheet, the plain and
// the colour × size editors): chip badges, stock gains and losses, serials.

#include "util/bill_theme.h"

#include <QColor>

namespace CartColor {
// The plain editor's chip badges: the selected chip, on a gift line, the others.
inline QColor badgeSelected() { return QColor::fromRgba(0xFFFF3660); }
inline QColor badgeGift() { return KitColor::gift(); }
inline QColor badgeOther() { return KitColor::secondaryText(); }
// The colour × size editor's spec badges: the selected spec, the others.
inline QColor specBadgeSelected() { return QColor::fromRgba(0xFFFB7135); }
inline QColor specBadgeOther() { return QColor::fromRgba(0x61000000); } // black at 38 %
// A stock check's gain and loss, and a quantity above the stock.
inline QColor gain() { return BillColor::warning(); }
inline QColor loss() { return BillColor::gift(); }
inline QColor overStock() { return BillColor::warning(); }
// The serial numbers of a row: blue, green on a gift line.
inline QColor serial(int cartState) { return cartState == 1 ? KitColor::gift() : QColor::fromRgba(0xFF2196F3); }
// The ground of a row's serial panel.
inline QColor serialPanel() { return ThemeColor::secondaryHeader(); }
} // namespace CartColor
