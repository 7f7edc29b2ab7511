#pragma once

#include "util/num_util.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <concepts>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <variant>

// What the display and parse helpers take: null, an integer, a real or a text.
// A truth value is no number and does not convert.
struct NumOrText {
    std::variant<std::monostate, qint64, double, QString> value;

    NumOrText() = default;
    NumOrText(std::nullopt_t) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    NumOrText(I v) : value(qint64(v)) {}
    NumOrText(bool) = delete;
    NumOrText(double v) : value(v) {}
    NumOrText(const Number &v) { std::visit([this](auto x) { value = x; }, v); }
    NumOrText(const QString &v) : value(v) {}
    NumOrText(const char *v) : value(QString::fromUtf8(v)) {}
    template <class T>
    NumOrText(const std::optional<T> &v) {
        if (v)
            *this = NumOrText(*v);
    }
};

struct NumTextArgs {
    QString def{}; // the text for null
    bool sign = false;      // "+" before zero and positive values
    bool emptyZero = false; // a real zero shows as ""
};
struct DefTextArgs {
    QString def{};
};
struct RoundToStrArgs {
    int len = 0; // decimal places
    bool sign = false;
    bool emptyZero = false;
};

// Number to display text under the firm's decimals. Rounding is half away from
// zero on the exact decimal value of the number's shortest text (1.005 → 1.01).
// They throw when the firm configuration is not loaded or the value not finite.
QString roundToQty(std::optional<double> value, const NumTextArgs &args = {});
QString roundToPrice(std::optional<double> value, const DefTextArgs &args = {});
QString roundToTotal(std::optional<double> value, const NumTextArgs &args = {});
QString roundToStr(std::optional<double> value, const RoundToStrArgs &args = {});
// A text unchanged; a number in its shortest form, "12.0" cut to "12" unless the
// firm keeps end zeros.
QString doubleToStr(const NumOrText &value, const NumTextArgs &args = {});
// Truncated toward zero: 3.7 gives "3".
QString intToStr(const std::optional<Number> &value, const DefTextArgs &args = {});

// The value rounded to n places (0 for null).
double roundTo(const std::optional<Number> &value, int n);

// Typed text back to numbers. Null, "" and "-" (and "." except for strToInt) read
// as 0; other text that is no number throws FormatException.
double strToDouble(const NumOrText &value);
qint64 strToInt(const std::optional<QString> &value);
// An integer when the text is one (and fits 64 bits), a real otherwise.
Number strToNum(const NumOrText &value);

// Print columns: each UTF-16 code unit above 255 takes two.
int getChineseLength(QStringView text);
QString repeatChar(int count, const QString &text);
// Same size and every key of `a` gives an equal value in `b` (a missing key reads
// as null). Anything that is not a map compares unequal.
bool compareMap(const nlohmann::ordered_json &a, const nlohmann::ordered_json &b);
// Six random digits for unique file names.
QString randomNumStr();
// MD5 of the UTF-8 bytes, 32 lower-case hex digits.
QString generateMd5(const QString &text);
// AES-128-CBC with PKCS#7 under the configured key and IV, as Base64. Throws
// std::runtime_error when the key or IV is not 16 bytes.
QString encryptStr(const QString &text);
