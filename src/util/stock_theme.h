#pragma once

// The fixed colours of the stock reports: expiry notes, limit marks and the
// warehouse cards of one goods' stock.

#include "util/env.h"
#include "util/text_style.h"
#include "util/theme.h"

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
// The warehouse tiles of the phone page, one after the other (70 % in the dark look).
inline QColor tile(int index) {
    static constexpr QRgb kCycle[] = {0xFFFEE7E0, 0xFFBBE7F9, 0xFF99EA88, 0xFFFCD594, 0xFFEEA8E0};
    QColor c = QColor::fromRgba(kCycle[((index % 5) + 5) % 5]);
    if (ENV::isDark)
        c.setAlphaF(0.7);
    return c;
}
// The gap to a limit on the warning page.
inline QColor warnGap() { return QColor::fromRgba(0xFFDF719F); }
// The scan buttons and the batch filter of the batch expiry page.
inline QColor scanGreen() { return QColor::fromRgba(0xFF59B21E); }
} // namespace StockColor

// Text roles of the phone stock pages that the shared roles lack.
namespace StockStyle {
// Grey 10: the rest of a SKU group's name line.
inline TextStyle groupCaption() { return {.fontSize = 10, .color = QColor::fromRgba(0xFF999999), .height = 1.1}; }
// Bold 12 in the text colour: a SKU group's name, figures of a history row.
inline TextStyle smallBold() { return {.fontSize = 12, .fontWeight = 700, .color = ThemeColor::text()}; }
// 11 in the text colour: marked runs of grey 11 lines.
inline TextStyle tiny() { return {.fontSize = 11, .color = ThemeColor::text()}; }
} // namespace StockStyle
