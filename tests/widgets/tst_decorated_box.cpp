/*
 * Checks how a decorated frame places its child, paints its background, handles mouse presses and
 * clips to rounded corners. Geometry is compared directly, painting through single pixels of a
 * grabbed image, and clipping through the widget's mask.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/decorated_box.h"

#include <QTest>

// The kit's one decorated frame.
class TestDecoratedBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void childSitsInsideMarginAndPadding() {
        auto *child = new QWidget;
        DecoratedBox box(child, {.decoration = {.color = QColor(Qt::red)},
                                 .padding = Insets::all(6),
                                 .margin = Insets{10, 4, 10, 4}});
        box.resize(200, 100);
        box.show();
        // Margin and padding add up: 10 + 6 = 16 on the left and 4 + 6 = 10 at the top, taken off
        // on both sides. The decorated rectangle below gives up the margin alone.
        QTRY_COMPARE(child->geometry(), QRect(16, 10, 200 - 32, 100 - 20));
        QCOMPARE(box.boxRect(), QRectF(10, 4, 180, 92));
        // Painted in the box, not in the margin left for the shadow.
        const QImage img = box.grab().toImage();
        // At x = 12 the point is past the margin of 10 but before the child at 16, so the colour
        // can come only from the frame itself.
        QCOMPARE(img.pixelColor(12, 50), QColor(Qt::red));
        QVERIFY(img.pixelColor(3, 50) != QColor(Qt::red));
        box.setDecoration({.color = QColor(Qt::blue)});
        QCOMPARE(box.grab().toImage().pixelColor(12, 50), QColor(Qt::blue));
    }

    // A frame over a barrier keeps its presses; a frame inside a row lets them go on.
    void pressesStayOrGoOn_data() {
        QTest::addColumn<bool>("takes");
        QTest::newRow("takes them") << true;
        QTest::newRow("lets them go on") << false;
    }
    void pressesStayOrGoOn() {
        QFETCH(bool, takes);
        // A press that the box does not accept travels on to its parent, where this override
        // counts it.
        struct Parent : QWidget {
            int presses = 0;
            void mousePressEvent(QMouseEvent *) override { ++presses; }
        } parent;
        auto *box = new DecoratedBox(nullptr, {.takesPresses = takes}, &parent);
        box->setGeometry(0, 0, 50, 50);
        parent.resize(100, 100);
        parent.show();
        drive::click(box, Qt::LeftButton, {}, QPoint(25, 25));
        QCOMPARE(parent.presses, takes ? 0 : 1);
    }

    void clipsTheChildToItsCorners() {
        auto *child = new QWidget;
        DecoratedBox box(child, {.decoration = {.radius = Radii::all(10)}, .clip = true});
        box.resize(100, 100);
        box.show();
        // The mask may be set only once the box is laid out, so the test waits for it. The radius
        // of 10 cuts off the corner pixel and leaves the middle.
        QTRY_VERIFY(!box.mask().isEmpty());
        QVERIFY(!box.mask().contains(QPoint(0, 0)));
        QVERIFY(box.mask().contains(QPoint(50, 50)));
    }
};

KELVO_TEST_CLASS(TestDecoratedBox);

#include "tst_decorated_box.moc"
