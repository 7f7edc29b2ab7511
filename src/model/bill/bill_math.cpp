/*
 * Holds the roads that the inline operations of Dec leave: reading a real's shortest digits,
 * products and roundings too wide for the 64-bit path, and conversions beyond exact doubles.
 * Products and roundings of small figures try whole-number arithmetic first and go on as a Decimal
 * when the result does not fit.
 */
#include "model/bill/bill_math.h"

#include <QString>
#include <charconv>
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

// The lowest 64-bit value is left out, so that negating a mantissa cannot overflow.
bool fits(i128 v) { return v <= kMax && v >= -kMax; }

} // namespace

Dec Dec::big(Decimal value) {
    Dec d;
    d.big_ = std::make_unique<const Decimal>(std::move(value));
    return d;
}

std::unique_ptr<const Decimal> Dec::copyBig(const Decimal &value) { return std::make_unique<const Decimal>(value); }

// For 0.00012 the text is 1.2e-04: the digits give mant 12 with one of them after the point, so
// exp is -4 - 1 = -5.
bool shortestDigits(double value, std::int64_t &mant, int &exp) {
    if (!std::isfinite(value))
        return false;
    // The shortest text itself: at most 17 digits.
    char buf[40];
    // Scientific: the plain form writes a large whole number with all its binary
    // digits (138519260000000096), not the shortest ones (1.385192600000001e17).
    // d[.ddd]e±xx
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char *p = buf;
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    mant = *p++ - '0';
    int fraction = 0;
    if (*p == '.') {
        for (++p; *p != 'e'; ++p, ++fraction)
            mant = mant * 10 + (*p - '0');
    }
    ++p; // 'e'
    const bool down = *p++ == '-';
    int e = 0;
    for (; p < res.ptr; ++p)
        e = e * 10 + (*p - '0');
    exp = (down ? -e : e) - fraction;
    // Zero leaves here, as the loop below would never end on it.
    if (mant == 0) {
        exp = 0;
        return true;
    }
    while (mant % 10 == 0) {
        mant /= 10;
        ++exp;
    }
    if (negative)
        mant = -mant;
    return true;
}

Dec Dec::fromShortestText(double value) {
    std::int64_t mant = 0;
    int exp = 0;
    if (!shortestDigits(value, mant, exp))
        return big(Decimal::fromDouble(value)); // throws as Decimal does
    return small(mant, exp);
}

Decimal Dec::toDecimal() const {
    if (big_)
        return *big_;
    if (mant_ == 0)
        return Decimal();
    return Decimal::parse(QString::number(mant_) + QLatin1Char('e') + QString::number(exp_));
}

Dec Dec::negBig() const { return big(-*big_); }

Dec Dec::addBig(const Dec &a, const Dec &b) { return big(a.toDecimal() + b.toDecimal()); }

namespace {

// The digits without their trailing zeros: 1.5 read as 1500000 × 10^-6 is 15 × 10^-1.
void strip(std::int64_t &mant, int &exp) {
    // mant must not be 0, or this never ends; zero factors do not reach mulWide, since operator*
    // settles them without overflow.
    while (mant % 10 == 0) {
        mant /= 10;
        ++exp;
    }
}

} // namespace

Dec Dec::mulWide(const Dec &a, const Dec &b) {
    if (!a.big_ && !b.big_) {
        std::int64_t ma = a.mant_, mb = b.mant_;
        int ea = a.exp_, eb = b.exp_;
        strip(ma, ea);
        strip(mb, eb);
        std::int64_t narrow = 0;
        // Without trailing zeros many products fit after all: 3000000.5 × 4000000.5 overflows as
        // micro-units, but 30000005 × 40000005 fits, with exponent -1 + -1 = -2.
        if (!__builtin_mul_overflow(ma, mb, &narrow) && narrow != std::numeric_limits<std::int64_t>::min())
            return small(narrow, ea + eb);
        i128 product = i128(ma) * mb;
        int exp = ea + eb;
        while (product != 0 && product % 10 == 0) {
            product /= 10;
            ++exp;
        }
        if (fits(product))
            return small(std::int64_t(product), exp);
    }
    return big(a.toDecimal() * b.toDecimal());
}

Dec Dec::roundedFar(int places) const {
    if (big_)
        return big(big_->rounded(places));
    // For a small figure rounded() comes here only when drop is above 18, which leaves 19 to work
    // out: 6000000000000000000 × 10^-19 at 0 places keeps 0, and the rest doubled reaches the
    // unit, giving 1.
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

double Dec::toDoubleFar() const {
    if (big_)
        return big_->toDouble();
    // from_chars rounds the exact decimal text once, to the nearest double; multiplying by an
    // inexact power of ten would round more than once.
    const std::string text = std::to_string(mant_) + "e" + std::to_string(exp_);
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc::result_out_of_range)
        return toDecimal().toDouble();
    return value;
}

} // namespace BillMath
