/*
 * Checks the two helpers that show a view as a sheet and hand back its result as a task: where the
 * sheet stands, how high it is and what it returns. The same call gives a dialog on the desktop
 * and a sheet on the bottom edge on the phone, chosen by the global ENV::isDesktopApp. Each test
 * opens a Screen of known size first, since heights are measured against it, then shows a
 * closingView(). Its button ends the task with 7; a press outside ends it with no value.
 */
#include "picker_fixture.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/text/super_rich_text.h"

#include <QScrollArea>

using namespace pickers;

namespace {
// A view `height` high with a button that closes its sheet with 7.
QWidget *closingView(int height) {
    auto *view = new QWidget;
    view->setFixedHeight(height);
    auto *button = new ExIconButton({.text = textView(QStringLiteral("选好了"), {.fontSize = 13})}, view);
    button->setObjectName("choose");
    // closeOwn() finds the sheet from the view inside it, so the view needs no pointer to its
    // route.
    button->setOnPressed([view] { ModalRoute::closeOwn(view, 7); });
    button->setGeometry(10, 10, 80, 30);
    return view;
}

// Needs an open route, as the top one is used unchecked; null means the button is not in it.
QWidget *chooseButton() { return ModalRoute::top()->findChild<QWidget *>("choose"); }
} // namespace

class TestBottomSheets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The phone tests switch this global off, and the tests after them count on the desktop
    // setting.
    void cleanup() { ENV::isDesktopApp = true; }

    void desktopScrollSheetIsADialog() {
        Screen screen;
        auto task = showBottomScrollSheet<int>(closingView(100));
        QTRY_VERIFY(chooseButton());
        QCOMPARE(ModalRoute::top()->page()->width(), 400);
        clickButton(chooseButton());
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::optional<int>(7));

        auto outside = showBottomScrollSheet<int>(closingView(100));
        QTRY_VERIFY(chooseButton());
        drive::click(ModalRoute::top(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QTRY_VERIFY(outside.isReady());
        QCOMPARE(QCoro::waitFor(outside), std::nullopt);
    }

    // On the phone both stand on the bottom edge, a tall view cut at their share of the screen.
    void phoneSheetsStandOnTheBottom_data() {
        QTest::addColumn<bool>("scroll");
        QTest::addColumn<int>("height");
        // On a screen 800 high, 80 % is 640 and the sheet starts at y = 160; 85 % is 680 and it
        // starts at 120.
        QTest::newRow("scroll sheet: 80 %") << true << 640;
        QTest::newRow("bottom widget: 85 %") << false << 680;
    }
    void phoneSheetsStandOnTheBottom() {
        QFETCH(bool, scroll);
        QFETCH(int, height);
        Screen screen(QSize(400, 800));
        ENV::isDesktopApp = false;
        // The view of 2000 is higher than either limit, so the sheet's height comes from the limit
        // and not from the view.
        auto task = scroll ? showBottomScrollSheet<int>(closingView(2000)) : showBottomWidget<int>(closingView(2000));
        QWidget *sheet = ModalRoute::top()->page()->findChild<QWidget *>("bottomSheet");
        QVERIFY(sheet);
        QCOMPARE(sheet->geometry(), QRect(0, 800 - height, 400, height));
        // The part cut off must stay reachable by scrolling.
        if (scroll)
            QVERIFY(sheet->findChild<QScrollArea *>()->verticalScrollBar()->maximum() > 0);
        clickButton(chooseButton());
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::optional<int>(7));
    }

    void shortViewTakesItsOwnHeight() {
        Screen screen(QSize(400, 800));
        ENV::isDesktopApp = false;
        auto task = showBottomScrollSheet<int>(closingView(100));
        QWidget *sheet = ModalRoute::top()->page()->findChild<QWidget *>("bottomSheet");
        QCOMPARE(sheet->height(), 110); // with 10 below the view
        pressOutside();
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::nullopt);
    }
};

KELVO_TEST_CLASS(TestBottomSheets);
#include "tst_bottom_sheets.moc"
