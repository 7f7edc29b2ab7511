#pragma once

// The fixed colours of the phone layout's frame and home pages.

#include "util/env.h"
#include "util/theme.h"

#include <QColor>

namespace PhoneColor {
// Behind the home frame while its drawer is open.
inline QColor drawerGround() { return ENV::isDark ? QColor::fromRgba(0xFF191919) : RGB::primary; }
// The bottom bar's tabs that are not selected.
inline QColor idleTab() { return QColor::fromRgba(0xFF999999); }
// The marks between the modules of a flow chart.
inline QColor flowMark() { return QColor::fromRgba(0xFFCCCCCC); }
// Today's cash tiles: text and ground.
struct Tile {
    QColor text;
    QColor ground;
};
inline Tile receiptTile() { return {QColor::fromRgba(0xFFFB7135), QColor::fromRgba(0x4DEEA300)}; }
inline Tile payTile() { return {QColor::fromRgba(0xFF59B21E), QColor::fromRgba(0x4D59B21E)}; }
inline Tile balanceTile() {
    QColor ground = RGB::primary;
    ground.setAlphaF(0.3f);
    return {RGB::primary, ground};
}
// The action buttons of the module pages, at half strength in the dark look.
inline QColor viewButton(unsigned rgba) {
    QColor c = QColor::fromRgba(rgba);
    if (ENV::isDark)
        c.setAlphaF(0.5f);
    return c;
}
inline QColor goodsButton() { return viewButton(0xFF3BD26B); }
inline QColor purchaseButton() { return viewButton(0xFF4A9BEE); }
inline QColor purchaseButtonPressed() { return viewButton(0xFF94D2F8); }
inline QColor stockButton() { return viewButton(0xFFEEA300); }
inline QColor saleButton() { return viewButton(0xFFFF3660); }
} // namespace PhoneColor
