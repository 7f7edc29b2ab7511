#include "model/bill/bill_math.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace BillMath {

namespace {

using i128 = __int128;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

i128 pow10(int n) {
    i128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// 10^0 … 10^18, all within 64 bits.
constexpr std::int64_t kPow10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000};

const double kExact10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool fits(i128 v) { return v <= kMax && v >= -kMax; }

} // namespace

Dec Dec::small(std::int64_t mant, int exp) {
    Dec d;
    d.mant_ = mant;
    d.exp_ = mant == 0 ? 0 : exp;
    return d;
}

Dec Dec::big(Decimal value) {
    Dec d;
    d.big_ = std::make_shared<const Decimal>(std::move(value));
    return d;
}

Dec Dec::fromDouble(double value) {
    if (!std::isfinite(value))
        return big(Decimal::fromDouble(value)); // throws as Decimal does
    if (value == 0)
        return Dec();
    // Amounts as people type them. Below 10^9 two neighbours at six decimals lie
    // more than an ulp apart, so at most one m × 10^-6 reads back as the value;
    // when one does it is the value of the shortest text (with six decimals or
    // fewer), and the product's error is far below the half that nearbyint needs.
    if (std::fabs(value) < 1e9) {
        // To the nearest whole number without a library call: below 2^51 adding
        // and taking away 1.5 × 2^52 leaves no fraction bits.
        constexpr double kShift = 6755399441055744.0;
        const double shifted = value * 1e6 + kShift;
        const double m = shifted - kShift;
        if (m / 1e6 == value)
            return small(std::int64_t(m), -6);
    }
    // Otherwise the shortest text itself: at most 17 digits.
    char buf[40];
    // Scientific: the plain form writes a large whole number with all its binary
    // digits (138519260000000096), not the shortest ones (1.385192600000001e17).
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific);
    *res.ptr = '\0'; // the exponent is read up to here
    i128 mant = 0;
    int exp = 0;
    bool negative = false;
    bool fraction = false;
    const char *p = buf;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        mant = mant * 10 + (*p - '0');
        if (fraction)
            --exp;
    }
    if (p < res.ptr && *p == 'e')
        exp += std::atoi(p + 1);
    while (mant % 10 == 0) {
        mant /= 10;
        ++exp;
    }
    if (!fits(mant))
        return big(Decimal::fromDouble(value));
    return small(std::int64_t(negative ? -mant : mant), exp);
}

Decimal Dec::toDecimal() const {
    if (big_)
        return *big_;
    if (mant_ == 0)
        return Decimal();
    return Decimal::parse(QString::number(mant_) + QLatin1Char('e') + QString::number(exp_));
}

Dec Dec::operator-() const {
    if (big_)
        return big(-*big_);
    Dec d = *this;
    d.mant_ = -mant_;
    return d;
}

Dec operator+(const Dec &a, const Dec &b) {
    if (!a.big_ && !b.big_) {
        if (a.mant_ == 0)
            return b;
        if (b.mant_ == 0)
            return a;
        const Dec &hi = a.exp_ >= b.exp_ ? a : b; // the one to scale down to the other's exponent
        const Dec &lo = a.exp_ >= b.exp_ ? b : a;
        const int shift = hi.exp_ - lo.exp_;
        std::int64_t scaled = 0;
        std::int64_t sum = 0;
        if (shift <= 18 && !__builtin_mul_overflow(hi.mant_, kPow10[shift], &scaled) &&
            !__builtin_add_overflow(scaled, lo.mant_, &sum) && sum != std::numeric_limits<std::int64_t>::min())
            return Dec::small(sum, lo.exp_);
    }
    return Dec::big(a.toDecimal() + b.toDecimal());
}

Dec operator*(const Dec &a, const Dec &b) {
    if (!a.big_ && !b.big_) {
        std::int64_t narrow = 0;
        if (!__builtin_mul_overflow(a.mant_, b.mant_, &narrow) && narrow != std::numeric_limits<std::int64_t>::min())
            return Dec::small(narrow, a.exp_ + b.exp_);
        i128 product = i128(a.mant_) * b.mant_;
        int exp = a.exp_ + b.exp_;
        while (product != 0 && product % 10 == 0) {
            product /= 10;
            ++exp;
        }
        if (fits(product))
            return Dec::small(std::int64_t(product), exp);
    }
    return Dec::big(a.toDecimal() * b.toDecimal());
}

Dec Dec::rounded(int places) const {
    places = std::max(places, 0);
    if (big_)
        return big(big_->rounded(places));
    if (mant_ == 0 || exp_ >= -places)
        return *this;
    const int drop = -places - exp_;
    if (drop > 19)
        return Dec(); // |mant| < 10^19, below half a unit
    if (drop <= 18) {
        const std::uint64_t unit = std::uint64_t(kPow10[drop]);
        const std::uint64_t magnitude = mant_ < 0 ? 0 - std::uint64_t(mant_) : std::uint64_t(mant_);
        std::uint64_t kept = magnitude / unit;
        if ((magnitude % unit) >= unit - magnitude % unit) // the rest is half a unit or more
            ++kept;
        return small(mant_ < 0 ? -std::int64_t(kept) : std::int64_t(kept), -places);
    }
    const i128 unit = pow10(drop);
    const i128 magnitude = mant_ < 0 ? -i128(mant_) : i128(mant_);
    i128 kept = magnitude / unit;
    if ((magnitude % unit) * 2 >= unit)
        ++kept;
    if (!fits(kept))
        return big(toDecimal().rounded(places));
    return small(std::int64_t(mant_ < 0 ? -kept : kept), -places);
}

double Dec::toDouble() const {
    if (big_)
        return big_->toDouble();
    if (mant_ == 0)
        return 0.0;
    // Both operands exact: one correctly rounded operation.
    constexpr std::int64_t kExactInt = std::int64_t(1) << 53;
    if (mant_ < kExactInt && mant_ > -kExactInt && exp_ >= -22 && exp_ <= 22)
        return exp_ >= 0 ? double(mant_) * kExact10[exp_] : double(mant_) / kExact10[-exp_];
    const std::string text = std::to_string(mant_) + "e" + std::to_string(exp_);
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc::result_out_of_range)
        return toDecimal().toDouble();
    return value;
}

} // namespace BillMath
