/*
 * Checks the widgets that turn keys, the wheel and mouse presses into scrolling, drag deltas,
 * double clicks and context menus. Where exact numbers matter the tests call the handlers
 * directly: handleKey() and handleWheel() on a scroll wrapper, and press() with a made-up time in
 * milliseconds. Other tests send events through real widgets, to show that these reach both the
 * wrapper and the child inside it. Key scrolling is animated, so its tests check the target first
 * and then wait for the bar, while a wheel step is checked at once.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "widget_helpers.h"
#include "widgets/mouse_keyboard_control.h"

#include <QLabel>
#include <climits>
#include <QLineEdit>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QScrollBar>
#include <QTest>

namespace {
// A list 2000 high in a view 200 high: the bar runs from 0 to 1800. The
// wrapper around it takes it over.
struct List {
    QScrollArea *area = new QScrollArea;
    List() {
        auto *inner = new QWidget;
        inner->setFixedSize(100, 2000);
        area->setWidget(inner);
        area->resize(120, 200);
    }
    QScrollBar *bar() { return area->verticalScrollBar(); }
};
// Markers for the target column. They lie at the ends of the int range because a small negative
// number is a real target here, such as -100.
constexpr int kNone = INT_MIN, kEnd = INT_MAX;
} // namespace

class TestMouseKeyboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyPressGoesToTheHandler() {
        QStringList keys;
        auto *field = new QLineEdit;
        // The handler answers for each key whether it used it; F2 is handled, and other keys are
        // reported as ignored. Presses alone are recorded, since keyClick() also sends a release.
        DeskTopKeyboardPress press(field, [&](QWidget *, QKeyEvent *e) {
            if (e->type() == QEvent::KeyPress)
                keys << QKeySequence(e->key()).toString();
            return e->key() == Qt::Key_F2 ? KeyResult::handled : KeyResult::ignored;
        });
        press.show();
        QVERIFY(QTest::qWaitForWindowExposed(&press, kelvo::test::kPatienceMs));
        QTRY_VERIFY(press.hasFocus()); // it takes the focus once shown
        QTest::keyClick(&press, Qt::Key_F2);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape); // the field leaves it: it reaches the handler
        QCOMPARE(keys, (QStringList{"F2", "Esc"}));
    }

    void keyScrolling_data() {
        QTest::addColumn<QList<KeyType>>("types");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("target"); // kNone: nothing moves; kEnd: the end of the list
        QTest::addColumn<int>("ms");
        const QList<KeyType> page{KeyType::Page};
        const QList<KeyType> all{KeyType::Arrow, KeyType::Page, KeyType::Home};
        // A page key moves by 500 in 200 ms, so 100 becomes 600, and page up takes 700 to 200.
        QTest::newRow("page down") << page << 100 << int(Qt::Key_PageDown) << 600 << 200;
        QTest::newRow("page up") << page << 700 << int(Qt::Key_PageUp) << 200 << 200;
        // The key has a meaning, but its KeyType is not in the list, so handleKey() must return
        // false and start no animation.
        QTest::newRow("arrows off by default") << page << 100 << int(Qt::Key_Down) << kNone << 0;
        QTest::newRow("home off by default") << page << 100 << int(Qt::Key_End) << kNone << 0;
        QTest::newRow("arrow down") << all << 100 << int(Qt::Key_Down) << 300 << 200;
        // An arrow moves by 200, so the target is 100 - 200 = -100. The animation keeps that
        // target, and the bar itself stops at 0.
        QTest::newRow("arrow up, not clamped") << all << 100 << int(Qt::Key_Up) << -100 << 200;
        // Home and End take 500 ms whatever the distance, against 200 ms for arrows and pages.
        QTest::newRow("end") << all << 100 << int(Qt::Key_End) << kEnd << 500;
        QTest::newRow("home") << all << 900 << int(Qt::Key_Home) << 0 << 500;
    }
    void keyScrolling() {
        QFETCH(QList<KeyType>, types);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, target);
        QFETCH(int, ms);
        List list;
        MouseKeyboardScroll scroll(list.area, list.bar(), {.keyTypes = types});
        scroll.show();
        list.bar()->setValue(start);
        QCOMPARE(scroll.handleKey(key), target != kNone);
        if (target == kNone) {
            QVERIFY(!scroll.animationTarget());
            return;
        }
        // The range follows from the height the view really gets, so the end is read from the bar
        // instead of being written as 1800.
        const int max = list.bar()->maximum();
        // The rows start as far down as 900; a shorter range would cut the start value and shift
        // the targets.
        QVERIFY(max > 1000);
        if (target == kEnd)
            target = max;
        QCOMPARE(*scroll.animationTarget(), target);
        QCOMPARE(scroll.animation()->duration(), ms);
        // QTRY_COMPARE runs the event loop until the animation has arrived. The clamp matches what
        // a scroll bar does with a value outside its range.
        QTRY_COMPARE(list.bar()->value(), std::clamp(target, 0, max));
    }

    void horizontalListIgnoresKeys() {
        List list;
        MouseKeyboardScroll scroll(list.area, list.area->horizontalScrollBar());
        // Page down scrolls the vertical bar in keyScrolling(); with a horizontal bar the same key
        // has to be left for others.
        QVERIFY(!scroll.handleKey(Qt::Key_PageDown));
    }

    void wheelSteps_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<double>("dy");
        QTest::addColumn<int>("after");
        QTest::newRow("down") << 100 << 1.0 << 150;
        // Starts 40 before the end, where a step of 50 would pass it. The bar stays where it is
        // instead of moving the remaining 40.
        QTest::newRow("down near the end: stays") << -40 << 1.0 << -40; // from the end
        QTest::newRow("up") << 100 << -1.0 << 50;
        // 50 - 50 would land exactly on 0, and even that step is not taken.
        QTest::newRow("up near the start: stays") << 50 << -1.0 << 50;
        QTest::newRow("no delta") << 100 << 0.0 << 100;
    }
    void wheelSteps() {
        QFETCH(int, start);
        QFETCH(double, dy);
        QFETCH(int, after);
        List list;
        MouseKeyboardScroll scroll(list.area, list.bar(), {.scrollStep = 50});
        const int max = list.bar()->maximum();
        // Negative numbers in the rows count back from the end: with a maximum of 1800, -40 stands
        // for 1760.
        list.bar()->setValue(start < 0 ? max + start : start);
        scroll.handleWheel(dy);
        QCOMPARE(list.bar()->value(), after < 0 ? max + after : after);
    }

    void resizeHandle() {
        QList<QPointF> deltas;
        MouseResizeWidget handle([&](const DragUpdate &u) { deltas << u.delta; });
        handle.resize(10, 100);
        handle.show();
        QCOMPARE(handle.width(), 10);
        QTest::mousePress(&handle, Qt::LeftButton, {}, QPoint(5, 50));
        QTest::mouseMove(&handle, QPoint(9, 50));
        // Built by hand so that the event surely carries the left button as held, as in a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(12, 52), QPointF(12, 52), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&handle, &move);
        drive::release(&handle, Qt::LeftButton, {}, QPoint(12, 52));
        QVERIFY(!deltas.isEmpty());
        QPointF sum;
        for (auto d : deltas)
            sum += d;
        // From the press at (5, 50) to (12, 52) makes (7, 2). Comparing the sum leaves open how
        // many updates the way is split into, but each delta must count from the previous one.
        QCOMPARE(sum, QPointF(7, 2));
    }

    void doubleClicks_data() {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("sameTarget");
        QTest::addColumn<int>("doubles");
        // The limit is exclusive: 299 ms apart is a double click, 300 ms is not.
        QTest::newRow("299 ms") << 299 << true << 1;
        QTest::newRow("300 ms") << 300 << true << 0;
        QTest::newRow("other target") << 100 << false << 0;
    }
    void doubleClicks() {
        QFETCH(int, gapMs);
        QFETCH(bool, sameTarget);
        QFETCH(int, doubles);
        int got = 0;
        MouseExtraClick click(new QWidget, {.onDoubleClick = [&](const MouseExtraClick::Press &) { ++got; },
                                            .target = QVariant(1)});
        // The time is passed in, so the limit can be tested to the millisecond without waiting.
        click.press({Qt::LeftButton}, 1000);
        // The target names what is being pressed. Changing it between two presses breaks the pair,
        // even at 100 ms.
        if (!sameTarget)
            click.setTarget(QVariant(2));
        click.press({Qt::LeftButton}, 1000 + gapMs);
        QCOMPARE(got, doubles);
    }

    void rightClicksNeitherCountNorReset() {
        int doubles = 0, rights = 0;
        MouseExtraClick click(new QWidget, {.onDoubleClick = [&](const MouseExtraClick::Press &) { ++doubles; },
                                            .onRightClick = [&](const MouseExtraClick::Press &) { ++rights; }});
        click.press({Qt::LeftButton}, 0); // a first press alone is no double click
        QCOMPARE(doubles, 0);
        click.press({Qt::RightButton}, 100);
        // 200 ms after the first left press, so the two still pair up although a right press came
        // between them.
        click.press({Qt::LeftButton}, 200);
        QCOMPARE(rights, 1);
        QCOMPARE(doubles, 1);
        // A double click does not use up its second press: 400 - 200 = 200 ms pairs the third
        // press with the second.
        click.press({Qt::LeftButton}, 400); // a third quick press counts again
        QCOMPARE(doubles, 2);
    }

    void realClicksReachTheHandlersAndTheChild() {
        int doubles = 0, rights = 0, childPresses = 0;
        auto *child = new ExIconButton({.onPressed = [&] { ++childPresses; }});
        MouseExtraClick click(child, {.onDoubleClick = [&](const MouseExtraClick::Press &) { ++doubles; },
                                      .onRightClick = [&](const MouseExtraClick::Press &) { ++rights; }});
        click.resize(80, 40);
        click.show();
        drive::click(child, Qt::LeftButton, {}, QPoint(10, 10));
        drive::click(child, Qt::LeftButton, {}, QPoint(10, 10));
        drive::click(child, Qt::RightButton, {}, QPoint(10, 10));
        QCOMPARE(doubles, 1);
        QCOMPARE(rights, 1);
        // The wrapper watches the presses without taking them: both left clicks reach the button,
        // and the right click does not count as a press there.
        QCOMPARE(childPresses, 2);
    }

    void oneMenuAtATimeAndAnOutsidePressCloses() {
        HostWindow host;
        int opened = 0, outsidePresses = 0;
        auto *child = new QLabel("行", host.win.get());
        auto *menuHolder = new RightOrLongPressMenu(child, [&] { ++opened; }, [](std::function<void()>) {
            return textView("删除");
        }, host.win.get());
        menuHolder->setGeometry(100, 100, 80, 30);
        auto *outside = new ExIconButton({.onPressed = [&] { ++outsidePresses; }}, host.win.get());
        outside->setGeometry(500, 500, 80, 30);
        menuHolder->show();
        outside->show();
        drive::click(child, Qt::RightButton, {}, QPoint(5, 5));
        drive::click(child, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(opened, 2);
        QVERIFY(menuHolder->menu());
        int menus = 0;
        // The menu is a direct child of the window, so it is found among the holder's siblings by
        // the marked text inside it.
        for (auto *w : host.win->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w->findChild<SuperRichText *>() && w != menuHolder && w != outside)
                ++menus;
        // Two right clicks opened two menus, but the second replaced the first.
        QCOMPARE(menus, 1);
        // Its top-left corner stands at the bottom centre of the child.
        QCOMPARE(menuHolder->menu()->geometry().topLeft() + QPoint(10, 10), QPoint(140, 130));
        // One press does two things here: it closes the menu and still clicks the button under it.
        clickButton(outside);
        QVERIFY(!menuHolder->menu());
        QCOMPARE(outsidePresses, 1); // the press still reached its target

        // The button is held down while QTRY_VERIFY waits, since releasing it early would end the
        // long press.
        QTest::mousePress(child, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(menuHolder->menu()); // a long press opens it too
        drive::release(child, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(opened, 3);
    }
};

KELVO_TEST_CLASS(TestMouseKeyboard);
#include "tst_mouse_keyboard.moc"
