#include "widgets/grid/mosra_grid/helper/mosra_number_text.h"

#include "util/format_exception.h"
#include "util/pub_function.h"
#include "util/round_clear_of_half.h"

#include <algorithm>
#include <array>
#include <cmath>

QString MosraNumberText::intToStr(qint64 value) { return ::intToStr(Number(value)); }
QString MosraNumberText::intToStr(double value) { return ::intToStr(Number(value)); }

double MosraNumberText::roundTo(double value, int len) {
    if (!std::isfinite(value))
        return value;
    const int places = std::clamp(len, 0, 22);
    // most values: the double settles the rounding of its shortest text
    if (const std::optional<double> r = roundedClearOfHalf(value, places))
        return *r;
    // the powers of ten, exact up to 10^22
    static const auto scales = [] {
        std::array<double, 23> t{};
        for (int i = 0; i < 23; ++i)
            t[size_t(i)] = std::pow(10.0, i);
        return t;
    }();
    const double scale = scales[size_t(places)];
    // a value already at its places stays as it is
    if (std::round(value * scale) / scale == value)
        return value == 0 ? 0.0 : value;
    return ::roundTo(Number(value), len);
}

QString MosraNumberText::roundToStr(double value, int len, bool sign, bool emptyZero) {
    // A sum past the range of doubles has no text (the rounding refuses it).
    if (!std::isfinite(value))
        return QString();
    return ::roundToStr(value, {.len = len, .sign = sign, .emptyZero = emptyZero});
}

std::optional<qint64> MosraNumberText::strToInt(const QString &text) {
    try {
        return ::strToInt(text);
    } catch (const FormatException &) {
        return std::nullopt;
    }
}

std::optional<double> MosraNumberText::strToDouble(const QString &text) {
    try {
        const double v = ::strToDouble(text);
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    } catch (const FormatException &) {
        return std::nullopt;
    }
}
