#include "model/bill/bill_math.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QTest>
#include <bit>
#include <limits>

using BillMath::Dec;

namespace {

// Figures of every kind a bill meets: typed amounts, sums with binary noise,
// quotients, huge and tiny values.
QList<double> sampleValues() {
    QRandomGenerator rng(20261216);
    QList<double> out{0.0, -0.0, 1.005, 2.675, 0.1 + 0.2, 1.1 * 3, 0.125, -0.125, 1e21, 1.5e-7, 5e-324,
                      std::numeric_limits<double>::max(), 999999999.999999, 1e9, 123456789012345678.0, 1.0 / 3};
    for (int i = 0; i < 3000; ++i) {
        const int decimals = rng.bounded(7);
        const qint64 digits = qint64(rng.bounded(1000000000)) * (rng.bounded(2) ? 1 : -1);
        const double typed = double(digits) / std::pow(10.0, decimals);
        out << typed;
        out << typed * 0.85 << typed / 7 << typed + 0.1 << typed * 1e12;
        // quotients a hair off a half at two decimals, as a line's discount rate can be
        const double half = (2 * rng.bounded(100000) + 1) / 200.0;
        out << half * (1 + 1e-15) << half * (1 - 1e-15) << half + 1e-7 << std::nextafter(half, 0.0);
    }
    return out;
}

} // namespace

// The fast figures give exactly what `Decimal` gives, operation by operation.
class TestBillMath : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsDecimal() {
        const QList<double> values = sampleValues();
        QRandomGenerator rng(7);
        for (qsizetype i = 0; i < values.size(); ++i) {
            const double a = values[i];
            const double b = values[rng.bounded(int(values.size()))];
            const Decimal da = Decimal::fromDouble(a);
            const Decimal db = Decimal::fromDouble(b);
            const Dec fa = Dec::fromDouble(a);
            const Dec fb = Dec::fromDouble(b);
            QCOMPARE(fa.toDecimal().toString(), da.toString());
            QCOMPARE(fa.toDouble(), da.toDouble());
            QCOMPARE((fa + fb).toDecimal().toString(), (da + db).toString());
            QCOMPARE((fa - fb).toDecimal().toString(), (da - db).toString());
            QCOMPARE((fa * fb).toDecimal().toString(), (da * db).toString());
            QCOMPARE((fa * fb).toDouble(), (da * db).toDouble());
            for (int places = 0; places <= 4; ++places) {
                QCOMPARE(fa.rounded(places).toDecimal().toString(), da.rounded(places).toString());
                QCOMPARE(BillMath::round(a, places), da.rounded(places).toDouble());
                QCOMPARE((fa * fb).rounded(places).toDouble(), (da * db).rounded(places).toDouble());
            }
        }
    }

    // A running sum of units and of values reads out what the decimal sum
    // gives, also past 64 bits and with values off the six-decimal grid.
    void unitSumSameAsDecimal() {
        const QList<double> values = sampleValues();
        QRandomGenerator rng(11);
        BillMath::UnitSum units(-2), mixed(-6);
        Decimal unitsExact, mixedExact;
        for (qsizetype i = 0; i < values.size(); ++i) {
            // whole cents up to 9.2e18: a few of these run past 64 bits
            const qint64 cents = qint64(rng.generate64() >> 2) * (rng.bounded(2) ? 1 : -1) / (i % 50 == 0 ? 1 : 1000000);
            units.add(cents);
            unitsExact = unitsExact + Decimal::fromInt(cents) * Decimal::parse(u"0.01");
            if (!std::isfinite(values[i]))
                continue;
            mixed.addValue(values[i]);
            mixedExact = mixedExact + Decimal::fromDouble(values[i]);
            if (i % 97 == 0) {
                QCOMPARE(mixed.toDouble(), mixedExact.toDouble());
                for (int places = 0; places <= 4; ++places)
                    QCOMPARE(mixed.rounded(places), mixedExact.rounded(places).toDouble());
            }
        }
        QCOMPARE(units.decimal().toDecimal().toString(), unitsExact.toString());
        QCOMPARE(units.toDouble(), unitsExact.toDouble());
        QCOMPARE(units.rounded(1), unitsExact.rounded(1).toDouble());
        QCOMPARE(units.rounded(4), unitsExact.rounded(4).toDouble());
    }

    // Rounding a 128-bit figure gives what the decimal gives, or false when
    // the units would not fit in 64 bits; by powers up to 10^38.
    void roundWideSameAsDecimal() {
        QRandomGenerator rng(13);
        const auto text = [](BillMath::i128 v) {
            unsigned __int128 m = v < 0 ? 0 - (unsigned __int128)(v) : (unsigned __int128)(v);
            QString digits;
            do {
                digits.prepend(QChar(u'0' + int(m % 10)));
                m /= 10;
            } while (m != 0);
            return v < 0 ? QLatin1Char('-') + digits : digits;
        };
        const Decimal unitsLimit = Decimal::fromInt(std::numeric_limits<qint64>::max());
        int fitted = 0;
        for (int i = 0; i < 20000; ++i) {
            // magnitudes from a few digits to 2^127, halves among them
            BillMath::i128 v = (BillMath::i128(rng.generate64() >> 1) << 64 | rng.generate64()) >> rng.bounded(127);
            if (i % 7 == 0)
                v = v / 10 * 10 + 5;
            if (rng.bounded(2))
                v = -v;
            const int exp = -rng.bounded(44) + 2;
            const int places = rng.bounded(5);
            const Decimal exact = Decimal::parse(QString(text(v) + QStringLiteral("e") + QString::number(exp)));
            const Decimal rounded = exact.rounded(places);
            std::int64_t units = 0;
            const bool fits = BillMath::roundWide(v, exp, places, units);
            const Decimal scaledUnits = Decimal::fromInt(units) * Decimal::parse(QString(QStringLiteral("1e-") + QString::number(places)));
            if (fits) {
                ++fitted;
                QCOMPARE(scaledUnits.toString(), rounded.toString());
            } else {
                const Decimal limit = unitsLimit * Decimal::parse(QString(QStringLiteral("1e-") + QString::number(places)));
                QVERIFY2(!(rounded - limit).isNegative() || !(-rounded - limit).isNegative(), qPrintable(rounded.toString()));
            }
        }
        QVERIFY(fitted > 5000);
    }

    void roundingRule_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("1.005") << 1.005 << 2 << "1.01";
        QTest::newRow("2.675") << 2.675 << 2 << "2.68";
        QTest::newRow("-2.5 whole") << -2.5 << 0 << "-3";
        QTest::newRow("-0.004 is zero") << -0.004 << 2 << "0";
        QTest::newRow("noise") << 0.1 + 0.2 << 2 << "0.3";
        QTest::newRow("carry") << 9.995 << 2 << "10";
        QTest::newRow("tiny") << 5e-324 << 4 << "0";
    }
    void roundingRule() {
        QFETCH(double, value);
        QFETCH(int, places);
        QTEST(Dec::fromDouble(value).rounded(places).toDecimal().toString(), "rounded");
        QVERIFY(!std::signbit(BillMath::round(value, places)) || BillMath::round(value, places) != 0);
    }

    // A bill's refresh keeps the shortest digits of the prices it met: whatever
    // the order, the prices that share a place and the ones pushed out, each is
    // read as its own digits.
    void keptDigitsAsWritten_data() {
        QTest::addColumn<QList<double>>("values");
        QList<double> many, neighbours, turns;
        QRandomGenerator rng(20261219);
        for (int i = 0; i < 5000; ++i) // far more prices than the memo has places
            many << std::nextafter(double(rng.bounded(2000000)) / 100, i % 2 ? 1e300 : -1e300);
        for (int i = 0; i < 300; ++i) { // values one ulp apart, and their negatives
            const double v = 10 + i / 100.0;
            neighbours << v << std::nextafter(v, 1e300) << std::nextafter(v, -1e300) << -v;
        }
        const QList<double> values = sampleValues();
        for (int round = 0; round < 3; ++round) // the same few hundred again and again
            turns << values.mid(0, 700);
        QTest::newRow("many prices") << many + many;
        QTest::newRow("neighbours") << neighbours + neighbours;
        QTest::newRow("over and over") << turns;
        const double nan = std::bit_cast<double>(~std::uint64_t(0));
        QTest::newRow("zero, then not finite") << QList<double>{0.0, -0.0, nan, std::nan(""),
                                                                std::numeric_limits<double>::infinity(), 0.0};
    }
    void keptDigitsAsWritten() {
        QFETCH(QList<double>, values);
        BillMath::DigitsMemo memo;
        for (double v : values) {
            std::int64_t mant = 0, keptMant = -1;
            int exp = 0, keptExp = -1;
            const bool read = BillMath::shortestDigits(v, mant, exp);
            QCOMPARE(memo.shortest(v, keptMant, keptExp), read);
            if (read) {
                QCOMPARE(keptMant, mant);
                QCOMPARE(keptExp, exp);
            }
        }
    }

    void notFiniteThrows() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Dec::fromDouble(std::numeric_limits<double>::infinity()));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Dec::fromDouble(std::nan("")));
    }
};

KELVO_TEST_CLASS(TestBillMath);
#include "tst_bill_math.moc"
