#include "widgets/grid/mosra_grid/helper/mosra_number_text.h"

#include "util/format_exception.h"
#include "util/pub_function.h"

#include <algorithm>
#include <array>
#include <cmath>

QString MosraNumberText::intToStr(qint64 value) { return ::intToStr(Number(value)); }
QString MosraNumberText::intToStr(double value) { return ::intToStr(Number(value)); }

double MosraNumberText::roundTo(double value, int len) {
    if (!std::isfinite(value))
        return value;
    // the powers of ten, exact up to 10^22
    static const auto scales = [] {
        std::array<double, 23> t{};
        for (int i = 0; i < 23; ++i)
            t[size_t(i)] = std::pow(10.0, i);
        return t;
    }();
    const int places = std::clamp(len, 0, 22);
    const double scale = scales[size_t(places)];
    const double x = std::fabs(value) * scale;
    // The exact road rounds the value's shortest text. Where value × 10^len
    // lies well clear of a half, that text (within half an ulp of the value)
    // rounds the same way as the double, and the result is one correctly
    // rounded division of two exact numbers, as the exact road's reading of
    // its digits gives.
    if (places <= 9 && x < 1e9) {
        const double whole = std::floor(x);
        const double rest = x - whole;
        if (std::fabs(rest - 0.5) > 1e-4) {
            const double kept = rest > 0.5 ? whole + 1 : whole;
            if (kept == 0)
                return 0.0;
            return (value < 0 ? -kept : kept) / scale;
        }
    } else if (std::round(value * scale) / scale == value) {
        return value == 0 ? 0.0 : value;
    }
    return ::roundTo(Number(value), len);
}

QString MosraNumberText::roundToStr(double value, int len, bool sign, bool emptyZero) {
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
