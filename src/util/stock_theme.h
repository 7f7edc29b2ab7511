#pragma once

// The fixed colours of the stock reports: expiry notes, limit marks and the
// warehouse cards of one goods' stock.

#include "util/env.h"

#include <QColor>

namespace StockColor {
// An expired batch and the overstock mark.
inline QColor expired() { return QColor::fromRgba(0xFFBE73CC); }
// A batch due today or near its expiry.
inline QColor due() { return QColor::fromRgba(0xFFEEA300); }
// The shortage mark.
inline QColor shortage() { return QColor::fromRgba(0xFFFF3660); }
// The border of the chosen warehouse card.
inline QColor chosenCard() { return QColor::fromRgba(0xFFFB7135); }
// The warehouse cards' grounds, one after the other (70 % in the dark look).
inline QColor card(int index) {
    static constexpr QRgb kCycle[] = {0xFFE3F2FD, 0xFFFFF3E0, 0xFFE8F5E9, 0xFFF3E5F5, 0xFFFFEBEE};
    QColor c = QColor::fromRgba(kCycle[((index % 5) + 5) % 5]);
    if (ENV::isDark)
        c.setAlphaF(0.7);
    return c;
}
// The texts on those grounds, dark in both looks.
inline QColor cardInk() { return QColor::fromRgba(0xFF333333); }
} // namespace StockColor
