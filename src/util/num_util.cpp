/*
 * Does exact decimal arithmetic on strings of digits, so that sums, products and rounding carry no
 * binary error. A value is a sign, a run of digits and a power of ten. Text, integers and doubles
 * all enter through parse, and a double is first written out as text. Parsing, addition,
 * multiplication and rounding that builds new digits end in normalize, and the other steps rely on
 * the form it leaves: no zeros at either end of the digits, and a single form for zero.
 */
#include "util/num_util.h"

#include "json/number_text.h"
#include "util/format_exception.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// Keeps the digit strings of the sums bounded: no real reaches 10^400, and a
// text beyond this is no amount anybody types.
constexpr int kMaxExponent = 99999;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void badNumber(std::string_view text) {
    throw FormatException("Invalid number: \"" + std::string(text) + "\"");
}

// a >= b, both without leading zeros, same alignment.
std::string subtractMagnitude(const std::string &a, const std::string &b) {
    std::string out(a.size(), '0');
    int borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const size_t ia = a.size() - 1 - i;
        int d = (a[ia] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        // A negative difference borrows ten from the next place: 3 - 8 gives -5, written as 5 with
        // a borrow of 1.
        borrow = d < 0;
        out[ia] = char('0' + (d + 10) % 10);
    }
    return out;
}

// The result is one digit longer than the longer operand to hold the last carry, so it may start
// with a zero that normalize strips.
std::string addMagnitude(const std::string &a, const std::string &b) {
    const size_t n = std::max(a.size(), b.size());
    std::string out(n + 1, '0');
    int carry = 0;
    for (size_t i = 0; i < n; ++i) {
        int d = carry + (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) + (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        carry = d / 10;
        out[n - i] = char('0' + d % 10);
    }
    out[0] = char('0' + carry);
    return out;
}

// Comparing lengths first is right only without leading zeros. operator+ keeps to that, since it
// pads normalized digits on the right only.
int compareMagnitude(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

struct Parts {
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

// Takes an optional sign, digits with an optional point, and an optional exponent, and refuses
// anything left over, spaces included. ".5" and "5." pass, a lone "." does not. "-12.50e3" gives
// the digits 1250 and the exponent 3 - 2 = 1.
Parts parseAscii(std::string_view text) {
    Parts p;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        p.negative = text[i++] == '-';
    long fraction = 0;
    while (i < text.size() && isDigit(text[i]))
        p.digits += text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            p.digits += text[i++];
            ++fraction;
        }
    }
    if (p.digits.empty())
        badNumber(text);
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            expNegative = text[i++] == '-';
        if (i == text.size() || !isDigit(text[i]))
            badNumber(text);
        while (i < text.size() && isDigit(text[i])) {
            p.exponent = p.exponent * 10 + (text[i++] - '0');
            // Tested after each digit, so a long exponent is refused before the multiplication can
            // overflow.
            if (p.exponent > kMaxExponent)
                badNumber(text);
        }
        if (expNegative)
            p.exponent = -p.exponent;
    }
    if (i != text.size())
        badNumber(text);
    p.exponent -= fraction;
    return p;
}

} // namespace

Decimal Decimal::parse(QStringView text) {
    // Must come before toLatin1, which cannot hold every character; the message then quotes the
    // text as it was given.
    for (QChar c : text)
        if (c.unicode() > 127)
            badNumber(text.toString().toStdString());
    const QByteArray bytes = text.toLatin1();
    Parts p = parseAscii(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (p.exponent < std::numeric_limits<int>::min() / 2)
        badNumber(bytes.toStdString()); // a million-digit fraction: nothing to add up
    Decimal d;
    d.negative_ = p.negative;
    d.digits_ = std::move(p.digits);
    d.exponent_ = int(p.exponent);
    d.normalize();
    return d;
}

Decimal Decimal::fromDouble(double value) {
    if (!std::isfinite(value))
        throw std::invalid_argument("Not a finite number: " + kelvo::realText(value));
    return parse(QString::fromStdString(kelvo::realText(value)));
}

Decimal Decimal::fromInt(qint64 value) { return parse(QString::number(value)); }

Decimal Decimal::fromNumber(const Number &value) {
    return std::visit([](auto v) {
        if constexpr (std::is_same_v<decltype(v), double>)
            return fromDouble(v);
        else
            return fromInt(v);
    }, value);
}

// Moves trailing zeros into the exponent: "00120" with exponent -1 becomes "12" with exponent 0.
// Digits that are all zeros, or none, become a default Decimal, which drops the sign, so "-0.00"
// equals plain zero.
void Decimal::normalize() {
    const size_t first = digits_.find_first_not_of('0');
    if (first == std::string::npos) {
        *this = Decimal();
        return;
    }
    digits_.erase(0, first);
    const size_t last = digits_.find_last_not_of('0');
    exponent_ += int(digits_.size() - 1 - last);
    digits_.resize(last + 1);
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    if (!d.isZero())
        d.negative_ = !d.negative_;
    return d;
}

Decimal operator+(const Decimal &a, const Decimal &b) {
    if (a.isZero())
        return b;
    if (b.isZero())
        return a;
    // Both operands are padded to the smaller exponent: 1.5 + 20 becomes 15 + 200 at exponent -1,
    // which is 21.5. The padding grows with the gap between the exponents.
    const int e = std::min(a.exponent_, b.exponent_);
    const std::string x = a.digits_ + std::string(size_t(a.exponent_ - e), '0');
    const std::string y = b.digits_ + std::string(size_t(b.exponent_ - e), '0');
    Decimal r;
    r.exponent_ = e;
    if (a.negative_ == b.negative_) {
        r.digits_ = addMagnitude(x, y);
        r.negative_ = a.negative_;
    } else if (compareMagnitude(x, y) >= 0) {
        // subtractMagnitude needs the larger magnitude first, and the result takes that operand's
        // sign.
        r.digits_ = subtractMagnitude(x, y);
        r.negative_ = a.negative_;
    } else {
        r.digits_ = subtractMagnitude(y, x);
        r.negative_ = b.negative_;
    }
    r.normalize();
    return r;
}

Decimal operator*(const Decimal &a, const Decimal &b) {
    if (a.isZero() || b.isZero())
        return Decimal();
    // Schoolbook on the digit strings, least significant digit last.
    std::vector<int> acc(a.digits_.size() + b.digits_.size(), 0);
    for (size_t i = a.digits_.size(); i-- > 0;)
        for (size_t j = b.digits_.size(); j-- > 0;)
            acc[i + j + 1] += (a.digits_[i] - '0') * (b.digits_[j] - '0');
    // Carries are settled only after all products are summed: 12 x 34 collects 0, 3, 10, 8 and
    // becomes 0408. The first place needs no carry out, because the product has at most as many
    // digits as both factors together.
    for (size_t k = acc.size(); k-- > 1;) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    Decimal r;
    r.negative_ = a.negative_ != b.negative_;
    r.exponent_ = a.exponent_ + b.exponent_;
    r.digits_.reserve(acc.size());
    for (int d : acc)
        r.digits_ += char('0' + d);
    r.normalize();
    return r;
}

// Rounds halves away from zero, looking only at the first dropped digit: 2.345 to two places drops
// one digit and gives 2.35. Negative places count as 0.
Decimal Decimal::rounded(int places) const {
    places = std::max(places, 0);
    if (isZero() || exponent_ >= -places)
        return *this;
    const size_t drop = size_t(-places - exponent_);
    // Here the value is under a tenth of the last kept place. When drop equals the digit count,
    // nothing is kept but the first digit still decides: 0.005 to two places gives 0.01.
    if (drop > digits_.size())
        return Decimal();
    Decimal r;
    r.negative_ = negative_;
    r.exponent_ = -places;
    r.digits_ = digits_.substr(0, digits_.size() - drop);
    if (digits_[digits_.size() - drop] >= '5') {
        // Add one unit in the last kept place, carrying left.
        size_t i = r.digits_.size();
        while (i > 0 && r.digits_[i - 1] == '9')
            r.digits_[--i] = '0';
        // Every kept digit was a 9, or none was kept: 9.99 to one place turns 99 into 00, then
        // 100, which is 10.
        if (i == 0)
            r.digits_.insert(r.digits_.begin(), '1');
        else
            ++r.digits_[i - 1];
    }
    r.normalize();
    return r;
}

double Decimal::toDouble() const {
    if (isZero())
        return 0.0;
    const std::string text = digits_ + "e" + std::to_string(exponent_);
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports overflow and underflow alike and leaves value untouched, so the magnitude
    // decides: 1e400 gives infinity, 1e-400 gives zero.
    if (res.ec == std::errc::result_out_of_range) {
        // Magnitude 10^(digits + exponent - 1) or so: too large or too small.
        value = long(digits_.size()) + exponent_ > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative_ ? -value : value;
}

// Writes plain notation without an exponent: 12 with exponent 2 is "1200", 1234 with -2 is
// "12.34", and 5 with -3 is "0.005".
QString Decimal::toString() const {
    if (isZero())
        return QStringLiteral("0");
    std::string out = negative_ ? "-" : "";
    const long n = long(digits_.size());
    if (exponent_ >= 0) {
        out += digits_ + std::string(size_t(exponent_), '0');
    } else if (n + exponent_ > 0) {
        out += digits_.substr(0, size_t(n + exponent_)) + "." + digits_.substr(size_t(n + exponent_));
    } else {
        out += "0." + std::string(size_t(-(n + exponent_)), '0') + digits_;
    }
    return QString::fromLatin1(out);
}
