/*
 * Lays out plain boxes in a three-column FlexGrid and compares the settled geometry with figures
 * worked out by hand. Each data row feeds one run of layout(), which builds the grid, shows its
 * host, lets events run and only then reads heights and positions. The empty list has its own
 * test, since it yields no row to measure.
 */
#include "support/test_registry.h"
#include "widgets/layout/flex_grid.h"

#include <QTest>

namespace {
// Only a minimum height is set, so the width stays free for the grid to decide. The boxes start
// without a parent.
QList<QWidget *> boxes(int n, int height = 30) {
    QList<QWidget *> out;
    for (int i = 0; i < n; ++i) {
        auto *b = new QWidget;
        b->setMinimumHeight(height);
        b->setObjectName(QString::number(i));
        out.append(b);
    }
    return out;
}
} // namespace

class TestFlexGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("gap");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("xs");     // of the items, left to right in their rows
        QTest::addColumn<QList<int>>("ys");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("height");
        // 3 cells of 100 and two gaps of 10 in 320; rows of 30 and gaps of 10.
        QTest::newRow("7 in rows of 3") << 7 << 10.0 << 320 << QList<int>{0, 110, 220, 0, 110, 220, 0}
                                        << QList<int>{0, 0, 0, 40, 40, 40, 80} << 100 << 110;
        // 300 / 3 gives cells of 100, and the fourth item starts a second row right at y = 30, so
        // the height is 2 * 30.
        QTest::newRow("gap 0: cells touch") << 4 << 0.0 << 300 << QList<int>{0, 100, 200, 0}
                                            << QList<int>{0, 0, 0, 30} << 100 << 60;
        QTest::newRow("a full row, no filler") << 3 << 10.0 << 320 << QList<int>{0, 110, 220}
                                               << QList<int>{0, 0, 0} << 100 << 30;
    }
    void layout() {
        QFETCH(int, count);
        QFETCH(double, gap);
        QFETCH(int, width);
        QFETCH(QList<int>, xs);
        QFETCH(QList<int>, ys);
        QFETCH(int, cellWidth);
        QFETCH(int, height);
        QWidget host;
        const QList<QWidget *> items = boxes(count);
        auto *grid = new FlexGrid(items, gap, 3, &host);
        grid->setFixedWidth(width);
        host.resize(width, 400);
        host.show();
        QTest::qWait(0);
        // The first event turn handles the show; the second lets the new size reach the rows
        // before positions are read.
        grid->adjustSize();
        QTest::qWait(0);
        QCOMPARE(grid->height(), height); // only as tall as its rows
        for (int i = 0; i < count; ++i) {
            // Mapped to the grid because x() and y() count from the item's direct parent, not from
            // the grid.
            const QPoint at = items[i]->mapTo(grid, QPoint(0, 0));
            QCOMPARE(at, QPoint(xs[i], ys[i]));
            QCOMPARE(items[i]->width(), cellWidth);
        }
        // The last row is filled up to three cells of the same width.
        FlexList *last = grid->rows().last();
        // Adding 2 before dividing rounds up: 7 items give 3 rows, 4 give 2 and 3 give 1.
        QCOMPARE(grid->rows().size(), (count + 2) / 3);
        QCOMPARE(last->views().size(), 3);
        for (QWidget *cell : last->views())
            QCOMPARE(cell->width(), cellWidth);
        // The last cell ends flush with the grid's right edge: 320 - 100 = 220.
        QCOMPARE(last->views().last()->mapTo(grid, QPoint(0, 0)).x(), width - cellWidth);
    }

    void emptyListIsEmptyColumn() {
        QWidget host;
        auto *grid = new FlexGrid({}, 10, 3, &host);
        host.show();
        QTest::qWait(0);
        QVERIFY(grid->rows().isEmpty());
        QVERIFY(grid->views().isEmpty());
        QCOMPARE(grid->sizeHint().height(), 0);
    }
};

KELVO_TEST_CLASS(TestFlexGrid);
#include "tst_flex_grid.moc"
