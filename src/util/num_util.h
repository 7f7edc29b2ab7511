#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <string>
#include <variant>

// An integer or a real, kept apart the way JSON keeps them.
using Number = std::variant<qint64, double>;

// An exact decimal number: sign × digits × 10^exponent. Reals enter through their
// shortest text, so 0.1 is exactly one tenth here and sums carry no binary noise.
class Decimal {
public:
    Decimal() = default; // zero

    // Optional sign, digits with at most one point (at least one digit), optional
    // exponent "e"/"E" with optional sign. Anything else throws FormatException.
    static Decimal parse(QStringView text);
    // The exact value of the real's shortest text; a value that is not finite
    // throws std::invalid_argument.
    static Decimal fromDouble(double value);
    static Decimal fromInt(qint64 value);
    static Decimal fromNumber(const Number &value);

    Decimal operator-() const;
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b) { return a + -b; }
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    friend bool operator==(const Decimal &, const Decimal &) = default;

    // Rounded to `places` decimals (0 or less: to a whole number), halves away
    // from zero. Zero is never negative.
    Decimal rounded(int places) const;

    bool isZero() const { return digits_.empty(); }
    bool isNegative() const { return negative_; }
    // The nearest double; beyond the range of doubles an infinity or a zero.
    double toDouble() const;
    // Positional form without trailing zeros: "0.3", "-12", "1000".
    QString toString() const;

private:
    void normalize();

    bool negative_ = false;
    std::string digits_; // no leading or trailing zeros; empty for zero
    int exponent_ = 0;
};

// Sums and differences computed exactly in decimal.
class NumUtil {
public:
    NumUtil() = delete;

    static double add(double a, double b) { return addDec(a, b).toDouble(); }
    static Decimal addDec(double a, double b) { return Decimal::fromDouble(a) + Decimal::fromDouble(b); }
    static Decimal addDecStr(QStringView a, QStringView b) { return Decimal::parse(a) + Decimal::parse(b); }

    static double subtract(const Number &a, const Number &b) { return subtractDec(a, b).toDouble(); }
    static Decimal subtractDec(const Number &a, const Number &b) {
        return Decimal::fromNumber(a) - Decimal::fromNumber(b);
    }
    static Decimal subtractDecStr(QStringView a, QStringView b) { return Decimal::parse(a) - Decimal::parse(b); }

    // Products of bill lines (quantity × price) with no binary noise either.
    static double multiply(double a, double b) { return multiplyDec(a, b).toDouble(); }
    static Decimal multiplyDec(double a, double b) { return Decimal::fromDouble(a) * Decimal::fromDouble(b); }
};
