#pragma once

// The fixed colours of the storefront previews and the mall designers.

#include "util/env.h"

#include <QColor>

namespace MallColor {
// The count-down of a promotion.
inline QColor countdown() { return QColor::fromRgba(0xFFE8435A); }
// The bars of the carousel pages not shown.
inline QColor pageMarker() { return QColor::fromRgba(0xFFDDDDDD); }
// Texts of the green and the golden coupon tickets.
inline QColor couponGreen() { return QColor::fromRgba(0xFF4CAC5A); }
inline QColor couponGolden() { return QColor::fromRgba(0xFFF4994C); }
// The designer's hints below the blocks.
inline QColor hint() { return QColor::fromRgba(0xFFF4994C); }
// The panel of a block row's menu.
inline QColor menuPanel() { return QColor::fromRgba(0xCC222222); }
// Behind the block rows.
inline QColor rowsBackground() { return QColor::fromRgba(ENV::isDark ? 0xFF2E2E2E : 0xFFF3F3F3); }
// The coupon block editor's swatches (red, green, golden) and the frames of the chosen one.
inline QColor couponSwatch(int n) {
    static const unsigned fills[] = {0xFFFC5B7A, 0xFFC4EFCD, 0xFFFFE9B7};
    return QColor::fromRgba(fills[n]);
}
inline QColor couponSwatchFrame(int n) {
    static const unsigned frames[] = {0xFFFFFFFF, 0xFF4CAC5A, 0xFFF39343};
    return QColor::fromRgba(frames[n]);
}
// A look button not chosen.
inline QColor styleOff() { return QColor::fromRgba(0xFFCCCCCC); }
} // namespace MallColor
