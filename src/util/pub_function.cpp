/*
 * Turns numbers into display text and back, and adds helpers for text width, map comparison,
 * random digits, MD5 and AES. The rounding text functions share one path: roundedText() rounds
 * through Decimal, then numberText() applies the sign, the empty zero and the ending ".0". Parsing
 * runs the other way, with strToNum() trying strToInt() before it falls back on Decimal.
 * Formatting a real value to text needs the firm's configuration, except in intToStr(); a missing
 * value returns before the configuration is read.
 */
#include "util/pub_function.h"

#include "json/number_text.h"
#include "util/app_config.h"
#include "util/firm.h"
#include "util/format_exception.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

// The firm's number rules, read afresh at every call so that a changed
// configuration applies at once. Throws while the configuration is not loaded.
struct FirmDecimals {
    int qty;
    int price;
    int total;
    bool endZero;
};
FirmDecimals firmDecimals() {
    if (!Firm::config)
        throw std::logic_error("Firm.config is not loaded");
    const FirmDataConfig &c = *Firm::config;
    return {*c.decimalQty, *c.decimalPrice, *c.decimalTotal, *c.decimalEndZero};
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

QString numberText(const Number &number, const NumTextArgs &args, bool endZero) {
    // Integers skip emptyZero and endZero: with emptyZero set, an integer 0 still shows as "0"
    // while a real 0.0 shows as nothing.
    if (const auto *i = std::get_if<qint64>(&number))
        return (args.sign && *i >= 0 ? QStringLiteral("+") : QString()) + QString::number(*i);
    // A negative zero shows as zero: it is no loss, and "+-0" is no number.
    const double v = std::get<double>(number) == 0 ? 0.0 : std::get<double>(number);
    if (args.emptyZero && v == 0)
        return QString();
    QString text = kelvo::realQText(v);
    // Only a whole number's ending goes: "3.0" becomes "3", and "2.5" stays.
    if (!endZero && text.endsWith(QLatin1String(".0")))
        text.chop(2);
    if (args.sign && v >= 0)
        text.prepend(QLatin1Char('+'));
    return text;
}

// Half away from zero on the exact decimal of the shortest text, not on a binary
// product: 1.005 has the text "1.005" and rounds to 1.01.
QString roundedText(double value, int places, const NumTextArgs &args, bool endZero) {
    // The rounded value goes on as a double, which carries no padding: 2.5 at two places reaches
    // numberText() as plain 2.5.
    return numberText(Decimal::fromDouble(value).rounded(places).toDouble(), args, endZero);
}

// An empty text or a lone minus counts as zero instead of failing to parse. A lone point does so
// only with pointToo, which strToInt() leaves off, so "." throws there.
bool isZeroText(const QString &text, bool pointToo) {
    return text.isEmpty() || text == QLatin1String("-") || (pointToo && text == QLatin1String("."));
}

} // namespace

QString roundToQty(std::optional<double> value, const NumTextArgs &args) {
    if (!value)
        return args.def;
    const FirmDecimals d = firmDecimals();
    return roundedText(*value, d.qty, args, d.endZero);
}

QString roundToPrice(std::optional<double> value, const DefTextArgs &args) {
    if (!value)
        return args.def;
    const FirmDecimals d = firmDecimals();
    // Only def is handed on; sign and emptyZero keep their defaults.
    return roundedText(*value, d.price, {.def = args.def}, d.endZero);
}

QString roundToTotal(std::optional<double> value, const NumTextArgs &args) {
    if (!value)
        return args.def;
    const FirmDecimals d = firmDecimals();
    return roundedText(*value, d.total, args, d.endZero);
}

QString roundToStr(std::optional<double> value, const RoundToStrArgs &args) {
    if (!value)
        return QString();
    // The caller sets the number of places, but endZero is still the firm's, so the configuration
    // must be loaded here too.
    return roundedText(*value, args.len, {.def = {}, .sign = args.sign, .emptyZero = args.emptyZero}, firmDecimals().endZero);
}

QString doubleToStr(const NumOrText &value, const NumTextArgs &args) {
    // Text comes back as it stands, without parsing. Numbers are formatted but not rounded to the
    // firm's decimals.
    return std::visit(Overloaded{
                          [&](std::monostate) { return args.def; },
                          [&](const QString &text) { return text; },
                          [&](auto number) { return numberText(number, args, firmDecimals().endZero); },
                      },
                      value.value);
}

// A real loses its fraction towards zero: 3.9 gives "3" and -3.9 gives "-3". An infinity or NaN
// throws std::invalid_argument from Decimal.
QString intToStr(const std::optional<Number> &value, const DefTextArgs &args) {
    if (!value)
        return args.def;
    if (const auto *i = std::get_if<qint64>(&*value))
        return QString::number(*i);
    // Through the exact decimal, so no double is ever cast out of the 64-bit range.
    return Decimal::fromDouble(std::trunc(std::get<double>(*value))).toString();
}

double roundTo(const std::optional<Number> &value, int n) {
    if (!value)
        return 0;
    // The result is a double, so an integer beyond 2^53 can lose its last digits.
    return Decimal::fromNumber(*value).rounded(n).toDouble();
}

double strToDouble(const NumOrText &value) {
    return std::visit(Overloaded{
                          [](std::monostate) { return 0.0; },
                          [](qint64 i) { return double(i); },
                          [](double d) { return d; },
                          [](const QString &text) {
                              // "", "-" and "." give 0.0; other text that is no decimal number
                              // throws FormatException.
                              return isZeroText(text, true) ? 0.0 : Decimal::parse(text).toDouble();
                          },
                      },
                      value.value);
}

qint64 strToInt(const std::optional<QString> &value) {
    if (!value || isZeroText(*value, false))
        return 0;
    // Digits with an optional sign, nothing else (QString::toLongLong would take
    // blanks around them).
    const QString &text = *value;
    const qsizetype start = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    // A sign needs a digit after it: for "+" start equals the size, so the call throws, while "-"
    // has already returned 0 above.
    bool digitsOnly = start < text.size();
    for (qsizetype i = start; i < text.size() && digitsOnly; ++i)
        digitsOnly = text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
    bool ok = false;
    // ok also stays false when the digits exceed 64 bits, as 9223372036854775808 does, so overflow
    // throws instead of wrapping.
    const qint64 v = digitsOnly ? text.toLongLong(&ok) : 0;
    if (!ok)
        throw FormatException("Invalid radix-10 number: \"" + text.toStdString() + "\"");
    return v;
}

Number strToNum(const NumOrText &value) {
    return std::visit(Overloaded{
                          [](std::monostate) -> Number { return qint64(0); },
                          [](qint64 i) -> Number { return i; },
                          [](double d) -> Number { return d; },
                          [](const QString &text) -> Number {
                              // Without this test "." would fail in both parsers below.
                              if (isZeroText(text, true))
                                  return qint64(0);
                              try {
                                  // The text decides the kind: "12" gives an integer, "12.0" a
                                  // real. Digits too many for 64 bits fail here and come back as a
                                  // real, perhaps less exact.
                                  return strToInt(text);
                              } catch (const FormatException &) {
                                  return Decimal::parse(text).toDouble();
                              }
                          },
                      },
                      value.value);
}

int getChineseLength(QStringView text) {
    int length = 0;
    // Counts UTF-16 units, one column up to code 255 and two above: "A中" gives 3. A character
    // stored as a surrogate pair counts 4.
    for (QChar c : text)
        length += c.unicode() > 255 ? 2 : 1;
    return length;
}

QString repeatChar(int count, const QString &text) { return count > 0 ? text.repeated(count) : QString(); }

bool compareMap(const nlohmann::ordered_json &a, const nlohmann::ordered_json &b) {
    if (!a.is_object() || !b.is_object() || a.size() != b.size())
        return false;
    static const nlohmann::ordered_json null;
    for (const auto &[key, value] : a.items()) {
        // Entries are looked up by key, so the order of the two outer objects does not matter.
        const auto it = b.find(key);
        if (value != (it == b.end() ? null : *it))
            return false;
    }
    return true;
}

QString randomNumStr() {
    QString digits;
    // Digits are drawn one at a time as text, so leading zeros survive, as in "004217".
    for (int i = 0; i < 6; ++i)
        digits += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    return digits;
}

QString generateMd5(const QString &text) {
    // The hash covers the UTF-8 bytes and comes back as 32 lowercase hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString encryptStr(const QString &text) {
    const QByteArray key = AppConfig::current().aesKey.toUtf8();
    const QByteArray iv = AppConfig::current().aesIv.toUtf8();
    // EVP gets bare pointers without lengths and reads 16 bytes from each, so a shorter key or IV
    // would be read past its end. The sizes are in UTF-8 bytes, not characters.
    if (key.size() != 16 || iv.size() != 16)
        throw std::runtime_error("AES key and IV must be 16 bytes each");

    const QByteArray plain = text.toUtf8();
    QByteArray cipher(plain.size() + 16, Qt::Uninitialized); // room for the padding block
    // The smart pointer frees the context on the throwing path as well.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    auto *out = reinterpret_cast<unsigned char *>(cipher.data());
    // written counts the bytes from the update step, last those of the final block: 20 plain bytes
    // give 16 and 16.
    int written = 0;
    int last = 0;
    // PKCS#7 padding is EVP's default.
    const bool ok = ctx
                    && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                                          reinterpret_cast<const unsigned char *>(key.constData()),
                                          reinterpret_cast<const unsigned char *>(iv.constData())) == 1
                    && EVP_EncryptUpdate(ctx.get(), out, &written,
                                         reinterpret_cast<const unsigned char *>(plain.constData()),
                                         int(plain.size())) == 1
                    && EVP_EncryptFinal_ex(ctx.get(), out + written, &last) == 1;
    if (!ok)
        throw std::runtime_error("AES encryption failed");
    // Cuts off the unused room before encoding: 20 plain bytes reserve 36 and fill 32.
    cipher.resize(written + last);
    return QString::fromLatin1(cipher.toBase64());
}
