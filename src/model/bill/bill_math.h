#pragma once

#include "util/num_util.h"

// The bill's arithmetic on exact decimals: products and sums carry no binary
// noise, and every rounding is the program's one rule (half away from zero on
// the exact decimal value).
namespace BillMath {

inline Decimal dec(double v) { return Decimal::fromDouble(v); }
inline double rounded(const Decimal &v, int places) { return v.rounded(places).toDouble(); }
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
    Sum &operator+=(const Decimal &v) {
        acc_ = acc_ + v;
        return *this;
    }
    Sum &operator-=(double v) { return *this += -v; }
    const Decimal &decimal() const { return acc_; }
    double value() const { return acc_.toDouble(); }
    double rounded(int places) const { return BillMath::rounded(acc_, places); }

private:
    Decimal acc_;
};

} // namespace BillMath
