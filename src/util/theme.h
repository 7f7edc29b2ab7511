#pragma once

// The look's named colours and text styles: the three primary colours of the
// chosen palette (RGB), the text styles in them and the text roles (TST), the
// colour roles of the light and dark look (ThemeColor), the kit's fixed colours
// (KitColor) and the data grid's defaults (GridColor). Screens name a role here
// rather than writing a colour; a test keeps literals out of them.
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
    // The primary colour of palette 0..2 in a look (what the palette's swatch shows).
    static QColor paletteColor(int palette, bool dark);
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
    // Body text of marked rich text.
    static QColor richText() { return pick(0xFF272727, 0xFFC9C9C9); }
    // The active row of a form grid.
    static QColor gridActiveRow() { return pick(0xFFEDEDF5, 0xFF3E3E3E); }
    // Outline of a form grid and of the bordered buttons in the dark look.
    static QColor gridBorder() { return pick(0xFFE5E5E5, 0xFF191919); }
    // Glyphs of the title bar's own buttons.
    static QColor titleBarIcon() { return pick(0xFF555555, 0xFFC9C9C9); }
    // Glyphs on the primary-coloured menu strip.
    static QColor onPrimaryStrip() { return ENV::isDark ? QColor::fromRgba(0xFFC9C9C9) : QColor(Qt::white); }
    // Ground of a list row, and its highlight under the mouse or a press.
    static QColor listItem() { return pick(0xFFFFFFFF, 0xFF353535); }
    static QColor listItemOverlay() { return pick(0x10000000, 0x1AFFFFFF); }
    // A goods line of a bill: its state mark and its text; a gift (state 1) is green.
    static QColor cartLineState(int cartState);
    static QColor cartLineText(int cartState);
};

// The Excel exchange: the three import steps and the refused-rows notices.
namespace ExcelColor {
inline QColor stepDownload() { return QColor::fromRgba(0xFFEEA300); }
inline QColor stepFill() { return QColor::fromRgba(0xFF4EC993); }
inline QColor stepUpload() { return QColor::fromRgba(0xFF4A9BEE); }
inline QColor refused() { return QColor::fromRgba(0xFFFF8C00); } // the orange line and marked counts
inline QColor upload() { return QColor::fromRgba(0xFF4EC993); }  // the green upload button
} // namespace ExcelColor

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
inline QColor idleIcon() { return QColor::fromRgba(0xFFCCCCCC); }  // chevrons and switches at rest, a button not ready
inline QColor sliderTrack() { return QColor::fromRgba(0xFFCFCFCF); }
inline QColor dashedLine() { return QColor::fromRgba(0xFFBBBBBB); }
inline QColor switchOn() { return QColor::fromRgba(0xFFFFC900); }
inline QColor outlineStroke() { return QColor::fromRgba(0xFF808080); } // stroked text
inline QColor noteText() { return QColor::fromRgba(0xFF666666); } // the update dialog's notes
inline QColor gift() { return QColor::fromRgba(0xFF59B21E); }
inline QColor strongDivider() { return QColor::fromRgba(0xFF545454); }
inline QColor missingCode() { return QColor::fromRgba(0xFFFF3660); } // a label barcode without a value
inline QColor sheetBarrier() { return QColor::fromRgba(0xAA000000); }
inline QColor glass() { return QColor::fromRgba(0x28FFFFFF); }      // round buttons over a picture
inline QColor glassBox() { return QColor::fromRgba(0x3CFFFFFF); }   // the progress box of a loading notice
inline QColor viewerBackdrop() { return QColor::fromRgba(0xE6000000); }
inline QColor softShadow() { return QColor::fromRgba(0x40000000); } // a decoration's default shadow
inline QColor discShadow() { return QColor::fromRgba(0x3C000000); }
inline QColor loginShadow() { return QColor::fromRgba(0x1928145A); }
inline QColor loginAccent() { return QColor::fromRgba(0xFF6A5ACD); }
inline QColor loginGradientStart() { return QColor::fromRgba(0xFF5B4BB7); }
inline QColor loginGradientEnd() { return QColor::fromRgba(0xFF9A7BE0); }
} // namespace KitColor

// The data grid's own defaults (a form grid replaces most from the look).
namespace GridColor {
inline QColor background() { return QColor::fromRgba(0xFFFFFFFF); }
inline QColor activated() { return QColor::fromRgba(0xFFDCF5FF); } // also a drop target
inline QColor checked() { return QColor::fromRgba(0x11757575); }
inline QColor readOnlyCell() { return QColor::fromRgba(0xFFC4C7CC); }
inline QColor icon() { return QColor::fromRgba(0x42000000); }
inline QColor gridBorder() { return QColor::fromRgba(0xFFA1A5AE); }
inline QColor border() { return QColor::fromRgba(0xFFDDE2EB); }
inline QColor activatedBorder() { return QColor::fromRgba(0xFF03A9F4); }
inline QColor text() { return QColor::fromRgba(0xFF000000); }
inline QColor scrollThumb(bool dark) { return QColor::fromRgba(dark ? 0x80FFFFFF : 0x59000000); }
} // namespace GridColor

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

    // Text roles in the look's text colour or the kit's grey.
    static TextStyle caption() { return {.fontSize = 11, .color = KitColor::secondaryText()}; }
    static TextStyle note() { return {.fontSize = 12, .color = KitColor::secondaryText()}; }
    static TextStyle hint() { return {.fontSize = 13, .color = KitColor::secondaryText()}; }
    static TextStyle tip() { return {.fontSize = 13.6, .color = KitColor::secondaryText()}; }
    static TextStyle hintLarge() { return {.fontSize = 14.2, .color = KitColor::secondaryText()}; }
    static TextStyle detail() { return {.fontSize = 12, .color = ThemeColor::text()}; }
    static TextStyle detailBold() { return detail().merged({.fontWeight = 700}); }
    static TextStyle body() { return {.fontSize = 13, .color = ThemeColor::text()}; }
    static TextStyle bodyBold() { return {.fontSize = 13, .fontWeight = 700, .color = ThemeColor::text()}; }
    static TextStyle label() { return {.fontSize = 13.6, .color = ThemeColor::text()}; }
    static TextStyle labelBold() { return {.fontSize = 13.6, .fontWeight = 700, .color = ThemeColor::text()}; }
    static TextStyle labelBold(const QColor &c) { return labelBold().merged({.color = c}); }
    static TextStyle content() { return {.fontSize = 14.2, .color = ThemeColor::text()}; }
    static TextStyle content(const QColor &c) { return content().merged({.color = c}); }
    static TextStyle contentBold() { return {.fontSize = 14.2, .fontWeight = 700, .color = ThemeColor::text()}; }
    static TextStyle subtitle() { return {.fontSize = 15, .color = ThemeColor::text()}; }
    static TextStyle title() { return {.fontSize = 15, .fontWeight = 700, .color = ThemeColor::text()}; }
    static TextStyle headline() { return {.fontSize = 17, .fontWeight = 700, .color = ThemeColor::text()}; }
    // White text on the primary colour or a dark ground.
    static TextStyle onPrimary(double size = 14.2) { return {.fontSize = size, .color = QColor(Qt::white)}; }
    // An amount in the accent colour.
    static TextStyle amountBold(double size = 14.2) {
        return {.fontSize = size, .fontWeight = 700, .color = KitColor::accent()};
    }

private:
    static TextStyle style(double size, bool bold) {
        return {.fontSize = size, .fontWeight = bold ? 700 : 400, .color = RGB::primary};
    }
};
