#pragma once

#include <QString>
#include <string>

namespace kelvo {

// The one text form of a real used for JSON, signatures and display helpers:
// shortest round-trip digits, whole values with ".0" (5.0), plain notation for
// 1e-6 <= |x| < 1e21 and exponent form outside (1e+21, 1.5e-7); NaN, Infinity.
std::string realText(double value);
inline QString realQText(double value) { return QString::fromStdString(realText(value)); }

} // namespace kelvo
