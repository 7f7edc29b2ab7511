#pragma once

// The fixed colours of the bill forms: line kinds, stock, status stamps and
// the save buttons, in the light and the dark look.

#include "util/theme.h"

#include <QColor>

namespace BillColor {
// Gift lines and stock losses.
inline QColor gift() { return QColor::fromRgba(0xFF59B21E); }
// Quantities above stock and stock gains.
inline QColor warning() { return QColor::fromRgba(0xFFFB7135); }
// The status stamp of a draft, and of a bill past its second action.
inline QColor stampDraft() { return QColor::fromRgba(0xFF999999); }
inline QColor stampSecond() { return QColor::fromRgba(0xFFEEA300); }
// Warnings of a save result.
inline QColor saveWarning() { return QColor::fromRgba(0xFFEEA300); }
// The draft, first and second action buttons: light tints, or the full
// colours at half opacity in the dark look.
inline QColor draftButton() { return QColor::fromRgba(ENV::isDark ? 0x8059B21E : 0xFFC9EBB8); }
inline QColor firstButton() {
    QColor c = RGB::primary;
    if (ENV::isDark)
        c.setAlphaF(0.5);
    return c;
}
inline QColor secondButton() { return QColor::fromRgba(ENV::isDark ? 0x80EEA300 : 0xFFFBE3A6); }
// The other buttons of the button row.
inline QColor plainButton() { return ThemeColor::secondaryHeader(); }
} // namespace BillColor
