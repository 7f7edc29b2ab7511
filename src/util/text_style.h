#pragma once

#include <QColor>
#include <QFont>
#include <optional>

// A text style: what is not set comes from the surrounding text.
struct TextStyle {
    std::optional<double> fontSize; // logical pixels, may be fractional
    std::optional<int> fontWeight;  // 100..900 (400 normal, 700 bold)
    std::optional<QColor> color;
    std::optional<double> height;        // line height as a multiple of the font size
    std::optional<double> letterSpacing; // extra pixels between letters
    std::optional<bool> lineThrough;     // struck through

    // This style with every member that `over` sets taken from `over`.
    TextStyle merged(const TextStyle &over) const {
        TextStyle s = *this;
        if (over.fontSize)
            s.fontSize = over.fontSize;
        if (over.fontWeight)
            s.fontWeight = over.fontWeight;
        if (over.color)
            s.color = over.color;
        if (over.height)
            s.height = over.height;
        if (over.letterSpacing)
            s.letterSpacing = over.letterSpacing;
        if (over.lineThrough)
            s.lineThrough = over.lineThrough;
        return s;
    }
    bool operator==(const TextStyle &) const = default;
};

// Sets a font's size in logical pixels, fractions kept (13.6, 14.2), scaled by
// the user's text scale unless `scaled` is false (icons keep their size).
void setFontPx(QFont &font, double px, bool scaled = true);

// `base` with the size, weight, letter spacing and line-through of `style` applied.
QFont fontFor(const TextStyle &style, QFont base);
