#pragma once

// The look's named colours and text styles: the three primary colours of the
// chosen palette (RGB), the text styles in them (TST), the colour roles of the
// light and dark look (ThemeColor) and the kit's fixed colours (KitColor).
// ENV::resetDarkValue derives them from the stored choice; ThemeProvider
// builds the application's look from them.

#include "util/env.h"
#include "util/text_style.h"

#include <QColor>

// The palette's three primary colours, recomputed when the look changes.
class RGB {
public:
    RGB() = delete;

    static inline QColor primary = QColor::fromRgba(0xFF6663A5);
    static inline QColor deepPrimary = QColor::fromRgba(0xFF575492);
    static inline QColor lightPrimary = QColor::fromRgba(0xFFCCCBE2);

    static constexpr int kPaletteCount = 3;
    // Sets the three colours from palette 0..2 (another index: 0) in the light or dark look.
    static void apply(int palette, bool dark);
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
    static QColor secondaryHeader() { return pick(0xFFF3F3F3, 0xFF3E3E3E); }
    static QColor shadow() { return pick(0x80DFDFDF, 0xFF242424); }
    static QColor divider() { return pick(0xFFF1F1F1, 0xFF242424); }
    // The thin line widget (dialog button bars and the like).
    static QColor dividerLine() { return pick(0xFFF5F5F5, 0xFF242424); }
    static QColor disabled() { return pick(0xFFEDEDED, 0xFF272727); }
    static QColor focus() { return pick(0xFFE5E5E5, 0xFF545454); }
    static QColor hint() { return pick(0xFF999999, 0xFF808080); }
    static QColor error() { return QColor::fromRgba(0xFFE03E4E); }
    // Default colour of texts and icons.
    static QColor text() { return pick(0xFF333333, 0xFFC9C9C9); }
    // Highlight of text buttons under the mouse or a press.
    static QColor buttonOverlay() { return pick(0x10000000, 0x1AFFFFFF); }
    static QColor secondaryContainer() { return pick(0xFFFFFFFF, 0xFF3E3E3E); }
    static QColor outline() { return pick(0xFFDDDDDD, 0xFF191919); }
    static QColor onSurface() { return pick(0xFF333333, 0xFFC9C9C9); }
    // Disc behind the refresh-style spinner.
    static QColor refreshBackground() { return pick(0xFFFFFFFF, 0xFF353535); }
    // Background of a selected row: light primary, or deep primary at half strength.
    static QColor selectedRow() {
        if (!ENV::isDark)
            return RGB::lightPrimary;
        QColor c = RGB::deepPrimary;
        c.setAlphaF(0.5);
        return c;
    }
    // Title bars and drawers.
    static QColor appBar() { return pick(0xFFF3F3F3, 0xFF272727); }
    static QColor drawer() { return pick(0xFFF8F8F8, 0xFF272727); }
    // Labels of a text theme in the light look's primary colour or the dark look's blue.
    static QColor titleText() { return ENV::isDark ? QColor::fromRgba(0xFF94D2F8) : RGB::primary; }
    static QColor textCursor() { return pick(0xFF191919, 0xFFFFFFFF); }
    static QColor textSelection() { return ENV::isDark ? RGB::deepPrimary : QColor::fromRgba(0x32000000); }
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

// Shared text styles, all in the palette's primary colour (read afresh, so a
// new palette recolours every one of them).
class TST {
public:
    TST() = delete;

    static TextStyle leastPrimary() { return style(10, false); }
    static TextStyle tinyPrimary() { return style(11, false); }
    static TextStyle tinyPrimaryBold() { return style(11, true); }
    static TextStyle miniPrimary() { return style(12, false); }
    static TextStyle miniPrimaryBold() { return style(12, true); }
    static TextStyle smallPrimary() { return style(13, false); }
    static TextStyle smallPrimaryBold() { return style(13, true); }
    static TextStyle normalPrimary() { return style(13.6, false); }
    static TextStyle normalPrimaryBold() { return style(13.6, true); }
    static TextStyle primary() { return style(14.2, false); }
    static TextStyle primaryBold() { return style(14.2, true); }
    static TextStyle bigPrimary() { return style(15, false); }
    static TextStyle bigPrimaryBold() { return style(15, true); }
    static TextStyle hugePrimaryBold() { return style(17, true); }

private:
    static TextStyle style(double size, bool bold) {
        return {.fontSize = size, .fontWeight = bold ? 700 : 400, .color = RGB::primary};
    }
};
