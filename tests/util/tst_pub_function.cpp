/*
 * Checks rounding, number and text conversion, string helpers, map comparison, hashing, encryption
 * and barcode scanning, mostly as tables in which a `_data` slot fills the rows and the slot of
 * the same name runs once per row. Formatting depends on the global Firm::config, which
 * useDecimals() loads and the rounding class empties after each run. The encryption and scanning
 * tests likewise change globals (AppConfig, ENV, the scanner held by Utils) and put them back, so
 * that one test does not decide the result of another.
 */
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/app_config.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/format_exception.h"
#include "util/pub_class.h"
#include "util/pub_function.h"
#include "util/utils.h"
#include "widgets/layout/offset_height.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <limits>
#include <qcoro/qcorotask.h>

namespace {

// The defaults let a test name just the settings it cares about; `useDecimals({})` loads two
// places everywhere and no end zero.
struct Decimals {
    int qty = 2;
    int price = 2;
    int total = 2;
    bool endZero = false;
};
// Declared ahead because the test classes call both helpers, while their bodies stand near the
// end.
void useDecimals(const Decimals &d);
void unloadDecimals();

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

// QTest carries table cells as QVariant, so a type used in addColumn() and QFETCH has to be known
// to Qt's meta-type system.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(NumOrText)

class TestRounding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after each data row as well as after each plain slot. Tests that expect a
    // missing configuration, such as failures(), depend on it, whatever ran before them.
    void cleanup() { unloadDecimals(); }

    // Every rounding function rounds the exact decimal of the shortest text, half
    // away from zero, and never shows a negative zero.
    void roundToTotal_data() {
        QTest::addColumn<int>("places");
        QTest::addColumn<bool>("endZero");
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<bool>("emptyZero");
        QTest::addColumn<QString>("text");
        using O = std::optional<double>;
        // The cell is wrapped in O(...) because QTest demands exactly the type the column was
        // declared with; a bare double would abort the run.
        QTest::newRow("0: half up") << 0 << false << O(2.5) << false << false << "3";
        QTest::newRow("0: half away below zero") << 0 << false << O(-2.5) << false << false << "-3";
        // Adding 0.5 and cutting off gives 1 here, because the sum is rounded to 1.0 in binary.
        // Rounding the decimal text gives 0.
        QTest::newRow("0: just below half") << 0 << false << O(0.49999999999999994) << false << false << "0";
        QTest::newRow("2: 1.005 (binary 1.00499…)") << 2 << false << O(1.005) << false << false << "1.01";
        QTest::newRow("2: 2.675 (binary 2.67499…)") << 2 << false << O(2.675) << false << false << "2.68";
        QTest::newRow("2: -1.005") << 2 << false << O(-1.005) << false << false << "-1.01";
        QTest::newRow("2: 1.045") << 2 << false << O(1.045) << false << false << "1.05";
        // The carry runs through every digit: 99.995 becomes 100.00, and then the fraction is
        // dropped.
        QTest::newRow("2: carry to whole") << 2 << false << O(99.995) << false << false << "100";
        QTest::newRow("2: no trailing zeros") << 2 << false << O(12.5) << false << false << "12.5";
        QTest::newRow("2: whole drops .0") << 2 << false << O(12.0) << false << false << "12";
        // Stripping of trailing zeros has to stop at the decimal point, or 100 would turn into 1.
        QTest::newRow("2: 100 keeps its zeros") << 2 << false << O(100.0) << false << false << "100";
        // End zero keeps one zero, not as many as there are places: "12.0", not "12.00". A value
        // that already has a fraction, like 12.5, gains nothing.
        QTest::newRow("2: whole keeps .0 with end zero") << 2 << true << O(12.0) << false << false << "12.0";
        QTest::newRow("2: rounds to whole, end zero") << 2 << true << O(1.999) << false << false << "2.0";
        QTest::newRow("2: fraction with end zero") << 2 << true << O(12.5) << false << false << "12.5";
        QTest::newRow("2: -0.004 is 0") << 2 << false << O(-0.004) << false << false << "0";
        // The sign is chosen after rounding: -0.004 becomes 0 at two places, and zero takes a
        // plus. Choosing it from the input would give "-0".
        QTest::newRow("2: -0.004 with sign") << 2 << false << O(-0.004) << true << false << "+0";
        // Emptiness is judged on the rounded value too, so a small non-zero input also gives an
        // empty text.
        QTest::newRow("2: -0.004 empty zero") << 2 << false << O(-0.004) << false << true << "";
        QTest::newRow("2: 0 empty zero") << 2 << false << O(0.0) << false << true << "";
        QTest::newRow("2: 0 with sign, end zero") << 2 << true << O(0.0) << true << false << "+0.0";
        QTest::newRow("2: positive with sign") << 2 << false << O(3.2) << true << false << "+3.2";
        QTest::newRow("2: negative with sign") << 2 << false << O(-3.2) << true << false << "-3.2";
        // The shortest text of this value has an exponent, so its digits must be shifted into
        // place before they are cut; reading "1.5" and ignoring the exponent would give 1.5.
        QTest::newRow("2: tiny exponent form") << 2 << false << O(1.5e-7) << false << false << "0";
        QTest::newRow("2: exponent form stays") << 2 << false << O(1e21) << false << false << "1e+21";
        // Scaling by 10^4 gives 1e21, while a signed 64-bit integer ends near 9.22e18. An
        // implementation that scales into qint64 fails on this row.
        QTest::newRow("4: scaled beyond 64 bits") << 4 << false << O(1e17) << false << false << "100000000000000000";
        QTest::newRow("2: large with cents") << 2 << false << O(123456789012.345) << false << false << "123456789012.35";
        QTest::newRow("4: 1.00005") << 4 << false << O(1.00005) << false << false << "1.0001";
        // The sum's shortest text is 0.30000000000000004; at three places it is 0.300, shown as
        // "0.3".
        QTest::newRow("3: binary noise gone") << 3 << false << O(0.1 + 0.2) << false << false << "0.3";
    }
    void roundToTotal() {
        QFETCH(int, places);
        QFETCH(bool, endZero);
        QFETCH(std::optional<double>, value);
        QFETCH(bool, sign);
        QFETCH(bool, emptyZero);
        QFETCH(QString, text);
        // The two settings not under test are 9, so a function that reads the wrong one shows up:
        // 1.005 would come out as "1.005" instead of "1.01".
        useDecimals({.qty = 9, .price = 9, .total = places, .endZero = endZero});
        // The leading `::` is needed because the slot of the same name hides the global function
        // inside the class.
        QCOMPARE(::roundToTotal(value, {.sign = sign, .emptyZero = emptyZero}), text);
        useDecimals({.qty = places, .price = 9, .total = 9, .endZero = endZero});
        QCOMPARE(::roundToQty(value, {.sign = sign, .emptyZero = emptyZero}), text);
        // The places come in through `len`, but the end zero is not passed. The rows expecting
        // "12.0" therefore need roundToStr() to take that flag from the loaded configuration.
        QCOMPARE(::roundToStr(value, {.len = places, .sign = sign, .emptyZero = emptyZero}), text);
        // The sign and emptyZero rows are left out for the price, whose text would not follow
        // those two columns.
        if (!sign && !emptyZero) {
            useDecimals({.qty = 9, .price = places, .total = 9, .endZero = endZero});
            QCOMPARE(::roundToPrice(value), text);
        }
    }

    // Each function reads its own setting, afresh at each call.
    void eachSettingAtEachCall() {
        // Three different settings make the results tell which one was read: 1.2345 gives "1" at 0
        // places, "1.235" at 3 and "1.2" at 1.
        useDecimals({.qty = 0, .price = 3, .total = 1});
        QCOMPARE(::roundToQty(1.2345), QString("1"));
        QCOMPARE(::roundToPrice(1.2345), QString("1.235"));
        QCOMPARE(::roundToTotal(1.2345), QString("1.2"));
        // Only qty differs from the first load, so "1.23" after "1" shows that the setting is not
        // remembered between calls.
        useDecimals({.qty = 2, .price = 3, .total = 1});
        QCOMPARE(::roundToQty(1.2345), QString("1.23"));
        // roundToPrice never shows a sign or an empty zero.
        QCOMPARE(::roundToPrice(0.0), QString("0"));
    }

    // Null is answered before the configuration is looked at. None is loaded here, so a function
    // that fetched its setting first would throw, as failures() expects for real values.
    void nullGivesDefault() {
        // No configuration is needed for null.
        QCOMPARE(::roundToTotal(std::nullopt, {.def = "-"}), QString("-"));
        // Without a `def` the result for null is an empty text.
        QCOMPARE(::roundToQty(std::nullopt), QString());
        QCOMPARE(::roundToPrice(std::nullopt, {.def = "无"}), QString("无"));
        QCOMPARE(::roundToStr(std::nullopt, {.len = 2}), QString());
        QCOMPARE(::doubleToStr(std::nullopt, {.def = "-"}), QString("-"));
    }

    // The first two calls run with no configuration loaded. Even the integer 5, whose text does
    // not change with the end zero setting, has to throw then.
    void failures() {
        QVERIFY_THROWS_EXCEPTION(std::exception, ::roundToTotal(1.0));
        QVERIFY_THROWS_EXCEPTION(std::exception, ::doubleToStr(5));
        // Loading the defaults rules out the missing configuration as the cause, so the exceptions
        // below come from the NaN or infinite value itself.
        useDecimals({});
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ::roundToTotal(kNaN));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ::roundToQty(-kInf));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ::roundTo(kInf, 2));
    }

    // Unlike the rounding functions, doubleToStr() keeps every digit of the shortest form. What
    // the options do depends on the kind held: a text passes through untouched, an integer can
    // take a sign, and a real can also gain an end zero or be emptied.
    void doubleToStr_data() {
        QTest::addColumn<NumOrText>("value");
        QTest::addColumn<bool>("endZero");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<bool>("emptyZero");
        QTest::addColumn<QString>("text");
        QTest::newRow("text unchanged") << NumOrText("12.0") << false << true << true << "12.0";
        QTest::newRow("integer") << NumOrText(5) << true << false << false << "5";
        // emptyZero acts on a real zero but not on an integer one; compare the row "negative zero
        // emptied", which gives an empty text.
        QTest::newRow("integer zero not emptied") << NumOrText(0) << false << false << true << "0";
        QTest::newRow("integer zero with sign") << NumOrText(0) << false << true << false << "+0";
        QTest::newRow("negative integer with sign") << NumOrText(-5) << false << true << false << "-5";
        QTest::newRow("real whole") << NumOrText(5.0) << false << false << false << "5";
        // The same settings leave the integer 5 as "5", so turning integers into doubles before
        // formatting would break the earlier row.
        QTest::newRow("real whole, end zero") << NumOrText(5.0) << true << false << false << "5.0";
        QTest::newRow("shortest form kept") << NumOrText(0.1 + 0.2) << false << false << false << "0.30000000000000004";
        QTest::newRow("1e21") << NumOrText(1e21) << false << false << false << "1e+21";
        // The switch to exponent form lies between these two rows: 1e20 is still written out in
        // full, 1e21 is not.
        QTest::newRow("1e20 positional") << NumOrText(1e20) << false << false << false << "100000000000000000000";
        QTest::newRow("small exponent") << NumOrText(1.5e-7) << false << false << false << "1.5e-7";
        QTest::newRow("-1.5 with sign") << NumOrText(-1.5) << false << true << false << "-1.5";
        QTest::newRow("negative zero") << NumOrText(-0.0) << false << false << false << "0";
        QTest::newRow("negative zero with sign") << NumOrText(-0.0) << false << true << false << "+0";
        QTest::newRow("negative zero emptied") << NumOrText(-0.0) << false << false << true << "";
        QTest::newRow("optional real") << NumOrText(std::optional<double>(2.5)) << false << false << false << "2.5";
    }
    void doubleToStr() {
        QFETCH(NumOrText, value);
        QFETCH(bool, endZero);
        QFETCH(bool, sign);
        QFETCH(bool, emptyZero);
        QFETCH(QString, text);
        useDecimals({.endZero = endZero});
        QCOMPARE(::doubleToStr(value, {.sign = sign, .emptyZero = emptyZero}), text);
    }

    // No configuration is loaded in this test, so neither intToStr() nor roundTo() may come to
    // depend on one.
    void intToStrAndRoundTo() {
        QCOMPARE(intToStr(3.7), QString("3"));
        // The fraction is cut towards zero; flooring would give "-4".
        QCOMPARE(intToStr(-3.7), QString("-3"));
        // Cutting -0.5 leaves a negative zero, whose minus must not reach the text.
        QCOMPARE(intToStr(-0.5), QString("0"));
        // 1e20 does not fit in a qint64, so the text cannot be made by casting to one.
        QCOMPARE(intToStr(1e20), QString("100000000000000000000"));
        QCOMPARE(intToStr(qint64(42)), QString("42"));
        QCOMPARE(intToStr(std::nullopt, {.def = "0"}), QString("0"));

        QCOMPARE(::roundTo(1.005, 2), 1.01);
        QCOMPARE(::roundTo(-2.5, 0), -3.0);
        QCOMPARE(::roundTo(7, 2), 7.0);
        // Null counts as zero here, because roundTo() returns a number and has no default text to
        // give.
        QCOMPARE(::roundTo(std::nullopt, 2), 0.0);
        // -0.0 compares equal to 0.0, so QCOMPARE would not notice a negative zero; only the sign
        // bit shows it.
        QVERIFY(!std::signbit(::roundTo(-0.004, 2)));
    }
};

// The three parsers differ in strictness. strToDouble() takes any plain decimal or exponent form,
// strToInt() only integer text within 64 bits, and strToNum() picks an integer or a double by the
// text. Blanks, grouping commas and hex are errors in all three.
class TestTextToNumber : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void strToDouble_data() {
        QTest::addColumn<NumOrText>("value");
        QTest::addColumn<double>("number");
        QTest::newRow("null") << NumOrText() << 0.0;
        // Null, empty, a lone minus and a lone point read as zero instead of throwing. strToInt()
        // shares this except for the point, which it rejects.
        QTest::newRow("empty") << NumOrText("") << 0.0;
        QTest::newRow("minus") << NumOrText("-") << 0.0;
        QTest::newRow("point") << NumOrText(".") << 0.0;
        QTest::newRow("decimal") << NumOrText("12.5") << 12.5;
        QTest::newRow("negative") << NumOrText("-0.5") << -0.5;
        QTest::newRow("bare fraction") << NumOrText(".5") << 0.5;
        QTest::newRow("trailing point") << NumOrText("5.") << 5.0;
        QTest::newRow("exponent") << NumOrText("1e3") << 1000.0;
        QTest::newRow("plus") << NumOrText("+2") << 2.0;
        QTest::newRow("integer") << NumOrText(3) << 3.0;
        QTest::newRow("real") << NumOrText(0.25) << 0.25;
    }
    void strToDouble() {
        QFETCH(NumOrText, value);
        QFETCH(double, number);
        QCOMPARE(::strToDouble(value), number);
    }

    void strToInt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("minus") << "-" << qint64(0);
        QTest::newRow("digits") << "12" << qint64(12);
        QTest::newRow("negative") << "-7" << qint64(-7);
        QTest::newRow("plus") << "+7" << qint64(7);
        // Both ends of the 64-bit range must parse. The lowest value is the harder one: its digits
        // without the minus are one above the highest, so parsing first and negating afterwards
        // would overflow.
        QTest::newRow("max") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("min") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
    }
    void strToInt() {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QCOMPARE(::strToInt(text), number);
        // This line does not use the row; null reads as 0 whatever the table holds.
        QCOMPARE(::strToInt(std::nullopt), qint64(0));
    }

    void formatErrors_data() {
        QTest::addColumn<QString>("text");
        // True rows are checked against strToInt() alone, since the other two accept such text:
        // "1e3" is 1000 for strToDouble(). False rows must fail in all three.
        QTest::addColumn<bool>("intOnly"); // a number, but not an integer text
        QTest::newRow("point") << "." << true;
        QTest::newRow("decimal") << "1.0" << true;
        QTest::newRow("exponent") << "1e3" << true;
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << true;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("blank before") << " 1" << false;
        QTest::newRow("blank after") << "1 " << false;
        QTest::newRow("grouping") << "1,000" << false;
        QTest::newRow("two signs") << "--1" << false;
        QTest::newRow("minus point") << "-." << false;
        QTest::newRow("hex") << "0x10" << false;
        // These are digits in Unicode but not in ASCII, so a check built on QChar::isDigit() would
        // let them through.
        QTest::newRow("full-width") << QString::fromUtf8("１２") << false;
    }
    void formatErrors() {
        QFETCH(QString, text);
        QFETCH(bool, intOnly);
        QVERIFY_THROWS_EXCEPTION(FormatException, ::strToInt(text));
        if (!intOnly) {
            QVERIFY_THROWS_EXCEPTION(FormatException, ::strToDouble(text));
            QVERIFY_THROWS_EXCEPTION(FormatException, strToNum(text));
        }
    }

    void strToNumKeepsTheKind() {
        // Checked at compile time: bool converts silently to the number types, so without a guard
        // in NumOrText `true` could slip in as 1.
        static_assert(!std::is_constructible_v<NumOrText, bool>, "a truth value is no number");
        QCOMPARE(strToNum("12"), Number(qint64(12)));
        // The spelling decides the kind: a point or an exponent makes a double even when the value
        // is whole.
        QCOMPARE(strToNum("12.0"), Number(12.0));
        QCOMPARE(strToNum("1e3"), Number(1000.0));
        // Twenty nines exceed the 64-bit range, so the text falls back to a double, and the
        // nearest one is 1e20.
        QCOMPARE(strToNum("99999999999999999999"), Number(1e20));
        // Text that reads as zero without having digits gives an integer zero, and so does null.
        QCOMPARE(strToNum("."), Number(qint64(0)));
        QCOMPARE(strToNum("-"), Number(qint64(0)));
        QCOMPARE(strToNum(std::nullopt), Number(qint64(0)));
        QCOMPARE(strToNum(2.5), Number(2.5));
        QCOMPARE(strToNum(7), Number(qint64(7)));
    }
};

class TestTextHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The length counts UTF-16 units: one up to code 255, two above it. An emoji outside the basic
    // plane is two units and so counts 4.
    void getChineseLength_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letter and Chinese") << QString::fromUtf8("a中") << 3;
        QTest::newRow("e acute, 233") << QString(QChar(0xE9)) << 1;
        QTest::newRow("y diaeresis, 255") << QString(QChar(0xFF)) << 1;
        QTest::newRow("A macron, 256") << QString(QChar(0x100)) << 2;
        QTest::newRow("full-width comma") << QString::fromUtf8("，") << 2;
        QTest::newRow("surrogate pair") << QString::fromUtf8("😀") << 4;
        // Traced: 货 2, 品 2, A 1, the emoji 4 and the digit 1 make 10.
        QTest::newRow("mixed") << QString::fromUtf8("货品A😀1") << 10;
    }
    void getChineseLength() {
        QFETCH(QString, text);
        QFETCH(int, length);
        QCOMPARE(::getChineseLength(text), length);
    }

    void repeatAndRandom() {
        QCOMPARE(repeatChar(0, "-"), QString());
        // A negative count behaves like zero and gives an empty text.
        QCOMPARE(repeatChar(-2, "ab"), QString());
        QCOMPARE(repeatChar(3, "ab"), QString("ababab"));
        // Leading zeros are allowed but the length must be six, so a number formatted without
        // padding would fail on some runs.
        QVERIFY(QRegularExpression("^[0-9]{6}$").match(randomNumStr()).hasMatch());
    }

    // The rows fix a lookup that goes one way: the sizes must match, then each key of the first
    // map is read in the second, where a missing key counts as null. The result can therefore
    // change when the arguments are swapped.
    void compareMap_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("both empty") << QByteArray("{}") << QByteArray("{}") << true;
        // Both sizes are 1, and looking up "a" in the second map finds nothing, which equals the
        // null stored in the first.
        QTest::newRow("missing key reads null") << QByteArray("{\"a\":null}") << QByteArray("{\"b\":null}") << true;
        QTest::newRow("other order") << QByteArray("{\"a\":1,\"b\":\"x\"}") << QByteArray("{\"b\":\"x\",\"a\":1}") << true;
        QTest::newRow("1 equals 1.0") << QByteArray("{\"a\":1}") << QByteArray("{\"a\":1.0}") << true;
        QTest::newRow("other value") << QByteArray("{\"a\":1}") << QByteArray("{\"a\":2}") << false;
        QTest::newRow("other size") << QByteArray("{\"a\":1}") << QByteArray("{\"a\":1,\"b\":2}") << false;
        // Only the first map's keys are looked up.
        QTest::newRow("first's null, second's other key") << QByteArray("{\"a\":null}") << QByteArray("{\"b\":1}") << true;
        // The previous row with its maps swapped in role: "b" is missing from the second map, and
        // null does not equal 1.
        QTest::newRow("first's value, second's null key") << QByteArray("{\"b\":1}") << QByteArray("{\"a\":null}") << false;
        QTest::newRow("not maps") << QByteArray("null") << QByteArray("{}") << false;
    }
    void compareMap() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        // ordered_json keeps insertion order and its own comparison heeds it, so the row "other
        // order" passes only when entries are compared key by key.
        QCOMPARE(::compareMap(nlohmann::ordered_json::parse(a.toStdString()), nlohmann::ordered_json::parse(b.toStdString())),
                 equal);
    }

    // The digest is lower-case hex over the UTF-8 bytes; hashing QString's UTF-16 data would
    // change it even for ASCII text.
    void generateMd5_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        // Reference digests from md5sum.
        QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("ascii") << "hello" << "5d41402abc4b2a76b9719d911017c592";
        QTest::newRow("chinese, utf-8") << QString::fromUtf8("进销存") << "6dfa9a77f321d6986b1e7d7d89c89d98";
    }
    void generateMd5() {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(::generateMd5(text), digest);
    }

    // The expected texts are Base64 of AES-128 in CBC mode with padding. Padding is added even
    // when nothing needs filling, so an empty text still gives one 16-byte block.
    void encryptStr_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cipher");
        // Reference: printf TEXT | openssl enc -aes-128-cbc -base64
        //   -K 61626364454647483132333435363738 -iv 31323334353637386162636445464748
        QTest::newRow("account code") << "13800138000" << "VSXpPLCaZtEEJxnMdgWPZA==";
        QTest::newRow("chinese, utf-8") << QString::fromUtf8("密码Abc123") << "Yabv4b41+aUgIlXJI6Kihg==";
        QTest::newRow("empty: one padding block") << "" << "/RNBU+OCZ37gXt2jz09o+Q==";
        // Sixteen bytes of text fill a block, so a second one holds only padding: 32 bytes, or 44
        // Base64 characters instead of 24.
        QTest::newRow("full block: extra padding block") << "0123456789abcdef"
                                                        << "jmz4gi0TvLXhGGQtwkOPluGmlLTt6RzG1xofrNqrN3M=";
    }
    void encryptStr() {
        QFETCH(QString, text);
        QFETCH(QString, cipher);
        // A copy, not a reference: current() returns the shared object that the next lines
        // overwrite.
        const AppConfig saved = AppConfig::current();
        AppConfig::current().aesKey = "abcdEFGH12345678";
        AppConfig::current().aesIv = "12345678abcdEFGH";
        const QString result = ::encryptStr(text);
        // The saved values go back before the comparison, because a failing QCOMPARE leaves the
        // slot at once and would skip anything after it.
        AppConfig::current() = saved;
        QCOMPARE(result, cipher);
    }

    void encryptStrNeedsKeyAndIv() {
        const AppConfig saved = AppConfig::current();
        // Five characters cannot make a 16-byte key. The IV has its full length, so the exception
        // is due to the key.
        AppConfig::current().aesKey = "short";
        AppConfig::current().aesIv = "12345678abcdEFGH";
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ::encryptStr("x"));
        AppConfig::current() = saved;
    }

    void pubItemAndEnums() {
        // Comparing the dumped text rather than the parsed object also fixes the key order: id,
        // name, code, data, photo.
        QCOMPARE(QString::fromStdString(PubSelectItem(1, QString::fromUtf8("副单位")).toJson().dump()),
                 QString::fromUtf8("{\"id\":1,\"name\":\"副单位\",\"code\":\"\",\"data\":null,\"photo\":\"\"}"));
        PubItem<int> item{.id = 7, .name = "n", .code = "c", .photo = "p", .data = 3};
        QCOMPARE(QString::fromStdString(item.toJson().dump()),
                 QString("{\"id\":7,\"name\":\"n\",\"code\":\"c\",\"data\":null,\"photo\":\"p\"}"));
        // The numeric values are checked as well as the names, so inserting or reordering
        // enumerators before `bottom` fails here.
        QCOMPARE(int(WrapType::wrap), 0);
        QCOMPARE(int(WrapType::bottom), 3);
        QCOMPARE(enumText(WrapType::cut), QString("WrapType.cut"));
        QCOMPARE(enumText(InfoAction::EDIT), QString("InfoAction.EDIT"));
        QCOMPARE(enumText(ImgSource::asset), QString("ImgSource.asset"));
    }
};

namespace {
// Stands in for the camera. The test sets `permission` and `failure` before scanning and reads
// `scans` afterwards to see whether the scan was really started.
class FakeScanner : public BarcodeScanner {
public:
    bool permission = true;
    QString failure; // non-empty: the scanner fails with this text
    int scans = 0;
    QCoro::Task<bool> requestCameraPermission() override { co_return permission; }
    QCoro::Task<QString> scan() override {
        // Counted before the failure check, so an attempt that throws still counts; the row
        // "failed" expects one scan.
        ++scans;
        // An exception thrown in a coroutine is kept in its task and rethrown to whoever awaits
        // it, which is how the failure reaches Utils::scan().
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        co_return QStringLiteral("6901234567892");
    }
};
} // namespace

class TestScreenHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Kept so that cleanup() can restore the flag even when a failing check ends a test early.
    void init() { desktop_ = ENV::isDesktopApp; }
    void cleanup() {
        // The scanner set in scan() is a local of that slot and is gone by now, so the pointer
        // held by Utils has to be cleared before another test scans.
        Utils::setScanner(nullptr);
        ENV::isDesktopApp = desktop_;
    }

    void scan_data() {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("permission");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("toasts");
        // Permission is granted in this row, so the empty result and the zero scan count come from
        // the desktop flag alone.
        QTest::newRow("desktop: no scan") << true << true << "" << "" << QStringList();
        QTest::newRow("read") << false << true << "" << "6901234567892" << QStringList();
        QTest::newRow("refused") << false << false << "" << "" << QStringList{QString::fromUtf8("没有授权，无法扫码")};
        QTest::newRow("failed") << false << true << "camera busy" << ""
                                << QStringList{QString::fromUtf8("扫码错误！camera busy")};
    }
    void scan() {
        QFETCH(bool, desktop);
        QFETCH(bool, permission);
        QFETCH(QString, failure);
        QFETCH(QString, result);
        QFETCH(QStringList, toasts);
        ToastRecorder toastRecorder;
        FakeScanner scanner;
        scanner.permission = permission;
        scanner.failure = failure;
        Utils::setScanner(&scanner);
        ENV::isDesktopApp = desktop;
        // waitFor() runs an event loop until the coroutine ends, so the toasts and the count can
        // be checked straight after it.
        QCOMPARE(QCoro::waitFor(Utils::scan()), result);
        QCOMPARE(toastRecorder.texts(), toasts);
        // A refused permission must stop before the camera is used, so only a granted, non-desktop
        // row expects one scan.
        QCOMPARE(scanner.scans, !desktop && permission ? 1 : 0);
    }

    void scanWithoutScanner() {
        // Turned off so that the desktop shortcut cannot be what gives the empty result; here the
        // missing scanner must.
        ENV::isDesktopApp = false;
        QCOMPARE(QCoro::waitFor(Utils::scan()), QString());
    }

    void offsetHeightIsBelowTheField() {
        QWidget window;
        window.setGeometry(100, 200, 300, 200);
        auto *field = new QLineEdit(&window);
        field->setGeometry(10, 20, 150, 30);
        window.show();
        window.activateWindow();
        // A widget has keyboard focus only while its window is active, so the focus checks below
        // would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window, kelvo::test::kPatienceMs));
        field->setFocus();
        QVERIFY(field->hasFocus());
        // 50 is the field's bottom edge in the window, 20 + 30. mapToGlobal() is used because the
        // window system may place the window elsewhere than asked.
        const double expected = window.mapToGlobal(QPoint(10, 50)).y() - 1.0;
        QCOMPARE(getOffsetHeight(field), expected);
        // The second argument is subtracted from the bottom edge and is 1 by default: with the
        // edge at 250 the results are 249 and 245.
        QCOMPARE(getOffsetHeight(field, 5), expected + 1 - 5);
        // Focus was confirmed before the calls, so getOffsetHeight() itself has to take it away.
        QVERIFY(!field->hasFocus());
    }

private:
    bool desktop_ = true;
};

namespace {
void useDecimals(const Decimals &d) {
    // Starting from a fresh object resets the fields not set here, so nothing carries over from an
    // earlier call.
    FirmDataConfig config;
    config.decimalQty = d.qty;
    config.decimalPrice = d.price;
    config.decimalTotal = d.total;
    config.decimalEndZero = d.endZero;
    Firm::config = config;
}
// Leaves no configuration at all, which differs from one with default values: formatting a real
// number then throws.
void unloadDecimals() { Firm::config.reset(); }
} // namespace

// A class without such a line is compiled but not registered. The moc include at the end is needed
// because these Q_OBJECT classes are defined in a source file, not in a header.
KELVO_TEST_CLASS(TestRounding);
KELVO_TEST_CLASS(TestTextToNumber);
KELVO_TEST_CLASS(TestTextHelpers);
KELVO_TEST_CLASS(TestScreenHelpers);
#include "tst_pub_function.moc"
