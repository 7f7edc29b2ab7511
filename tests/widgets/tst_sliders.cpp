/*
 * Presses, moves and releases the mouse on two kinds of labelled slider bars and checks the value
 * shown, the steps taken and the moment a change is reported. SliderBar reports during the drag,
 * while SliderBarVert updates its own text at once and reports on release. Both give access to
 * their inner KitSlider, which the tests aim at by value. Number texts follow the global Firm
 * config, set anew before each test.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/firm.h"
#include "widget_helpers.h"
#include "widgets/slider_bar.h"
#include "util/theme.h"

#include <QTest>

namespace {
// Asks the slider where a value lies, so tests do not depend on its width. The pixel is rounded,
// and the slider's steps absorb the fraction.
QPoint at(KitSlider *s, double value) { return QPoint(int(std::lround(s->xOf(value))), 26); }
} // namespace

class TestSliders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { useFirm(2, 2, 2, false); }
    // Runs once after the last test, so the global config does not outlast this class.
    void cleanupTestCase() { Firm::config.reset(); }

    void sliderBarReportsWhileDragging_data() {
        QTest::addColumn<bool>("endZero");
        QTest::addColumn<QString>("text");
        QTest::newRow("end zeros cut") << false << "3";
        QTest::newRow("end zeros kept") << true << "3.0";
    }
    void sliderBarReportsWhileDragging() {
        QFETCH(bool, endZero);
        QFETCH(QString, text);
        useFirm(2, 2, 2, endZero);
        QList<double> reports;
        SliderBar bar({.title = textView("数量小数位"), .value = 2, .min = 0, .max = 4,
                       .onChanged = [&](double v) { reports << v; }, .sliderWidth = 200});
        bar.resize(500, 40);
        bar.show();
        // Lets the layout settle first, because at() needs the slider's final width.
        QTest::qWait(0);
        KitSlider *s = bar.slider();
        // With no divisions given there is one step per whole unit: 4 - 0 = 4.
        QCOMPARE(s->divisions(), 4);
        // Pressed on the current value 2, so the only change comes from the move to 3.
        QTest::mousePress(s, Qt::LeftButton, {}, at(s, 2));
        QTest::mouseMove(s, at(s, 3));
        QCOMPARE(reports, QList<double>{3.0}); // at once, before the release
        QCOMPARE(bar.valueText(), text);
        drive::release(s, Qt::LeftButton, {}, at(s, 3));
        // The release must not report the same value a second time.
        QCOMPARE(reports, QList<double>{3.0});
    }

    void indicatorShowsTheWholeValue() {
        SliderBar bar({.value = 30, .min = 20, .max = 40});
        QCOMPARE(bar.slider()->indicatorText(), QString("30"));
        QCOMPARE(bar.slider()->divisions(), 20);
    }

    void vertStepsAndReportsOnRelease() {
        QList<double> reports;
        // Twelve divisions over 0.6 to 3 make steps of 0.2, so 1.6 is the fifth step above the
        // minimum.
        SliderBarVert bar({.title = textView("宽"), .value = 1.2, .min = 0.6, .max = 3, .divisions = 12,
                           .onChanged = [&](double v) { reports << v; }});
        bar.resize(400, 40);
        bar.show();
        QTest::qWait(0);
        KitSlider *s = bar.slider();
        QCOMPARE(bar.valueText(), QString("1.2"));
        QTest::mousePress(s, Qt::LeftButton, {}, at(s, 1.2));
        QTest::mouseMove(s, at(s, 1.6));
        QVERIFY(reports.isEmpty());
        QVERIFY(qAbs(bar.sliderValue() - 1.6) < 1e-9); // on a step of 0.2
        QCOMPARE(bar.valueText(), QString("1.6"));
        drive::release(s, Qt::LeftButton, {}, at(s, 1.6));
        QCOMPARE(reports.size(), 1);
        // Compared with a tolerance, because a value computed from steps need not equal the
        // literal 1.6 bit for bit.
        QVERIFY(qAbs(reports[0] - 1.6) < 1e-9);
        bar.setValue(2.2); // the parent's value replaces the shown one
        QCOMPARE(bar.valueText(), QString("2.2"));
    }

    // A disabled slider stands at 1, kept within its range, grey and inert.
    void disabledSlider_data() {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("stands");
        QTest::newRow("one point") << 1.0 << 1.0 << 1.0;
        // The given value 30 lies within this range, yet the slider stands at 20: it is 1 that is
        // moved into the range, not the value.
        QTest::newRow("range above 1") << 20.0 << 40.0 << 20.0;
        QTest::newRow("range below 1") << 0.1 << 0.5 << 0.5;
    }
    void disabledSlider() {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, stands);
        QList<double> reports;
        SliderBarVert bar({.value = 30, .min = min, .max = max, .onChanged = [&](double v) { reports << v; },
                           .enabled = false});
        bar.resize(400, 40);
        bar.show();
        QTest::qWait(0);
        QCOMPARE(bar.slider()->value(), stands);
        QVERIFY(!bar.slider()->isEnabled());
        // Near the right end, where an enabled slider would jump towards its maximum.
        drive::click(bar.slider(), Qt::LeftButton, {}, QPoint(bar.slider()->width() - 5, 26));
        QVERIFY(reports.isEmpty());
        QCOMPARE(bar.slider()->value(), stands);
    }

    void maximumBelowMinimumIsRefused() {
        // Has to be announced before the bar is built, and the test fails if the warning does not
        // come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("maximum .* below minimum"));
        SliderBarVert bar({.value = 2, .min = 3, .max = 1});
        // The range shrinks to the minimum: 3 to 1 becomes the single point 3 with one division,
        // and the value 2 moves to 3.
        QCOMPARE(bar.slider()->divisions(), 1);
        QCOMPARE(bar.slider()->max(), 3.0);
        QCOMPARE(bar.slider()->value(), 3.0);
        // A later value is held to the same single point, so -10 gives 3 as well.
        bar.slider()->setValue(-10);
        QCOMPARE(bar.slider()->value(), 3.0);
    }
};

KELVO_TEST_CLASS(TestSliders);
#include "tst_sliders.moc"
