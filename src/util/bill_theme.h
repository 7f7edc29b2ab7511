#pragma once

// The fixed colours of the bill forms: line kinds, stock, status stamps and
// the save buttons, in the light and the dark look.

#include "util/theme.h"

#include <QColor>
#include <QString>

namespace BillColor {
// Gift lines and stock losses.
inline QColor gift() { return KitColor::gift(); }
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
// The typed text marked in the goods search list, and the barcode input's
// text and its fill while it waits for a scan.
inline QColor searchMark() { return QColor::fromRgba(0xFFEEA300); }
inline QColor barcodeText() { return QColor::fromRgba(0xFFEEA300); }
inline QColor barcodeFocusFill() { return QColor::fromRgba(ENV::isDark ? 0x40EEA300 : 0x26EEA300); }
// The partner's debt in the head's history line.
inline QColor debt() { return QColor::fromRgba(0xFFEEA300); }
// "补货" and "按单退货", and the earlier quantity and price of the re-buy page.
inline QColor rebuy() { return KitColor::gift(); }
inline QColor returnByBill() { return QColor::fromRgba(0xFFBE73CC); }
// A negative stock on the re-buy page, and the typed text marked in its goods picker.
inline QColor negativeStock() { return QColor::fromRgba(0xFFFB7135); }
// The goods filter caption of the re-buy page.
inline QColor filterCaption() { return QColor::fromRgba(0xFFEEA300); }
// The settlement accounts' icons: cash amber, bank green, third blue, others grey.
inline QColor accountIcon(const QString &code) {
    if (code == QLatin1String("1001"))
        return QColor::fromRgba(0xFFEEA300);
    if (code == QLatin1String("1002"))
        return KitColor::gift();
    if (code == QLatin1String("1003"))
        return QColor::fromRgba(0xFF2196F3);
    return KitColor::secondaryText();
}
// The batch editors: a spec chip's badge on the chosen chip and on the others,
// a shelf life running out and one past its end.
inline QColor chosenBadge() { return QColor::fromRgba(0xFFFF3660); }
inline QColor otherBadge() { return QColor::fromRgba(0x61000000); }
inline QColor shelfEnding() { return QColor::fromRgba(0xFFEEA300); }
inline QColor shelfPast() { return QColor::fromRgba(0xFFBE73CC); }
} // namespace BillColor
