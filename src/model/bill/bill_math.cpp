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

const double kExact10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool fits(i128 v) { return v <= kMax && v >= -kMax; }

} // namespace

Dec Dec::small(std::int64_t mant, int exp) {
    Dec d;
    if (mant == 0)
        return d;
    while (mant % 10 == 0) {
        mant /= 10;
        ++exp;
    }
    d.mant_ = mant;
    d.exp_ = exp;
    return d;
}

Dec Dec::big(Decimal value) {
    Dec d;
    d.big_ = std::move(value);
    return d;
}

Dec Dec::fromDouble(double value) {
    if (!std::isfinite(value))
        return big(Decimal::fromDouble(value)); // throws as Decimal does
    if (value == 0)
        return Dec();
    // Amounts as people type them: the fewest decimals e whose integer m reads
    // back as the value is the shortest text. Below 10^9 two neighbours at six
    // decimals lie more than an ulp apart, so only one m can read back.
    if (std::fabs(value) < 1e9) {
        for (int e = 0; e <= 6; ++e) {
            const double m = std::nearbyint(value * kExact10[e]);
            if (m / kExact10[e] == value)
                return small(std::int64_t(m), -e);
        }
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
        if (shift <= 18) {
            const i128 sum = i128(hi.mant_) * pow10(shift) + lo.mant_;
            if (fits(sum))
                return Dec::small(std::int64_t(sum), lo.exp_);
        }
    }
    return Dec::big(a.toDecimal() + b.toDecimal());
}

Dec operator*(const Dec &a, const Dec &b) {
    if (!a.big_ && !b.big_) {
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
