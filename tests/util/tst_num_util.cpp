/*
 * Checks arithmetic done in decimal, so that 0.1 + 0.2 is 0.3 without the noise of binary doubles.
 * The NumUtil functions with Dec in their name return a Decimal, whose text shows each digit,
 * while add(), subtract() and multiply() give a double. The later tests cover the texts that
 * Decimal::parse() refuses, the rule that rounded() follows, and the exception for values that are
 * not finite.
 */
#include "support/test_registry.h"
#include "util/format_exception.h"
#include "util/num_util.h"

#include <QTest>
#include <limits>

class TestNumUtil : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sums are exact in decimal and come back as the nearest double.
    void exactSums() {
        QCOMPARE(NumUtil::add(0.1, 0.2), 0.3);
        QCOMPARE(NumUtil::add(0.1, -0.1), 0.0);
        QCOMPARE(NumUtil::subtract(1.1, 0.2), 0.9);
        QCOMPARE(NumUtil::subtract(qint64(3), 0.1), 2.9);
        // Doubles near 1e21 lie 131072 apart, so the exact sum, one more than 1e21, has 1e21 as
        // its nearest double.
        QCOMPARE(NumUtil::add(1e21, 1), 1e21);
        // Subnormal and out-of-range results are still the nearest double.
        QCOMPARE(NumUtil::add(5e-324, 5e-324), 1e-323);
        QCOMPARE(NumUtil::add(1.7976931348623157e308, 1.7976931348623157e308), std::numeric_limits<double>::infinity());
        QCOMPARE(NumUtil::addDec(0.1, 0.2).toString(), QString("0.3"));
        // Integers stay exact past the 64-bit range.
        QCOMPARE(NumUtil::subtractDec(std::numeric_limits<qint64>::max(), qint64(-1)).toString(),
                 QString("9223372036854775808"));
        // In qint64 this subtraction would overflow, so the operands have to become decimals
        // before the sum is done, not after.
        QCOMPARE(NumUtil::subtractDec(std::numeric_limits<qint64>::min(), qint64(1)).toString(),
                 QString("-9223372036854775809"));
    }

    // Products are exact too: the binary 1.1 × 3 is 3.3000000000000003.
    void exactProducts_data() {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<QString>("product");
        QTest::newRow("binary noise") << 1.1 << 3.0 << "3.3";
        QTest::newRow("eighths") << 0.125 << 3.0 << "0.375";
        QTest::newRow("signs") << -0.5 << 0.25 << "-0.125";
        QTest::newRow("zero") << 0.0 << 12.5 << "0";
        // 9999 * 9999 = 99980001, and two decimals on each side make four in the product:
        // 9998.0001.
        QTest::newRow("carry") << 99.99 << 99.99 << "9998.0001";
        QTest::newRow("large") << 123456789.0 << 1e10 << "1234567890000000000";
    }
    void exactProducts() {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(QString, product);
        QCOMPARE(NumUtil::multiplyDec(a, b).toString(), product);
        QCOMPARE(NumUtil::multiply(a, b), product.toDouble());
    }

    void decimalTexts_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("difference");
        QTest::newRow("tenths") << "0.1" << "0.2" << "0.3" << "-0.1";
        QTest::newRow("carry") << "999.99" << "0.01" << "1000" << "999.98";
        // Results carry no trailing zeros, so the sum is 2, not 2.000, and equal values give a
        // plain 0.
        QTest::newRow("trailing zeros") << "1.000" << "1" << "2" << "0";
        QTest::newRow("signs") << "-0.5" << "0.25" << "-0.25" << "-0.75";
        QTest::newRow("both negative") << "-1.5" << "-2.5" << "-4" << "1";
        // The sum has 31 significant digits, well beyond the 17 or so of a double, so this row
        // fails if the value passes through a double on the way.
        QTest::newRow("tiny and one") << "1e-30" << "1" << "1.000000000000000000000000000001"
                                      << "-0.999999999999999999999999999999";
        QTest::newRow("exponent forms") << "1.5E+3" << "+2e-1" << "1500.2" << "1499.8";
        QTest::newRow("bare point forms") << ".5" << "5." << "5.5" << "-4.5";
        QTest::newRow("leading zeros") << "007" << "-0.0" << "7" << "7";
    }
    void decimalTexts() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, sum);
        QFETCH(QString, difference);
        QCOMPARE(NumUtil::addDecStr(a, b).toString(), sum);
        QCOMPARE(NumUtil::subtractDecStr(a, b).toString(), difference);
    }

    void notNumbers_data() {
        QTest::addColumn<QString>("text");
        // A point or an exponent mark needs digits with it, and white space is not trimmed. The
        // last text is well formed, but its exponent is too large to be accepted.
        for (const char *t : {"", "-", ".", "-.", "abc", "1,5", " 1", "1 ", "1e", "1e+", "--1", "1.2.3", "0x10", "NaN",
                              "Infinity", "1e100000"})
            QTest::newRow(t[0] ? t : "empty") << QString::fromLatin1(t);
        QTest::newRow("full-width digits") << QString::fromUtf8("１２");
    }
    void notNumbers() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(FormatException, Decimal::parse(text));
    }

    void rounding_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("rounded");
        // The double nearest to 1.005 lies just below it and would round to 1.00; the decimal is
        // an exact half and goes up.
        QTest::newRow("half up") << "1.005" << 2 << "1.01";
        QTest::newRow("half away below zero") << "-2.5" << 0 << "-3";
        QTest::newRow("below half") << "1.0049999" << 2 << "1";
        // The carry runs through both nines into a new digit, 9.995 to 10.00, which then shows as
        // 10.
        QTest::newRow("carry through nines") << "9.995" << 2 << "10";
        QTest::newRow("to zero is not negative") << "-0.0049" << 2 << "0";
        QTest::newRow("all digits dropped") << "0.00001" << 2 << "0";
        QTest::newRow("first dropped is the half") << "0.005" << 2 << "0.01";
        QTest::newRow("already short") << "12.5" << 2 << "12.5";
        QTest::newRow("whole numbers") << "1e21" << 3 << "1000000000000000000000";
        // Negative places count as 0, so 2.5 becomes 3; rounding to tens would give 0.
        QTest::newRow("negative places") << "2.5" << -1 << "3";
    }
    void rounding() {
        QFETCH(QString, value);
        QFETCH(int, places);
        QFETCH(QString, rounded);
        const Decimal r = Decimal::parse(value).rounded(places);
        QCOMPARE(r.toString(), rounded);
        // Zero must not keep a minus sign, as it could when -0.0049 loses all its digits.
        QVERIFY(!r.isNegative() || !r.isZero());
    }

    void nonFiniteIsRefused() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()));
        // An infinite operand is refused, although a finite sum that is too large may come back as
        // infinity, as exactSums() shows.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, NumUtil::add(std::numeric_limits<double>::infinity(), 1));
    }
};

KELVO_TEST_CLASS(TestNumUtil);
#include "tst_num_util.moc"
