#pragma once

// The mall dashboard's colour roles: its customer row, its new goods and the
// waiting-count badges.

#include "util/theme.h"

namespace MallDeskColor {
inline QColor customerBlue() { return ThemeColor::pick(0xFF3D7EE0, 0xFF5A8FE0); }
inline QColor goodsOrange() { return ThemeColor::pick(0xFFF08A25, 0xFFD98A3A); }
inline QColor badge() { return QColor::fromRgba(0xFFE53935); }
} // namespace MallDeskColor
