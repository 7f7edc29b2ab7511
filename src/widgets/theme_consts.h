#pragma once

// The look's named colours and text styles. The theme (palettes, light and
// dark, the stored choice) will own these; the widget kit reads them here.

#include "util/env.h"
#include "widgets/text_style.h"

#include <QColor>

// The palette's three primary colours, recomputed when the look changes.
class RGB {
public:
    RGB() = delete;

    static inline QColor primary = QColor::fromRgba(0xFF6663A5);
    static inline QColor deepPrimary = QColor::fromRgba(0xFF575492);
    static inline QColor lightPrimary = QColor::fromRgba(0xFFCCCBE2);

    // Sets the three colours from palette 0..2 in the light or dark look.
    static void apply(int palette, bool dark) {
        struct Row {
            unsigned p, d, l, pd, dd, ld;
        };
        static constexpr Row rows[] = {
            {0xFF6663A5, 0xFF575492, 0xB1CEEFFF, 0xFF8FA0DA, 0xFF646E9E, 0xFFDCE3F8},
            {0xFF4B73B4, 0xFF1993E0, 0xB1CEEFFF, 0xFF57AAD2, 0xFF3894C0, 0xFFD0ECFD},
            {0xFF875C53, 0xFF9B5D50, 0xB1FDE7CF, 0xFFC98065, 0xFF805D54, 0xB1FDE7CF},
        };
        const Row &r = rows[(palette >= 0 && palette <= 2) ? palette : 0];
        primary = QColor::fromRgba(dark ? r.pd : r.p);
        deepPrimary = QColor::fromRgba(dark ? r.dd : r.d);
        lightPrimary = QColor::fromRgba(dark ? r.ld : r.l);
    }
};

// Colour roles of the current look (light or dark by ENV::isDark).
class ThemeColor {
public:
    ThemeColor() = delete;

    static QColor pick(unsigned light, unsigned dark) { return QColor::fromRgba(ENV::isDark ? dark : light); }

    static QColor card() { return pick(0xFFFFFFFF, 0xFF353535); }
    static QColor dialogBackground() { return pick(0xFFFFFFFF, 0xFF353535); }
    static QColor background() { return pick(0xFFFFFFFF, 0xFF272727); }
    static QColor scaffoldBackground() { return pick(0xFFF3F3F3, 0xFF272727); }
    static QColor canvas() { return pick(0x10000000, 0x1AFFFFFF); }
    static QColor highlight() { return pick(0xFFFFFFFF, 0xFFC9C9C9); }
    static QColor shadow() { return pick(0x80DFDFDF, 0xFF242424); }
    static QColor divider() { return pick(0xFFF1F1F1, 0xFF242424); }
    // The thin line widget (dialog button bars and the like).
    static QColor dividerLine() { return pick(0xFFF5F5F5, 0xFF242424); }
    static QColor hint() { return pick(0xFF999999, 0xFF808080); }
    // Default colour of texts and icons.
    static QColor text() { return pick(0xFF333333, 0xFFC9C9C9); }
    // Highlight of text buttons under the mouse or a press.
    static QColor buttonOverlay() { return pick(0x10000000, 0x1AFFFFFF); }
    static QColor secondaryContainer() { return pick(0xFFFFFFFF, 0xFF3E3E3E); }
    static QColor outline() { return pick(0xFFDDDDDD, 0xFF191919); }
    static QColor onSurface() { return pick(0xFF333333, 0xFFC9C9C9); }
    // Disc behind the refresh-style spinner.
    static QColor refreshBackground() { return pick(0xFFFFFFFF, 0xFF353535); }
};

// Fixed colours of the widget kit, the same in both looks.
namespace KitColor {
inline QColor secondaryText() { return QColor::fromRgba(0xFF999999); }
inline QColor accent() { return QColor::fromRgba(0xFFEEA300); }   // amounts, spinners, progress tracks
inline QColor positive() { return QColor::fromRgba(0xFFFB7135); } // positive quantities and amounts
inline QColor chosenChip() { return QColor::fromRgba(0xFFFDEBBB); }
inline QColor fieldFill() { return QColor::fromRgba(0xFFF3F3F3); }
inline QColor thinLine() { return QColor::fromRgba(0xFFBBBBBB); }
inline QColor barrier() { return QColor::fromRgba(0x8A000000); } // black at 54 %
inline QColor loadingBox() { return QColor::fromRgba(0xB0000000); }
inline QColor loadingSpinner() { return QColor::fromRgba(0xFFFBDD53); }
inline QColor fieldHover() { return QColor::fromRgba(0x10000000); }
inline QColor inputDivider() { return QColor::fromRgba(0xFFDDDDDD); }
} // namespace KitColor

// Shared text styles, all in the palette's primary colour.
class TST {
public:
    TST() = delete;

    static TextStyle smallPrimary() { return {.fontSize = 13, .color = RGB::primary}; }
    static TextStyle miniPrimary() { return {.fontSize = 12, .color = RGB::primary}; }
    static TextStyle miniPrimaryBold() { return {.fontSize = 12, .fontWeight = 700, .color = RGB::primary}; }
    static TextStyle normalPrimaryBold() { return {.fontSize = 13.6, .fontWeight = 700, .color = RGB::primary}; }
    static TextStyle primaryBold() { return {.fontSize = 14.2, .fontWeight = 700, .color = RGB::primary}; }
};
