/*
 * Checks the geometry of dashed outlines, measuring lines with end ticks, and plain centred lines.
 * Most of it is compared as numbers: the painters return paths or segments for a given size, so no
 * widget is needed. Dash lengths are taken in turn from an interval list while walking along each
 * contour of a path. The last test paints a real container and counts coloured pixels, to show
 * that the outline appears around its child.
 */
#include "support/test_registry.h"
#include "widgets/dashed_container.h"

#include <QPainterPath>
#include <QTest>

// Qt Test stores column values in QVariant, which needs these types declared before they are used
// in addColumn() and QFETCH.
Q_DECLARE_METATYPE(MarkPainter)
Q_DECLARE_METATYPE(LineSegment)

namespace {
// The dashes of a path as (start, end) point pairs.
QList<QPair<QPointF, QPointF>> pieces(const QPainterPath &dashes) {
    QList<QPair<QPointF, QPointF>> out;
    // Each dash is a subpath of its own. Taking the first and last point keeps the ends and drops
    // a bend in between.
    for (const QPolygonF &poly : dashes.toSubpathPolygons())
        if (!poly.isEmpty())
            out.append({poly.first(), poly.last()});
    return out;
}

// Points found by length along a path are approximate, so they are compared with a small
// tolerance.
bool near(QPointF a, QPointF b) { return QLineF(a, b).length() < 0.05; }
} // namespace

class TestLinePainters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void squareOutlineStartsWithADashAndRunsClockwise() {
        const DashPathPainter painter{.color = Qt::gray, .radius = 0};
        const auto dashes = pieces(painter.dashes(QSizeF(30, 30)));
        QCOMPARE(dashes.size(), 20); // 120 around, 3 on and 3 off
        QVERIFY(near(dashes[0].first, {0, 0}));
        QVERIFY(near(dashes[0].second, {3, 0}));
        QVERIFY(near(dashes[1].first, {6, 0}));
        // Dash n starts 6n along the outline, so dash 5 starts at 30, exactly on the top right
        // corner.
        QVERIFY(near(dashes[5].first, {30, 0})); // down the right side next
        QVERIFY(near(dashes[5].second, {30, 3}));
    }

    // The interval list runs on from one contour to the next.
    void intervalsCarryOverBetweenContours() {
        QPainterPath two;
        two.moveTo(0, 0);
        two.lineTo(4, 0); // 3 on, then 1 of the 3 off
        two.moveTo(0, 10);
        two.lineTo(20, 10);
        CircularIntervalList list{{3, 3}};
        const auto dashes = pieces(dashPath(two, list));
        // One dash comes from the first contour and four from the second, starting at 0, 6, 12 and
        // 18. The 2 left of the unfinished gap are dropped; keeping them would start the second
        // contour at 2.
        QCOMPARE(dashes.size(), 5);
        QVERIFY(near(dashes[0].second, {3, 0}));
        // The second contour starts drawing with the length after the last one used.
        QVERIFY(near(dashes[1].first, {0, 10}));
        QVERIFY(near(dashes[1].second, {3, 10}));
        QVERIFY(near(dashes[4].first, {18, 10}));
        QVERIFY(near(dashes[4].second, {20, 10})); // cut at the end
        // Without lengths there is nothing to step by, so the result is an empty path.
        CircularIntervalList empty;
        QVERIFY(dashPath(two, empty).isEmpty());
    }

    void circleShapeOfAWideAreaIsAStadium() {
        const DashPathPainter painter{.color = Qt::gray, .shape = DashedShape::circle};
        const QRectF bounds = painter.outline(QSizeF(40, 20)).boundingRect();
        QCOMPARE(bounds, QRectF(0, 0, 40, 20));
        // The ends are half circles of radius 10: the top edge runs straight from 10 to 30.
        const QPainterPath outline = painter.outline(QSizeF(40, 20));
        QVERIFY(outline.contains(QPointF(20, 0.5)));
        // This point tells a stadium from an ellipse: an ellipse filling 40 by 20 would leave it
        // outside.
        QVERIFY(outline.contains(QPointF(10, 0.5)));
        // About 11.3 from the centre (10, 10) of the left end, so beyond its radius of 10.
        QVERIFY(!outline.contains(QPointF(2, 2)));
    }

    void markLines_data() {
        QTest::addColumn<MarkPainter>("mark");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QList<LineSegment>>("lines");
        // The segments come in a fixed order: the main line, then the tick at its start and the
        // one at its end. Without a length the line takes the full width.
        QTest::newRow("full width, no padding")
            << MarkPainter{} << QSizeF(100, 20)
            << QList<LineSegment>{{{0, 10}, {100, 10}}, {{0, 0}, {0, 20}}, {{100, 0}, {100, 20}}};
        // The insets are left, top, right and bottom. A length of 500 is cut to 100 - 8 - 6 = 86,
        // from 8 to 94, and the ticks keep to the padded height, 2 to 18.
        QTest::newRow("longer than the padded area")
            << MarkPainter{.length = 500, .padding = Insets{8, 2, 6, 2}} << QSizeF(100, 20)
            << QList<LineSegment>{{{8, 10}, {94, 10}}, {{8, 2}, {8, 18}}, {{94, 2}, {94, 18}}};
        // The rest is shared evenly: (100 - 40) / 2 = 30 on each side.
        QTest::newRow("shorter, centred")
            << MarkPainter{.length = 40} << QSizeF(100, 20)
            << QList<LineSegment>{{{30, 10}, {70, 10}}, {{30, 0}, {30, 20}}, {{70, 0}, {70, 20}}};
        QTest::newRow("vertical label gap")
            << MarkPainter{.axis = Qt::Vertical} << QSizeF(30, 30)
            << QList<LineSegment>{{{15, 0}, {15, 30}}, {{0, 0}, {30, 0}}, {{0, 30}, {30, 30}}};
    }
    void markLines() {
        QFETCH(MarkPainter, mark);
        QFETCH(QSizeF, size);
        QFETCH(QList<LineSegment>, lines);
        QCOMPARE(mark.lines(size), lines);
    }

    void horizontalLineHasNoTicks() {
        const HorizontalLine line{.length = 40};
        QCOMPARE(line.line(QSizeF(100, 30)), (LineSegment{{30, 15}, {70, 15}}));
    }

    void containerDrawsBehindItsChild() {
        auto *child = new QWidget;
        child->setFixedSize(60, 30);
        DashedContainer box(child, {.color = QColor(Qt::red), .radius = 3});
        box.resize(box.sizeHint());
        QCOMPARE(box.size(), QSize(60, 30));
        const QImage img = box.grab().toImage();
        int red = 0, plain = 0;
        // Column 0 is read from 3 to 26, leaving out the corners rounded by 3. Green is tested
        // too, because a light background also has a high red value.
        for (int y = 3; y < 27; ++y)
            (qRed(img.pixel(0, y)) > 100 && qGreen(img.pixel(0, y)) < 100 ? red : plain)++;
        // The left edge is dashed: about half of it drawn.
        QVERIFY2(red > 6 && plain > 6, qPrintable(QString("%1 %2").arg(red).arg(plain)));
    }
};

KELVO_TEST_CLASS(TestLinePainters);
#include "tst_painters.moc"
