/*
 * Checks where a context menu lands, how tall it gets, what opens it and how it closes. A test
 * that opens one builds a Screen, stretches a wrapped child over its window with area(), drives
 * the mouse on that child and reads the menu back through openMenu(), which looks at the top modal
 * route. Opening and closing are polled, so a test goes on only once the route has come or gone.
 */
#include "picker_fixture.h"
#include "support/drive.h"
#include "support/held_clock.h"
#include "support/test_registry.h"
#include "widgets/list/context_menu.h"
#include "widgets/list/tap_box.h"
#include "widgets/text/super_rich_text.h"

#include <QScrollArea>

using namespace pickers;

namespace {
// Entries `height` high.
ContextMenuBuilder entries(int count, int height) {
    // Both numbers are captured by value, since the builder can run after entries() has returned.
    return [count, height] {
        QList<QWidget *> out;
        for (int i = 0; i < count; ++i) {
            auto *box = new TapBox(textView(QStringLiteral("操作%1").arg(i), {.fontSize = 13}), {.height = double(height)});
            box->setObjectName(QStringLiteral("entry%1").arg(i));
            out.append(box);
        }
        return out;
    };
}

// Null without a modal route and also when another page is on top, so the tests poll it both for
// the opening and for the end of the menu.
ContextMenuView *openMenu() {
    ModalRoute *top = ModalRoute::top();
    return top ? qobject_cast<ContextMenuView *>(top->page()) : nullptr;
}

// A wrapped area filling the window, so a press anywhere lands on it.
ContextMenu *area(QWidget *window, ContextMenuBuilder builder) {
    auto *child = new QWidget;
    auto *menu = new ContextMenu(child, std::move(builder), {}, window);
    menu->setGeometry(window->rect());
    menu->show();
    return menu;
}
} // namespace

class TestContextMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void staysInsideTheScreen_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRect>("menu");
        // 4 entries of 40: 168 high with the padding of 4 above and below.
        QTest::newRow("free") << QPoint(100, 100) << QRect(100, 100, 160, 168);
        // 950 + 160 would pass the window's 1000, so the menu moves left just enough to fit: 1000
        // - 160 = 840. The rows near the bottom work alike: 800 - 168 = 632.
        QTest::newRow("50 from the right edge") << QPoint(950, 100) << QRect(840, 100, 160, 168);
        QTest::newRow("near the bottom") << QPoint(100, 760) << QRect(100, 632, 160, 168);
        QTest::newRow("bottom-right corner") << QPoint(990, 790) << QRect(840, 632, 160, 168);
    }
    void staysInsideTheScreen() {
        QFETCH(QPoint, at);
        QFETCH(QRect, menu);
        Screen screen(QSize(1000, 800));
        ContextMenu *wrapped = area(screen.window(), entries(4, 40));
        drive::click(wrapped->child(), Qt::RightButton, Qt::NoModifier, at);
        QTRY_VERIFY(openMenu());
        QCOMPARE(openMenu()->menuRect(), menu);
        pressOutside();
        QTRY_VERIFY(!openMenu());
    }

    void unmeasuredEntriesCountAs24() {
        // An entry with no known height counts as 24, which gives 96 here, under the limit of 800.
        // The next call needs 8 + 80 = 88 and is cut to its limit of 50.
        QCOMPARE(ContextMenuView::menuHeight({std::nullopt, std::nullopt, 40.0}, 4, 800), 8 + 24 + 24 + 40.0);
        QCOMPARE(ContextMenuView::menuHeight({40.0, 40.0}, 4, 50), 50.0);
    }

    void tallMenuIsCutAndScrolls() {
        Screen screen(QSize(600, 400));
        ContextMenu *wrapped = area(screen.window(), entries(20, 40));
        drive::click(wrapped->child(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
        QTRY_VERIFY(openMenu());
        // 20 entries of 40 and the padding need 808, so the height is cut to the window's 400 and
        // the top goes from 10 up to 0. The x of the press still fits and stays.
        QCOMPARE(openMenu()->menuRect(), QRect(10, 0, 160, 400));
        QVERIFY(openMenu()->list()->verticalScrollBar()->maximum() > 0);
    }

    void longPressOpensTheSameMenu() {
        Screen screen;
        ContextMenu *wrapped = area(screen.window(), entries(2, 40));
        HeldClock clock;
        QTest::mousePress(wrapped->child(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
        clock.advance(kLongPressMs - 1);
        // Real time passes the full hold while the held clock stands 1 ms short, so a menu that
        // followed real time would show up here.
        QTest::qWait(kLongPressMs);
        QVERIFY(!openMenu());
        clock.advance(1);
        QTRY_VERIFY(openMenu());
        // The button goes up only once the menu is open, and that release must not close it.
        drive::release(wrapped->child(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
        QCOMPARE(openMenu()->menuRect().topLeft(), QPoint(200, 150));
    }

    void aClickWithoutHoldingOpensNothing() {
        Screen screen;
        ContextMenu *wrapped = area(screen.window(), entries(2, 40));
        drive::click(wrapped->child(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
        // Waits longer than a hold, so a timer that the release had failed to stop would have
        // fired by now.
        QTest::qWait(kLongPressMs + 100);
        QVERIFY(!openMenu());
    }

    // An entry closes the menu itself; the menu fades in, then out.
    void entryClosesTheMenu() {
        Screen screen;
        int pressed = 0;
        ContextMenu *wrapped = area(screen.window(), [&pressed] {
            // Made before the other entry, whose handler captures it, although it comes second in
            // the returned list.
            auto *b = new TapBox(textView(QStringLiteral("删除"), {.fontSize = 13}), {.height = 40});
            auto *entry = new TapBox(textView(QStringLiteral("重命名"), {.fontSize = 13}),
                                     {.onPressed =
                                          [&pressed, b] {
                                              ++pressed;
                                              // Gets the other entry, not the pressed one: a
                                              // widget inside the menu is enough to close it.
                                              closeContextMenu(b);
                                          },
                                      .height = 40});
            entry->setObjectName("rename");
            return QList<QWidget *>{entry, b};
        });
        drive::click(wrapped->child(), Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
        QTRY_VERIFY(openMenu());
        // Read at once after the opening, to catch the fade before it reaches 1.
        QVERIFY(openMenu()->opacity() < 1);
        QTRY_COMPARE(openMenu()->opacity(), 1.0);
        press(openMenu()->findChild<QWidget *>("rename"));
        QCOMPARE(pressed, 1);
        QTRY_VERIFY(!openMenu());
    }
};

KELVO_TEST_CLASS(TestContextMenu);
#include "tst_context_menu.moc"
