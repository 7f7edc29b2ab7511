#pragma once

#include <cmath>
#include <optional>

// v rounded half away from zero to `places`, as the exact decimal road rounds
// v's shortest text, where the double alone settles it: 0 to 9 places,
// |v| × 10^places under 10^9 and more than 10^-4 off a half (the text lies
// within half an ulp of v, far inside that margin). The result is one
// correctly rounded division of two exact numbers, as reading the rounded
// digits back gives; zero comes out as +0. nullopt: the exact road decides.
inline std::optional<double> roundedClearOfHalf(double v, int places) {
    static constexpr double kTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (places < 0 || places > 9 || !std::isfinite(v))
        return std::nullopt;
    const double x = std::fabs(v) * kTen[places];
    if (!(x < 1e9))
        return std::nullopt;
    const double whole = std::floor(x);
    const double rest = x - whole;
    if (std::fabs(rest - 0.5) <= 1e-4)
        return std::nullopt;
    const double kept = rest > 0.5 ? whole + 1 : whole;
    if (kept == 0)
        return 0.0;
    return (v < 0 ? -kept : kept) / kTen[places];
}
