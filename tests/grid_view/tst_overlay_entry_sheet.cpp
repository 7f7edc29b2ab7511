// Overlay pop-ups: one per holder, held inside the window, closed by any
// press outside that still reaches its target.
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/overlay/overlay_entry_sheet.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

// Each test opens its own window and sheet, so no pop-up carries over. Positions go into show as
// global points, while cardRect is compared in the window's own coordinates.
class TestOverlayEntrySheet : public QObject {
    Q_OBJECT

    struct Window {
        Window() {
            w.resize(800, 600);
            button = new QPushButton(QStringLiteral("确定"), &w);
            // The button covers x 600 to 699 and y 500 to 539, clear of a 200 by 300 card opened
            // at (10, 10), so a click on it counts as a press outside.
            button->setGeometry(600, 500, 100, 40);
            QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
            w.show();
            if (!QTest::qWaitForWindowExposed(&w, kelvo::test::kPatienceMs))
                qWarning("window not exposed");
        }
        QPoint global(int x, int y) const { return w.mapToGlobal(QPoint(x, y)); }
        QWidget w;
        // A child of w, which deletes it.
        QPushButton *button;
        int clicks = 0;
    };
    // The fixed 200 by 300 is what the placement rows expect wherever they leave width or height
    // unset. Changing it changes those rectangles.
    static QLabel *content() {
        auto *l = new QLabel(QStringLiteral("菜单"));
        l->setFixedSize(200, 300);
        return l;
    }

private Q_SLOTS:
    void showingTwiceLeavesTheSecondOnly() {
        Window win;
        OverlayEntrySheet sheet;
        // The QPointer turns null once the label is deleted, so the check below proves that the
        // second show destroys the first content and does not merely hide it.
        QPointer<QLabel> first = content();
        sheet.show(first, &win.w, win.global(10, 10), {.duration = 0});
        sheet.show(content(), &win.w, win.global(50, 50), {.duration = 0});
        QTest::qWait(5);
        QTRY_VERIFY(!first);
        QCOMPARE(win.w.findChildren<QLabel *>().size(), 1);
        QCOMPARE(sheet.cardRect().topLeft(), QPoint(50, 50));
    }

    void placement_data() {
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<std::optional<double>>("width");
        QTest::addColumn<std::optional<double>>("height");
        QTest::addColumn<int>("corner");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("fits") << QPointF(100, 100) << std::optional<double>(200) << std::optional<double>(300)
                              << int(OverlayEntrySheet::Corner::topLeft) << QRect(100, 100, 200, 300);
        // From y 500 a height of 300 would end at 800, past the window's 600, so the card's bottom
        // edge sits on the anchor and its top at 200.
        QTest::newRow("opens upwards near the bottom") << QPointF(100, 500) << std::optional<double>()
                                                       << std::optional<double>(300)
                                                       << int(OverlayEntrySheet::Corner::bottomLeft)
                                                       << QRect(100, 200, 200, 300);
        // 700 plus 200 is 900, past the window's 800, so the right edge sits on the anchor and the
        // left at 500.
        QTest::newRow("opens leftwards near the right") << QPointF(700, 100) << std::optional<double>(200)
                                                        << std::optional<double>()
                                                        << int(OverlayEntrySheet::Corner::topRight)
                                                        << QRect(500, 100, 200, 300);
        // The label would also reach 900 here, yet x stays 700: only a width that is passed in can
        // turn the card around.
        QTest::newRow("without width never moved") << QPointF(700, 100) << std::optional<double>()
                                                   << std::optional<double>()
                                                   << int(OverlayEntrySheet::Corner::topLeft)
                                                   << QRect(700, 100, 200, 300);
    }
    void placement() {
        QFETCH(QPointF, anchor);
        QFETCH(std::optional<double>, width);
        QFETCH(std::optional<double>, height);
        QFETCH(int, corner);
        QFETCH(QRect, geometry);
        // The size given to place must match the 800 by 600 of Window, or the corner and the shown
        // rectangle would be worked out for different windows.
        QCOMPARE(int(OverlayEntrySheet::place(anchor, QSizeF(800, 600), width, height).corner), corner);
        Window win;
        OverlayEntrySheet sheet;
        sheet.show(content(), &win.w, win.global(int(anchor.x()), int(anchor.y())),
                   {.duration = 0, .height = height, .width = width});
        QCOMPARE(sheet.cardRect(), geometry);
    }

    void opensByScalingFromItsCorner() {
        Window win;
        OverlayEntrySheet sheet;
        sheet.show(content(), &win.w, win.global(100, 500), {.height = 300});
        // No duration is passed, so the card is still growing. This check must follow show
        // directly, before events run.
        QVERIFY(sheet.cardRect().height() < 300);
        // QRect::bottom() is top plus height minus one, so a card ending at edge 500 reports 499.
        QCOMPARE(sheet.cardRect().bottom() + 1, 500); // grows from its bottom edge
        QTRY_COMPARE(sheet.cardRect().height(), 300);
        QCOMPARE(sheet.cardRect().bottom() + 1, 500);
    }

    void aPressOutsideClosesAndReachesItsTarget() {
        Window win;
        OverlayEntrySheet sheet;
        sheet.show(content(), &win.w, win.global(10, 10), {.duration = 0});
        drive::click(sheet.card()->findChild<QLabel *>(), Qt::LeftButton);
        // The wait gives a late close time to happen. Without it the next check would pass at
        // once, even if the press had wrongly closed the sheet.
        QTest::qWait(5);
        QTRY_VERIFY(sheet.isShown()); // a press inside keeps it
        drive::click(win.button, Qt::LeftButton);
        QTest::qWait(5);
        QTRY_VERIFY(!sheet.isShown());
        QCOMPARE(win.clicks, 1);
        sheet.show(content(), &win.w, win.global(10, 10), {.duration = 0});
        // (400, 400) lies outside both card and button, so this shows that a right press on the
        // bare window closes the sheet too.
        drive::click(&win.w, Qt::RightButton, {}, QPoint(400, 400));
        QTest::qWait(5);
        QTRY_VERIFY(!sheet.isShown());
    }

    void closeOnAnEmptyHolderDoesNothing() {
        OverlayEntrySheet sheet;
        sheet.close();
        QVERIFY(!sheet.isShown());
        // Compares addresses: repeated calls must hand out the same overlay object.
        QCOMPARE(&SysOverlay::overlay(), &SysOverlay::overlay());
    }
};

KELVO_TEST_CLASS(TestOverlayEntrySheet);

#include "tst_overlay_entry_sheet.moc"
