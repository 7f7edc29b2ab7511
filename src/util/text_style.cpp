/*
 * Turns text styles into fonts, changing only what a style sets; colour and line height have no
 * place in a QFont.
 */
#include "util/text_style.h"

#include "util/env.h"

void setFontPx(QFont &font, double px, bool scaled) {
    // Points at 96 dpi: 16 px becomes 12.
    font.setPointSizeF(px * (scaled ? ENV::fontScaleFactor : 1.0) * 72.0 / 96.0);
}

QFont fontFor(const TextStyle &style, QFont base) {
    if (style.fontSize)
        setFontPx(base, *style.fontSize);
    if (style.fontWeight)
        base.setWeight(QFont::Weight(*style.fontWeight));
    if (style.letterSpacing)
        base.setLetterSpacing(QFont::AbsoluteSpacing, *style.letterSpacing);
    if (style.lineThrough)
        base.setStrikeOut(*style.lineThrough);
    return base;
}
