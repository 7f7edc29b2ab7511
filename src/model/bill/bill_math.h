#pragma once

#include "util/num_util.h"
#include "util/round_clear_of_half.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

// The bill's arithmetic on exact decimals: products and sums carry no binary
// noise, and every rounding is the program's one rule (half away from zero on
// the exact decimal value of a real's shortest text), with the same results as
// `Decimal`. A bill recomputes tens of thousands of amounts at every change, so
// the figures are held as a 64-bit digit count and a power of ten; the rare
// figure that does not fit goes on as a `Decimal`. The common cases are inline:
// a refresh of a large bill is mostly these few operations.
namespace BillMath {

namespace detail {
// 10^0 … 10^18, all within 64 bits.
inline constexpr std::int64_t kPow10[] = {1,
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
// The powers of ten a double holds exactly.
inline constexpr double kExact10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
} // namespace detail

// A value on the grid of six decimals (the amounts people type) as whole
// micro-units: false off the grid, beyond 10^9 or not finite. Below 10^9 two
// neighbours at six decimals lie more than an ulp apart, so at most one
// m × 10^-6 reads back as the value; when one does it is the value of the
// shortest text (with six decimals or fewer), and the product's error is far
// below the half that the rounding needs.
[[gnu::always_inline]] inline bool toMicros(double value, std::int64_t &micros) {
    if (value == 0) {
        micros = 0;
        return true;
    }
    if (!(std::fabs(value) < 1e9))
        return false;
    // To the nearest whole number without a library call: below 2^51 adding and
    // taking away 1.5 × 2^52 leaves no fraction bits.
    constexpr double kShift = 6755399441055744.0;
    // A whole number (most quantities, many prices) needs no division.
    if (const double whole = (value + kShift) - kShift; whole == value) {
        micros = std::int64_t(whole) * 1000000;
        return true;
    }
    const double m = (value * 1e6 + kShift) - kShift;
    if (m / 1e6 != value)
        return false;
    micros = std::int64_t(m);
    return true;
}

namespace detail {
// magnitude × 10^-Drop, halves up. A constant divisor becomes a multiplication:
// a refresh divides several times per SKU, and a division by a divisor known
// only at run time costs as much as the rest of the SKU's figures.
template <int Drop>
inline std::uint64_t dropMagnitude(std::uint64_t magnitude) {
    constexpr std::uint64_t unit = std::uint64_t(kPow10[Drop]);
    const std::uint64_t kept = magnitude / unit;
    const std::uint64_t rest = magnitude - kept * unit;
    return kept + (rest >= unit - rest ? 1 : 0); // the rest is half a unit or more
}
} // namespace detail

// value × 10^-drop, halves away from zero (drop 1 … 18).
[[gnu::always_inline]] inline std::int64_t dropDigits(std::int64_t value, int drop) {
    const std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    std::uint64_t kept = 0;
    switch (drop) {
    case 1: kept = detail::dropMagnitude<1>(magnitude); break;
    case 2: kept = detail::dropMagnitude<2>(magnitude); break;
    case 3: kept = detail::dropMagnitude<3>(magnitude); break;
    case 4: kept = detail::dropMagnitude<4>(magnitude); break;
    case 5: kept = detail::dropMagnitude<5>(magnitude); break;
    case 6: kept = detail::dropMagnitude<6>(magnitude); break;
    case 7: kept = detail::dropMagnitude<7>(magnitude); break;
    case 8: kept = detail::dropMagnitude<8>(magnitude); break;
    case 9: kept = detail::dropMagnitude<9>(magnitude); break;
    case 10: kept = detail::dropMagnitude<10>(magnitude); break;
    case 11: kept = detail::dropMagnitude<11>(magnitude); break;
    case 12: kept = detail::dropMagnitude<12>(magnitude); break;
    case 13: kept = detail::dropMagnitude<13>(magnitude); break;
    case 14: kept = detail::dropMagnitude<14>(magnitude); break;
    case 15: kept = detail::dropMagnitude<15>(magnitude); break;
    case 16: kept = detail::dropMagnitude<16>(magnitude); break;
    case 17: kept = detail::dropMagnitude<17>(magnitude); break;
    default: kept = detail::dropMagnitude<18>(magnitude); break;
    }
    return value < 0 ? -std::int64_t(kept) : std::int64_t(kept);
}

// value × 10^-from rounded to `places` decimals (0 or more), as whole units of
// 10^-places; false when that does not fit in 64 bits.
[[gnu::always_inline]] inline bool roundScaled(std::int64_t value, int from, int places, std::int64_t &out) {
    if (from > places) {
        if (from - places > 18)
            return false;
        out = dropDigits(value, from - places);
        return true;
    }
    return places - from <= 18 && !__builtin_mul_overflow(value, detail::kPow10[places - from], &out) &&
           out != detail::kMin;
}

using i128 = __int128;

namespace detail {
constexpr std::array<unsigned __int128, 39> wideTens() {
    std::array<unsigned __int128, 39> out{};
    unsigned __int128 p = 1;
    for (auto &v : out) {
        v = p;
        p *= 10;
    }
    return out;
}
// 10^0 … 10^38, all within 128 bits.
inline constexpr std::array<unsigned __int128, 39> kWide10 = wideTens();
// ⌊n / d⌋ where it fits in 64 bits.
inline std::uint64_t divideWide(unsigned __int128 n, std::uint64_t d) {
#if defined(__x86_64__)
    std::uint64_t quotient = 0, rest = 0;
    asm("divq %[d]" : "=a"(quotient), "=d"(rest) : "a"(std::uint64_t(n)), "d"(std::uint64_t(n >> 64)), [d] "rm"(d));
    return quotient;
#else
    return std::uint64_t(n / d);
#endif
}
} // namespace detail

// The digits of a finite real's shortest text: value = mant × 10^exp, at most
// 17 digits, no trailing zeros; false when not finite.
bool shortestDigits(double value, std::int64_t &mant, int &exp);

// shortestDigits of the reals one refresh of a bill meets, kept by their bits:
// a bill's prices repeat (a goods' colours and sizes, the same goods on many
// lines), and writing a real's shortest text costs more than all the rest of
// its SKU's figures.
class DigitsMemo {
public:
    bool shortest(double value, std::int64_t &mant, int &exp) {
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof value);
        __builtin_memcpy(&bits, &value, sizeof bits);
        // two places a set: prices that meet in one slot do not push each other out in turn
        std::array<Entry, 2> &set = sets_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kSetBits)];
        for (const Entry &e : set) {
            if (e.bits == bits) {
                mant = e.mant;
                exp = e.exp;
                return true;
            }
        }
        if (!shortestDigits(value, mant, exp))
            return false; // not finite: never kept
        set[1] = set[0];
        set[0] = Entry{bits, mant, exp};
        return true;
    }

private:
    static constexpr int kSetBits = 8;
    struct Entry {
        std::uint64_t bits;
        std::int64_t mant;
        int exp;
    };
    // Every place starts as the true entry of +0 (all zeros), so no bit
    // pattern, a NaN's included, can find a place that was never filled.
    std::array<std::array<Entry, 2>, std::size_t(1) << kSetBits> sets_{};
};

// v × 10^shift (0 … 38); false past 128 bits.
inline bool scaleWide(i128 v, int shift, i128 &out) {
    return shift >= 0 && shift <= 38 && !__builtin_mul_overflow(v, i128(detail::kWide10[shift]), &out);
}

// v × 10^exp rounded to `places` decimals, halves away from zero, as whole
// units of 10^-places; false when that does not fit in 64 bits.
inline bool roundWide(i128 v, int exp, int places, std::int64_t &units) {
    const int drop = -exp - places;
    i128 kept = 0;
    if (drop <= 0) {
        if (!scaleWide(v, -drop, kept))
            return false;
    } else if (drop <= 38) {
        const unsigned __int128 unit = detail::kWide10[drop];
        const unsigned __int128 magnitude = v < 0 ? 0 - (unsigned __int128)(v) : (unsigned __int128)(v);
        // By 10^19 at most in one machine division (the quotient of |v| ≤ 2^127
        // by 10^19 fits in 64 bits), the rest of the power in a second.
        const int first = std::min(drop, 19);
        if (std::uint64_t(magnitude >> 64) >= std::uint64_t(detail::kWide10[first]))
            return false; // 2^64 units or more
        unsigned __int128 whole = detail::divideWide(magnitude, std::uint64_t(detail::kWide10[first]));
        if (drop > first)
            whole = std::uint64_t(whole) / std::uint64_t(detail::kWide10[drop - first]);
        const unsigned __int128 rest = magnitude - whole * unit;
        whole += rest >= unit - rest ? 1 : 0; // the rest is half a unit or more
        kept = v < 0 ? -i128(whole) : i128(whole);
    } // else below 1.7 × 10^38 / 10^39: zero
    if (kept > std::numeric_limits<std::int64_t>::max() || kept < -std::numeric_limits<std::int64_t>::max())
        return false;
    units = std::int64_t(kept);
    return true;
}

class Dec {
public:
    Dec() = default; // zero
    // A copy of a small figure is two words; only the rare big one is deep.
    Dec(const Dec &other) : mant_(other.mant_), exp_(other.exp_), big_(other.big_ ? copyBig(*other.big_) : nullptr) {}
    Dec(Dec &&) noexcept = default;
    Dec &operator=(const Dec &other) {
        if (this != &other) {
            mant_ = other.mant_;
            exp_ = other.exp_;
            big_ = other.big_ ? copyBig(*other.big_) : nullptr;
        }
        return *this;
    }
    Dec &operator=(Dec &&) noexcept = default;
    ~Dec() = default;
    // A value that is not finite throws std::invalid_argument, like Decimal.
    static Dec fromDouble(double value) {
        std::int64_t micros = 0;
        if (toMicros(value, micros))
            return small(micros, -6);
        return fromShortestText(value); // not finite: throws there
    }
    // mant × 10^exp.
    static Dec scaled(std::int64_t mant, int exp) { return small(mant, exp); }

    friend Dec operator+(const Dec &a, const Dec &b) {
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
            if (shift <= 18 && !__builtin_mul_overflow(hi.mant_, detail::kPow10[shift], &scaled) &&
                !__builtin_add_overflow(scaled, lo.mant_, &sum) && sum != detail::kMin)
                return small(sum, lo.exp_);
        }
        return addBig(a, b);
    }
    friend Dec operator-(const Dec &a, const Dec &b) { return a + -b; }
    friend Dec operator*(const Dec &a, const Dec &b) {
        if (!a.big_ && !b.big_) {
            std::int64_t narrow = 0;
            if (!__builtin_mul_overflow(a.mant_, b.mant_, &narrow) && narrow != detail::kMin)
                return small(narrow, a.exp_ + b.exp_);
        }
        return mulWide(a, b);
    }
    Dec operator-() const {
        if (big_)
            return negBig();
        Dec d = *this;
        d.mant_ = -mant_;
        return d;
    }

    // Half away from zero at `places` decimals (0 or less: whole numbers).
    Dec rounded(int places) const {
        places = std::max(places, 0);
        if (!big_) {
            if (mant_ == 0 || exp_ >= -places)
                return *this;
            const int drop = -places - exp_;
            if (drop <= 18)
                return small(dropDigits(mant_, drop), -places);
        }
        return roundedFar(places);
    }
    bool isZero() const { return big_ ? big_->isZero() : mant_ == 0; }
    bool isNegative() const { return big_ ? big_->isNegative() : mant_ < 0; }
    double toDouble() const {
        if (!big_) {
            if (mant_ == 0)
                return 0.0;
            // Both operands exact: one correctly rounded operation.
            constexpr std::int64_t kExactInt = std::int64_t(1) << 53;
            if (mant_ < kExactInt && mant_ > -kExactInt && exp_ >= -22 && exp_ <= 22)
                return exp_ >= 0 ? double(mant_) * detail::kExact10[exp_] : double(mant_) / detail::kExact10[-exp_];
        }
        return toDoubleFar();
    }
    Decimal toDecimal() const;

private:
    static Dec small(std::int64_t mant, int exp) {
        Dec d;
        d.mant_ = mant;
        d.exp_ = mant == 0 ? 0 : exp;
        return d;
    }
    static Dec big(Decimal value);
    static std::unique_ptr<const Decimal> copyBig(const Decimal &value);
    // The roads the inline ones leave to the rare figures.
    static Dec fromShortestText(double value);
    static Dec addBig(const Dec &a, const Dec &b);
    static Dec mulWide(const Dec &a, const Dec &b);
    Dec negBig() const;
    Dec roundedFar(int places) const;
    double toDoubleFar() const;

    std::int64_t mant_ = 0; // value = mant_ × 10^exp_ (trailing zeros allowed)
    int exp_ = 0;
    std::unique_ptr<const Decimal> big_; // set: the value, mant_ and exp_ unused
};

inline Dec dec(double v) { return Dec::fromDouble(v); }
inline double rounded(const Dec &v, int places) { return v.rounded(places).toDouble(); }
// v rounded by the rule. A value off the six-decimal grid (a quotient such as a
// line's discount rate) would go through its shortest text; when v × 10^places
// lies well clear of a half, that text and v round alike (they differ by far
// less than the margin), so the double's own rounding gives the same result.
inline double round(double v, int places) {
    std::int64_t micros = 0;
    if (toMicros(v, micros))
        return rounded(Dec::scaled(micros, -6), places);
    places = std::max(places, 0);
    if (const std::optional<double> r = roundedClearOfHalf(v, places))
        return *r;
    return rounded(dec(v), places);
}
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

// units × 10^-places (0 … 22) as Dec::scaled(units, -places).toDouble() gives
// it, inline: one correctly rounded division of two exact operands.
[[gnu::always_inline]] inline double unitsToDouble(std::int64_t units, int places) {
    constexpr std::int64_t kExactInt = std::int64_t(1) << 53;
    if (units < kExactInt && units > -kExactInt && places >= 0 && places <= 22)
        return units == 0 ? 0.0 : double(units) / detail::kExact10[places];
    return Dec::scaled(units, -places).toDouble();
}

// A running exact sum in whole units of 10^exp (exp −22 … 0), handed on to a
// decimal sum before it could overflow; `rest` takes what is added as
// decimals. A bill's refresh sums every line and SKU into these, and reads
// them out without making a decimal while nothing went to `rest`.
class UnitSum {
public:
    explicit UnitSum(int exp) : exp_(exp) {}
    void add(std::int64_t units) {
        if (__builtin_add_overflow(acc_, units, &acc_) || acc_ == detail::kMin)
            handOn(units);
    }
    // A figure of six decimals or fewer goes in as micro-units (exp −6), anything else as a decimal.
    void addValue(double v) {
        std::int64_t micros = 0;
        if (exp_ == -6 && toMicros(v, micros))
            add(micros);
        else
            rest += v;
    }
    Dec decimal() const { return rest.decimal() + Dec::scaled(acc_, exp_); }
    // The sum in units, while nothing went to `rest`.
    bool whole(std::int64_t &units) const {
        units = acc_;
        return rest.decimal().isZero();
    }
    [[gnu::always_inline]] double toDouble() const {
        return rest.decimal().isZero() ? unitsToDouble(acc_, -exp_) : decimal().toDouble();
    }
    // As BillMath::rounded(decimal(), places).
    [[gnu::always_inline]] double rounded(int places) const {
        places = std::max(places, 0);
        if (!rest.decimal().isZero())
            return BillMath::rounded(decimal(), places);
        if (-exp_ <= places)
            return unitsToDouble(acc_, -exp_);
        const int drop = -exp_ - places;
        return drop <= 18 ? unitsToDouble(dropDigits(acc_, drop), places) : BillMath::rounded(decimal(), places);
    }

    Sum rest;

private:
    // `acc_` overflowed with `units`: the sum before them goes on exactly.
    [[gnu::noinline]] void handOn(std::int64_t units) {
        rest += Dec::scaled(std::int64_t(std::uint64_t(acc_) - std::uint64_t(units)), exp_);
        acc_ = units;
    }

    int exp_;
    std::int64_t acc_ = 0;
};

} // namespace BillMath
