/*
 * Compares the text that kelvo::realQText gives for a double with a table of expected texts, one
 * row at a time. The rows pin down both sides of each switch of notation: 1e20 and 1e-6 are
 * written out in full, 1e21 and 1.5e-7 take an exponent.
 */
#include "json/number_text.h"
#include "support/test_registry.h"

#include <QTest>
#include <limits>

class TestNumberText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void realText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 5.0 << "5.0";
        QTest::newRow("negative whole") << -20.0 << "-20.0";
        QTest::newRow("fraction") << 1.15 << "1.15";
        // The sum is not the double nearest to 0.3, so a text shortened to "0.3" would read back
        // as another value.
        QTest::newRow("binary noise kept") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("zero") << 0.0 << "0.0";
        // The two zeros compare equal as doubles; the text is what shows that the sign is kept.
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("large plain") << 1e20 << "100000000000000000000.0";
        QTest::newRow("1e21") << 1e21 << "1e+21";
        QTest::newRow("large exp") << 1.23e25 << "1.23e+25";
        QTest::newRow("1e-6 plain") << 1e-6 << "0.000001";
        QTest::newRow("small exp") << 1.5e-7 << "1.5e-7";
        QTest::newRow("tiny") << 1e-7 << "1e-7";
        QTest::newRow("123.456") << 123.456 << "123.456";
        QTest::newRow("max") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "NaN";
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "-Infinity";
    }
    void realText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(kelvo::realQText(value), text);
    }
};

KELVO_TEST_CLASS(TestNumberText);
#include "tst_number_text.moc"
