/*
 * Checks the shared press behaviour of two widget kinds, and the window caption buttons built for
 * the same purpose. A mouse click is expected to run its callback after the mouse event has
 * returned, in a later turn of the event loop, so that the callback may delete the widget or its
 * window. The tests therefore look once directly after the event, when nothing may have happened,
 * and again after the loop has run. Most of them run once for each kind, through the rows added by
 * kinds().
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/state_page/window_controls.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/list/tap_box.h"

#include <QPointer>
#include <QTest>

namespace pressable_test {

struct Calls {
    int clicks = 0;
    int longPresses = 0;
};

// One pressable of each kind the kit builds, with its callbacks counting.
Pressable *make(const QString &kind, Calls &calls, std::function<void()> extra = {}) {
    // The callbacks keep a reference to calls, so the counter must outlive the widget. extra is
    // copied, and runs after the click has been counted.
    auto onPressed = [&calls, extra] {
        ++calls.clicks;
        if (extra)
            extra();
    };
    auto onLong = [&calls] { ++calls.longPresses; };
    Pressable *w = nullptr;
    if (kind == "icon button")
        w = new ExIconButton({.icon = 59322, .text = nullptr, .onPressed = onPressed, .onLongPress = onLong});
    else
        w = new TapBox(new QWidget, {.onPressed = onPressed, .onLongPress = onLong, .height = 40, .focusable = true});
    // At 80 by 40 the point (40, 20) used by the tests is the centre, and x = 200 is well outside.
    w->resize(80, 40);
    w->show();
    return w;
}

} // namespace pressable_test

using namespace pressable_test;

// Hover, press, long press, keys and the click of the kit's one pressable.
class TestPressable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Shared by the _data functions below, so that a further kind is added in one place.
    void kinds() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("icon button") << QString("icon button");
        QTest::newRow("tap box") << QString("tap box");
    }

    void clickComesAfterTheMouseEvent_data() { kinds(); }
    void clickComesAfterTheMouseEvent() {
        QFETCH(QString, kind);
        Calls calls;
        std::unique_ptr<Pressable> w(make(kind, calls));
        QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(40, 20));
        QVERIFY(w->isDown());
        QTest::mouseRelease(w.get(), Qt::LeftButton, {}, QPoint(40, 20));
        QVERIFY(!w->isDown());
        // QTest sends the events directly, so a callback run inside the release would already show
        // here.
        QCOMPARE(calls.clicks, 0); // not inside the mouse event
        QTRY_COMPARE(calls.clicks, 1);
        // A release beside it is no click.
        QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(40, 20));
        QTest::mouseRelease(w.get(), Qt::LeftButton, {}, QPoint(200, 20));
        // Gives a wrongly queued click the chance to run; without it the unchanged count would
        // prove nothing.
        drive::settle();
        QCOMPARE(calls.clicks, 1);
        // Other buttons go on to the parent.
        drive::click(w.get(), Qt::RightButton, {}, QPoint(40, 20));
        QCOMPARE(calls.clicks, 1);
    }

    // The click may rebuild what holds the widget: here it deletes the widget itself.
    void clickMayDeleteThePressedWidget_data() { kinds(); }
    void clickMayDeleteThePressedWidget() {
        QFETCH(QString, kind);
        Calls calls;
        QPointer<Pressable> w;
        // The lambda holds w by reference because w gets its value after make() returns. QPointer
        // turns null when the widget is deleted, which the last check relies on.
        w = make(kind, calls, [&w] { delete w.data(); });
        drive::click(w.data(), Qt::LeftButton, {}, QPoint(40, 20));
        QCOMPARE(calls.clicks, 1);
        QVERIFY(!w);
    }

    // A widget deleted between the release and the next turn gets no click.
    void goneBeforeTheClickIsNotClicked_data() { kinds(); }
    void goneBeforeTheClickIsNotClicked() {
        QFETCH(QString, kind);
        Calls calls;
        Pressable *w = make(kind, calls);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(40, 20));
        // The release has queued a click that has not run yet, and deleting the widget must cancel
        // it.
        delete w;
        drive::settle();
        QCOMPARE(calls.clicks, 0);
    }

    void longPressTakesThePlaceOfTheClick_data() { kinds(); }
    void longPressTakesThePlaceOfTheClick() {
        QFETCH(QString, kind);
        Calls calls;
        std::unique_ptr<Pressable> w(make(kind, calls));
        QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(40, 20));
        // Waits with the button still held, so that the long press fires before the release.
        QTRY_COMPARE(calls.longPresses, 1);
        drive::release(w.get(), Qt::LeftButton, {}, QPoint(40, 20));
        QCOMPARE(calls.clicks, 0);
        QCOMPARE(calls.longPresses, 1);
    }

    void enterAndSpacePress_data() { kinds(); }
    void enterAndSpacePress() {
        QFETCH(QString, kind);
        Calls calls;
        std::unique_ptr<Pressable> w(make(kind, calls));
        QTest::keyClick(w.get(), Qt::Key_Return);
        QTest::keyClick(w.get(), Qt::Key_Space);
        QTest::keyClick(w.get(), Qt::Key_A);
        // Return and space give one click each and A gives none. The count is read without
        // waiting, unlike after a mouse click.
        QCOMPARE(calls.clicks, 2);
    }

    void disabledButtonPassesThePressOn() {
        Calls calls;
        auto *b = new ExIconButton({.icon = 59322, .text = nullptr, .onPressed = [&] { ++calls.clicks; }, .enabled = false});
        std::unique_ptr<QWidget> holder(b);
        b->resize(80, 40);
        b->show();
        drive::click(b, Qt::LeftButton, {}, QPoint(40, 20));
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(calls.clicks, 0);
        // A disabled button must not look pressed either.
        QVERIFY(!b->isDown());
    }

    // The caption buttons act after the mouse event; the close button may
    // delete the very window that holds it.
    void captionButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("minimise") << QString("windowMinimize");
        QTest::newRow("maximise") << QString("windowMaximize");
        QTest::newRow("close") << QString("windowClose");
    }
    void captionButtons() {
        QFETCH(QString, button);
        // In the close row the window deletes itself, and the QPointer shows when that has
        // happened.
        QPointer<QWidget> win = new QWidget;
        win->setAttribute(Qt::WA_DeleteOnClose);
        auto *controls = new WindowControls(Qt::black, win);
        win->resize(300, 100);
        controls->setGeometry(0, 0, 3 * WindowControls::kButtonWidth, 45);
        win->show();
        // The window has to be on screen before its state is changed and read back.
        QVERIFY(QTest::qWaitForWindowExposed(win.data(), kelvo::test::kPatienceMs));
        QWidget *b = controls->findChild<QWidget *>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        // The window must still exist, visible and not maximised, when the mouse event returns,
        // whichever button was clicked.
        QVERIFY(win && win->isVisible() && !win->isMaximized()); // nothing inside the mouse event
        drive::settle();
        if (button == "windowClose") {
            QTRY_VERIFY(!win);
            // The window is gone here, so the state checks and the delete below are for the other
            // two rows.
            return;
        }
        if (button == "windowMaximize")
            QTRY_VERIFY(win->isMaximized());
        else
            QTRY_VERIFY(win->isMinimized());
        delete win.data();
    }
};

KELVO_TEST_CLASS(TestPressable);

#include "tst_pressable.moc"
