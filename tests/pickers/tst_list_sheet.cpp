/*
 * Checks the plain list sheet: the index a press gives back, entries that act for themselves, an
 * empty list, the height limits and the placement on a phone. Each test opens it with
 * showListSheet, finds it under the top modal route and ends it by pressing an entry or the
 * outside, which gives no index. The entries come from a builder with a count or from a ready list
 * of children. The phone tests switch off the shared flag ENV::isDesktopApp, so it has to be put
 * back between tests.
 */
#include "picker_fixture.h"
#include "support/test_registry.h"
#include "widgets/list/list_sheet.h"
#include "widgets/text/super_rich_text.h"

#include <QScrollArea>

using namespace pickers;

namespace {
// The fixed height makes the needed space known: 30 entries take 1200, more than the limits tested
// below.
QWidget *entry(const QString &text, int height = 40) {
    auto *t = textView(text, {.fontSize = 14.2});
    t->setFixedHeight(height);
    return t;
}

// Null when no route is open or when the top one holds no list sheet.
ListSheet *openSheet() {
    ModalRoute *top = ModalRoute::top();
    return top ? top->page()->findChild<ListSheet *>() : nullptr;
}

// Indexes count from 0 and the sheet must be open, as openSheet() is used unchecked.
QWidget *entryWidget(int i) { return openSheet()->findChild<QWidget *>(QStringLiteral("listSheetEntry%1").arg(i)); }
} // namespace

class TestListSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed one. A
    // check that fails leaves its test early, so a reset at the end of the test would be skipped.
    void cleanup() { ENV::isDesktopApp = true; }

    void pressedEntryGivesItsIndex() {
        Screen screen;
        auto task = showListSheet({.builder = [](int i) { return entry(QStringLiteral("第%1项").arg(i)); }, .itemCount = 3});
        QVERIFY(openSheet());
        // A centred card at most 400 wide.
        QCOMPARE(openSheet()->width(), 400);
        // The free width is split evenly between both sides.
        QCOMPARE(openSheet()->x(), (screen.window()->width() - 400) / 2);
        press(entryWidget(2));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::optional<int>(2));
    }

    void entriesThatDoNotCloseLeaveOnlyTheOutside() {
        Screen screen;
        // -1 stands for no press, as 0 is the index of a real entry.
        int pressed = -1;
        auto task = showListSheet({.builder =
                                       [&](int i) {
                                           // The handler copies i, which is gone once the builder
                                           // returns, but refers to pressed, which lasts as long
                                           // as the test.
                                           auto *b = new ExIconButton({.text = textView(QStringLiteral("按钮%1").arg(i)),
                                                                       .onPressed = [&pressed, i] { pressed = i; }});
                                           b->setObjectName(QStringLiteral("own%1").arg(i));
                                           return b;
                                       },
                                   .clickRet = false,
                                   .itemCount = 2});
        clickButton(openSheet()->findChild<ExIconButton *>("own1"));
        QCOMPARE(pressed, 1); // the entry's own view still acts
        press(entryWidget(0));
        // Gives a sheet that wrongly reacts to the entry time to close, so that the check below
        // means something.
        QTest::qWait(50);
        QTRY_VERIFY(!task.isReady());
        pressOutside();
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::nullopt);
    }

    void emptyListShowsOnlyThePadding() {
        Screen screen;
        auto task = showListSheet({});
        QVERIFY(openSheet());
        QCOMPARE(openSheet()->height(), 20);
        pressOutside();
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::nullopt);
    }

    void heightIsLimited_data() {
        QTest::addColumn<std::optional<double>>("maxHeight");
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("limit");
        // 80 % of the window's 800 is 640, and the offset of 100 leaves 540.
        QTest::newRow("80 % less the offset") << std::optional<double>() << 100.0 << 540;
        // The smaller of the two limits counts: 300 against 540.
        QTest::newRow("a smaller greatest height") << std::optional<double>(300) << 100.0 << 300;
        QTest::newRow("no offset") << std::optional<double>() << 0.0 << 640;
    }
    void heightIsLimited() {
        QFETCH(std::optional<double>, maxHeight);
        QFETCH(double, offset);
        QFETCH(int, limit);
        Screen screen(QSize(1000, 800));
        auto task = showListSheet({.builder = [](int i) { return entry(QString::number(i)); },
                                   .itemCount = 30,
                                   .maxHeight = maxHeight,
                                   .offsetHeight = offset});
        ListSheet *sheet = openSheet();
        QCOMPARE(sheet->height(), limit);
        QScrollArea *list = sheet->list();
        QVERIFY(list->verticalScrollBar()->maximum() > 0); // the rest scrolls
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        // Lets the scrolled list settle before its last entry is pressed.
        QTest::qWait(0);
        press(entryWidget(29));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::optional<int>(29));
    }

    // On the phone the title sits on the side away from the anchor.
    void titleStaysAwayFromTheAnchor_data() {
        QTest::addColumn<bool>("bottom");
        QTest::newRow("top sheet") << false;
        QTest::newRow("bottom sheet") << true;
    }
    void titleStaysAwayFromTheAnchor() {
        QFETCH(bool, bottom);
        ENV::isDesktopApp = false;
        Screen screen(QSize(400, 800));
        // Set again after the Screen is built, so the flag is off when the sheet opens, whatever
        // the constructor does with it.
        ENV::isDesktopApp = false;
        auto *title = entry(QStringLiteral("选择日期"), 30);
        auto task = showListSheet({.children = QList<QWidget *>{entry("今天"), entry("昨天")},
                                   .offsetHeight = 100,
                                   .position = bottom ? SheetPosition::bottom : SheetPosition::top,
                                   .titleWidget = title});
        ListSheet *sheet = openSheet();
        QCOMPARE(sheet->width(), 400);
        const QRect list = sheet->list()->geometry();
        if (bottom) {
            // A sheet at the bottom has its title above the list; one at the top has it below.
            QVERIFY(title->geometry().bottom() < list.top());
            // QRect::bottom() is one less than the edge, so the sum gives the true edge: 700 in a
            // window 800 high.
            QCOMPARE(sheet->geometry().bottom() + 1, 800 - 100); // its bottom edge 100 above the bottom
        } else {
            QVERIFY(title->geometry().top() > list.bottom());
            // For a top sheet the same offset is measured from the top edge.
            QCOMPARE(sheet->y(), 100);
        }
        pressOutside();
        QTRY_VERIFY(task.isReady());
    }

    void addRowOnThePhone() {
        ENV::isDesktopApp = false;
        Screen screen(QSize(400, 800));
        ENV::isDesktopApp = false;
        int added = 0;
        auto task = showListSheet({.children = QList<QWidget *>{entry("A")},
                                   .offsetHeight = 50,
                                   .onAdd = [&] { ++added; },
                                   .position = SheetPosition::bottom});
        // Sought in the whole page and not in the sheet, since the row lies below the sheet.
        auto *row = ModalRoute::top()->page()->findChild<QWidget *>("listSheetAdd");
        QVERIFY(row);
        QCOMPARE(row->geometry(), QRect(0, 740, 400, 60));
        // The row fills the lowest 60, from 740 to 800. The offset of 50 counts from the top of
        // the row, so the sheet ends at 690.
        QCOMPARE(openSheet()->geometry().bottom() + 1, 800 - 50 - 60);
        press(row);
        QCOMPARE(added, 1);
        pressOutside();
        QTRY_VERIFY(task.isReady());
    }
};

KELVO_TEST_CLASS(TestListSheet);
#include "tst_list_sheet.moc"
