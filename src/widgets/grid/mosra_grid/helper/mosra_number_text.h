#pragma once

#include <QString>
#include <optional>

// The grid's one door to the application's number text functions (which
// read the firm's decimal settings): every number the grid shows or parses
// passes here.
namespace MosraNumberText {

// A whole number in plain digits with a leading "-" for negatives.
QString intToStr(qint64 value);
// A real cut toward zero.
QString intToStr(double value);

// Rounded half away from zero to `len` places and written in the shortest
// text; "" for zero with `emptyZero`; "+" before values of 0 or more with
// `sign`; a trailing ".0" only with the firm's keep-trailing-zero setting.
QString roundToStr(double value, int len, bool sign, bool emptyZero);

// The number roundToStr writes, as a number (-0 reads as 0).
double roundTo(double value, int len);

// Whole-number and real parsing: "", "-" (and "." for reals) read 0;
// text that is no number gives nullopt, for the caller to refuse.
std::optional<qint64> strToInt(const QString &text);
std::optional<double> strToDouble(const QString &text);

} // namespace MosraNumberText
