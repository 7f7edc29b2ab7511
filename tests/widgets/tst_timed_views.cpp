/*
 * Checks widgets that act over time: a search box that waits for a pause in typing, a countdown
 * and an animated number. Callbacks record into locals declared before the widget, and the tests
 * compare the full record, so a missing or repeated call fails. Some countdown tests call
 * timerCallback() themselves to avoid real waiting; the others let the event loop run, polling up
 * to kPatienceMs for something to happen and waiting a fixed time to show that nothing more does.
 */
#include "support/test_registry.h"
#include "widget_helpers.h"
#include "widgets/count_down.h"
#include "widgets/editor/search_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/text/number_animation.h"

#include <QLineEdit>
#include <QVariantAnimation>
#include <QTest>

using namespace std::chrono;

class TestSearchEditor : public QObject {
    Q_OBJECT

    // Waits out the delay of the last keystroke, with room to spare.
    static void waitPastTheDelay() { QTest::qWait(SearchEditor::kDelayMs + 200); }

private Q_SLOTS:
    // Three quick keystrokes must end in one search for the final text. Waiting past the delay
    // again after that search would bring out any left over from an earlier keystroke.
    void burstOfTypingSearchesOnce() {
        QStringList searches;
        SearchEditor box({.onSearch = [&](const QString &t) { searches << t; }});
        box.show();
        QLineEdit *f = box.editor()->field();
        f->setFocus();
        QTest::keyClicks(f, "abc");
        QVERIFY(searches.isEmpty()); // not before the pause
        QTRY_COMPARE_WITH_TIMEOUT(searches, QStringList{"abc"}, kelvo::test::kPatienceMs);
        waitPastTheDelay();
        QCOMPARE(searches, QStringList{"abc"}); // nothing for "a" or "ab"
        QCOMPARE(box.pendingCount(), 0);
    }

    void deletedLetterReportsTheEmptyBoxAtOnce() {
        QStringList searches;
        SearchEditor box({.onSearch = [&](const QString &t) { searches << t; }});
        box.show();
        QLineEdit *f = box.editor()->field();
        f->setFocus();
        QTest::keyClicks(f, "a");
        QTest::keyClick(f, Qt::Key_Backspace);
        // Compared without waiting: emptying the box skips the delay. The check after the wait
        // shows that the search still due for "a" was dropped.
        QCOMPARE(searches, QStringList{""});
        waitPastTheDelay();
        QCOMPARE(searches, QStringList{""});
    }

    void singleSpaceIsIgnored() {
        QStringList searches;
        SearchEditor box({.onSearch = [&](const QString &t) { searches << t; }});
        box.show();
        box.editor()->field()->setFocus();
        QTest::keyClicks(box.editor()->field(), " ");
        // Nothing may even be queued for a lone space, which is a stricter demand than finding no
        // search after the delay.
        QCOMPARE(box.pendingCount(), 0);
        waitPastTheDelay();
        QVERIFY(searches.isEmpty());
    }

    void clearButtonReportsTheEmptyBoxOnce() {
        QStringList searches;
        SearchEditor box({.onSearch = [&](const QString &t) { searches << t; }});
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box, kelvo::test::kPatienceMs));
        // setFocus() gives a widget the keyboard focus only while its window is active, so the
        // window is exposed and activated first.
        box.activateWindow();
        QLineEdit *f = box.editor()->field();
        f->setFocus();
        typeText(f, "衬衫");
        // Lets the typed search finish before clearing, so that the record holds both entries in a
        // known order.
        QTRY_COMPARE_WITH_TIMEOUT(searches, QStringList{"衬衫"}, kelvo::test::kPatienceMs);
        QVERIFY(box.editor()->clearButtonShown());
        clickButton(box.editor()->clearButton());
        QCOMPARE(searches, (QStringList{"衬衫", ""}));
        QCOMPARE(box.editor()->text(), QString());
        waitPastTheDelay();
        QCOMPARE(searches, (QStringList{"衬衫", ""}));
    }
};

class TestCountdown : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first build gets the exact 3600 ms. The first tick drops the fraction and takes off a
    // second, 3 - 1 = 2, and later ticks give 1 and 0. The fourth stays at 0 and builds once more.
    void countsWholeSecondsDownAndStops() {
        QList<milliseconds> built;
        Countdown c(milliseconds(3600), [&](milliseconds left) {
            built << left;
            return new QWidget;
        });
        QCOMPARE(built, QList<milliseconds>{milliseconds(3600)});
        QVERIFY(c.isRunning());
        for (int i = 0; i < 4; ++i)
            c.timerCallback();
        QCOMPARE(built, (QList<milliseconds>{milliseconds(3600), seconds(2), seconds(1), seconds(0), seconds(0)}));
        QVERIFY(!c.isRunning());
        c.timerCallback();
        QVERIFY(c.left() >= milliseconds(0)); // never negative
    }

    void ticksOnceASecond() {
        QList<milliseconds> built;
        Countdown c(seconds(5), [&](milliseconds left) {
            built << left;
            return new QWidget;
        });
        // The constructor makes the first build, so a size of 2 means that exactly one real tick
        // has come, taking 5 s to 4 s.
        QTRY_COMPARE_WITH_TIMEOUT(built.size(), 2, kelvo::test::kPatienceMs);
        QCOMPARE(built.last(), seconds(4));
    }

    void newDurationRestartsTheCount() {
        Countdown c(seconds(1), [](milliseconds) { return new QWidget; });
        c.timerCallback();
        c.timerCallback(); // at 0: stopped
        QVERIFY(!c.isRunning());
        // Replaces the time left, here 0, without starting the timer.
        c.setDuration(seconds(10));
        QCOMPARE(c.left(), seconds(10));
        QVERIFY(!c.isRunning()); // a stopped timer stays stopped
        c.setDuration(seconds(10));
        QCOMPARE(c.left(), seconds(10));
    }

    void formatted_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QStringList>("texts");
        // Days are folded into the hours: 24 + 2 gives "26".
        QTest::newRow("1 d 2 h 3 min 4 s") << qint64((((24 + 2) * 60 + 3) * 60 + 4) * 1000) << QStringList{"26", "03", "04"};
        QTest::newRow("zero") << qint64(0) << QStringList{"00", "00", "00"};
        // Hours may take more than two digits, and the odd milliseconds are cut off: 59999 ms
        // gives "59" and is not rounded up to a full minute.
        QTest::newRow("over 99 hours") << qint64(123 * 3600 * 1000LL + 59999) << QStringList{"123", "00", "59"};
    }
    void formatted() {
        QFETCH(qint64, ms);
        QFETCH(QStringList, texts);
        QStringList got;
        // The builder runs during construction, so the texts can be compared without showing the
        // widget or waiting for a tick.
        CountdownFormatted c(milliseconds(ms), [&](const QString &h, const QString &m, const QString &s) {
            got = {h, m, s};
            return new QWidget;
        });
        QCOMPARE(got, texts);
    }
};

class TestNumberAnimation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The end is reported once, when the count is over, whatever its direction or sign.
    void settlesAndReportsTheEndOnce_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<QString>("text");
        QTest::newRow("rising") << 0.0 << 1234.5 << "￥1234.50元";
        QTest::newRow("falling") << 1000.0 << 500.0 << "￥500.00元";
        // Even with no distance to cover, the end has to be reported once.
        QTest::newRow("zero to zero") << 0.0 << 0.0 << "￥0.00元";
        QTest::newRow("negative end") << 10.0 << -20.25 << "￥-20.25元";
    }
    void settlesAndReportsTheEndOnce() {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(QString, text);
        int finished = 0;
        QList<double> seen;
        NumberAnimation n({.start = start, .end = end, .style = {.fontSize = 28}, .onFinish = [&] { ++finished; },
                           .prefix = "￥", .suffix = "元"});
        QCOMPARE(n.shownText(), "￥" + NumberAnimation::fixed2(start) + "元");
        // Listens to the inner animation to see the values between start and end. The connection
        // is made after construction, so anything emitted earlier is not in the list.
        connect(n.findChild<QVariantAnimation *>(), &QVariantAnimation::valueChanged, this,
                [&](const QVariant &v) { seen << v.toDouble(); });
        QTRY_VERIFY_WITH_TIMEOUT(!n.isRunning(), kelvo::test::kPatienceMs);
        QCOMPARE(n.shownText(), text);
        QCOMPARE(finished, 1);
        // Sorting the ends lets one check serve both directions: falling must stay within 500 to
        // 1000, the negative end within -20.25 to 10. The 1e-9 allows for rounding.
        const double lo = std::min(start, end), hi = std::max(start, end);
        for (double v : seen)
            QVERIFY(v >= lo - 1e-9 && v <= hi + 1e-9);
        // Runs events a little longer, so that a second finish report would raise the count above
        // 1.
        QTest::qWait(50);
        QTRY_COMPARE(finished, 1);
    }

    void sameEndDoesNotStartOver() {
        int finished = 0;
        NumberAnimation n({.start = 0, .end = 100, .onFinish = [&] { ++finished; }});
        QTRY_VERIFY_WITH_TIMEOUT(!n.isRunning(), kelvo::test::kPatienceMs);
        // Setting the end already reached must neither start the animation nor report again, so
        // the count stays at 1. The real change to 50 below then brings it to 2.
        n.setEnd(100);
        QVERIFY(!n.isRunning());
        QCOMPARE(finished, 1);
        n.setEnd(50); // counts down from what is shown
        QVERIFY(n.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!n.isRunning(), kelvo::test::kPatienceMs);
        QCOMPARE(n.shownValue(), 50.0);
        QCOMPARE(finished, 2);
    }
};

KELVO_TEST_CLASS(TestSearchEditor);
KELVO_TEST_CLASS(TestCountdown);
KELVO_TEST_CLASS(TestNumberAnimation);
#include "tst_timed_views.moc"
