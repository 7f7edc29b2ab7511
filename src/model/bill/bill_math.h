#pragma once

#include "util/num_util.h"

#include <cstdint>
#include <memory>

// The bill's arithmetic on exact decimals: products and sums carry no binary
// noise, and every rounding is the program's one rule (half away from zero on
// the exact decimal value of a real's shortest text), with the same results as
// `Decimal`. A bill recomputes tens of thousands of amounts at every change, so
// the figures are held as a 64-bit digit count and a power of ten; the rare
// figure that does not fit goes on as a `Decimal`.
namespace BillMath {

class Dec {
public:
    Dec() = default; // zero
    // A value that is not finite throws std::invalid_argument, like Decimal.
    static Dec fromDouble(double value);

    friend Dec operator+(const Dec &a, const Dec &b);
    friend Dec operator-(const Dec &a, const Dec &b) { return a + -b; }
    friend Dec operator*(const Dec &a, const Dec &b);
    Dec operator-() const;

    // Half away from zero at `places` decimals (0 or less: whole numbers).
    Dec rounded(int places) const;
    bool isZero() const { return big_ ? big_->isZero() : mant_ == 0; }
    bool isNegative() const { return big_ ? big_->isNegative() : mant_ < 0; }
    double toDouble() const;
    Decimal toDecimal() const;

private:
    static Dec small(std::int64_t mant, int exp);
    static Dec big(Decimal value);

    std::int64_t mant_ = 0; // value = mant_ × 10^exp_ (trailing zeros allowed)
    int exp_ = 0;
    std::shared_ptr<const Decimal> big_; // set: the value, mant_ and exp_ unused
};

inline Dec dec(double v) { return Dec::fromDouble(v); }
inline double rounded(const Dec &v, int places) { return v.rounded(places).toDouble(); }
inline double round(double v, int places) { return rounded(dec(v), places); }
// a × b rounded.
inline double mulRound(double a, double b, int places) { return rounded(dec(a) * dec(b), places); }

// A running exact sum.
class Sum {
public:
    Sum &operator+=(double v) {
        if (v != 0)
            acc_ = acc_ + dec(v);
        return *this;
    }
    Sum &operator+=(const Dec &v) {
        acc_ = acc_ + v;
        return *this;
    }
    Sum &operator-=(double v) { return *this += -v; }
    const Dec &decimal() const { return acc_; }
    double value() const { return acc_.toDouble(); }
    double rounded(int places) const { return BillMath::rounded(acc_, places); }

private:
    Dec acc_;
};

} // namespace BillMath
