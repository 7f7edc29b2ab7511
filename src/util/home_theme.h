#pragma once

// The fixed colours of the home tab: the totals tiles, the help marks and
// badges, and the connector lines of the flow charts.

#include "util/env.h"
#include "util/theme.h"

#include <QColor>

namespace HomeColor {
// A totals tile: the figures' colour and its ground in the light and dark look.
struct Tile {
    QColor figure;
    QColor ground;
};
inline Tile purchaseTile() {
    return {QColor::fromRgba(0xFF4A9BEE), QColor::fromRgba(ENV::isDark ? 0xBB375B6C : 0xFFD9EFFD)};
}
inline Tile stockTile() {
    return {QColor::fromRgba(0xFFEEA300), QColor::fromRgba(ENV::isDark ? 0xCC56412C : 0xFFFEF2E2)};
}
inline Tile saleTile() {
    return {QColor::fromRgba(0xFFFB728B), QColor::fromRgba(ENV::isDark ? 0xAA653841 : 0xFFFEEDF3)};
}
inline Tile moneyTile() { return {ThemeColor::text(), QColor::fromRgba(ENV::isDark ? 0xCC4E4E4E : 0xFFEDEDED)}; }
// The search text found in a help entry.
inline QColor found() { return QColor::fromRgba(0xFFFB7135); }
// The web site address on the multi-device page.
inline QColor siteAddress() { return QColor::fromRgba(0xFFFF3660); }
// The round badge behind a play mark: black at 26 %, white at 38 % over a cover.
inline QColor playBadge() { return QColor::fromRgba(0x42000000); }
inline QColor coverBadge() { return QColor::fromRgba(0x61FFFFFF); }
// A translucent black disc behind the help strip's play mark.
inline QColor stripBadge() { return QColor::fromRgba(0x66000000); }
} // namespace HomeColor
