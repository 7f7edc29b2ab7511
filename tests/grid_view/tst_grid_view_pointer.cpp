// The grid on screen driven by the mouse: taps, double clicks on the second
// press, right clicks, long presses, the wheel, and the title gestures.
#include "grid_view_fixture.h"
#include "support/drive.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QTest>

using namespace gridview;

// Sends mouse and wheel events to a grid built afresh in each test and checks what the grid did
// with them. Points to aim at come from the grid's own geometry, such as cell and title
// rectangles, so they follow the layout instead of fixed coordinates. Results are read back from
// three places: the state manager and columns, the rectangles after layout, and the handler calls
// gathered in g.calls. Press and release are sent apart where something is due while the button is
// down, and settle() then runs before such results are read.
class TestGridViewPointer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tapMakesCurrentAndStartsEditing() {
        ViewGrid g;
        g.click("name", 3);
        QCOMPARE(g.current(), (MosraGridCellPosition{g.pos("name"), 3}));
        QVERIFY(g.sm().isEditing());
        QVERIFY(g.grid->cellLineEdit());
        // Row index 3 holds 商品3, so the text also proves that the editor opened on the clicked row
        // and not on a neighbour.
        QCOMPARE(g.grid->cellLineEdit()->text(), QStringLiteral("商品3"));
        // The editor has to lie wholly within the cell; an overlap alone would not pass.
        QVERIFY(g.grid->cellRect(g.pos("name"), 3)->contains(QRectF(g.grid->cellEditor()->geometry())));
        QCOMPARE(g.calls.taps.size(), 1);
        QCOMPARE(g.calls.taps.first().rowIdx, 3);
    }

    void doubleClickIsTheSecondPressWithin300ms() {
        ViewGrid g;
        const QPoint at = g.cellCenter("code", 2);
        // Press and release are sent one by one so that the count can be read between the second
        // press and its release.
        QTest::mousePress(g.grid.get(), Qt::LeftButton, {}, at);
        drive::release(g.grid.get(), Qt::LeftButton, {}, at);
        g.settle();
        QTest::mousePress(g.grid.get(), Qt::LeftButton, {}, at);
        g.settle();
        // sent at the second press, before its own release
        QCOMPARE(g.calls.doubleTaps.size(), 1);
        QCOMPARE(g.calls.doubleTaps.first().row, g.rows[2]);
        drive::release(g.grid.get(), Qt::LeftButton, {}, at);
        g.settle();
        QCOMPARE(g.calls.taps.size(), 2); // both tap-ups still arrive
    }

    void pressesFarApartOrOnOtherCellsAreNoDoubleClick() {
        ViewGrid g;
        g.click("code", 2);
        // 320 ms is just past the 300 ms limit, so the next click on the same cell starts a new
        // pair. The click on row 3 then follows without a wait, which leaves the change of cell as
        // the only reason for it not to pair.
        QTest::qWait(320);
        g.click("code", 2);
        QCOMPARE(g.calls.doubleTaps.size(), 0);
        g.click("code", 3);
        QCOMPARE(g.calls.doubleTaps.size(), 0); // another cell
        // a right press between two left presses does not reset the timing
        g.click("code", 5);
        // The left click on row 5 is the first press of the pair and the left press below is the
        // second. The right click between them must neither take the place of the first nor clear
        // it, and there is no wait, to stay inside the limit.
        QTest::mousePress(g.grid.get(), Qt::RightButton, {}, g.cellCenter("code", 5));
        drive::release(g.grid.get(), Qt::RightButton, {}, g.cellCenter("code", 5));
        QTest::mousePress(g.grid.get(), Qt::LeftButton, {}, g.cellCenter("code", 5));
        g.settle();
        QCOMPARE(g.calls.doubleTaps.size(), 1);
        drive::release(g.grid.get(), Qt::LeftButton, {}, g.cellCenter("code", 5));
    }

    void withoutDoubleTapHandlerTwoClicksAreTwoTaps() {
        Spec s;
        // The two clicks below hit one cell with no wait between them, the very pattern that
        // counts as a double click when a handler is set.
        s.doubleTap = false;
        ViewGrid g(s);
        g.click("name", 1);
        g.click("name", 1);
        QCOMPARE(g.calls.taps.size(), 2);
        QCOMPARE(g.calls.doubleTaps.size(), 0);
    }

    void rightClickAndLongPressSendTheSameRecord() {
        ViewGrid g;
        g.click("price", 4, Qt::RightButton);
        QCOMPARE(g.calls.secondary.size(), 1);
        QCOMPARE(g.calls.secondary[0].row, g.rows[4]);
        QCOMPARE(g.calls.secondary[0].cell, g.rows[4]->cell("price"));

        const QPoint at = g.cellCenter("price", 6);
        QTest::mousePress(g.grid.get(), Qt::LeftButton, {}, at);
        // Polls while events run, so the test needs no exact hold time. The button stays down
        // meanwhile, as a release would end the hold.
        QTRY_COMPARE(g.calls.secondary.size(), 2); // held until the long press fires
        g.settle();
        QCOMPARE(g.calls.secondary[1].row, g.rows[6]);
        QCOMPARE(g.calls.secondary[1].cell, g.rows[6]->cell("price"));
        drive::release(g.grid.get(), Qt::LeftButton, {}, at);
        g.settle();
        // Zero covers both gestures: neither the right click nor the release after the long press
        // may count as a tap.
        QCOMPARE(g.calls.taps.size(), 0); // the long press is no tap
    }

    void rightClickBelowTheRowsReachesTheMenuHandler() {
        Spec s;
        s.rows = 2;
        ViewGrid g(s);
        g.click("name", 1);
        const QRectF body = g.grid->partRect(MosraStackName::bodyRows);
        // With two rows, a point 20 pixels above the lower edge of the body lies on no cell. The
        // record still carries a row: g.rows[1], which is both the row clicked before and the last
        // one.
        drive::click(g.grid.get(), Qt::RightButton, {}, QPoint(int(body.center().x()), int(body.bottom() - 20)));
        g.settle();
        QCOMPARE(g.calls.secondary.size(), 1);
        QCOMPARE(g.calls.secondary[0].row, g.rows[1]);
    }

    void wheelMakesAFirstCellCurrentThenMovesTwoRows() {
        ViewGrid g;
        const QPoint at = g.cellCenter("name", 1);
        // An angle delta of -120 is one notch of a common wheel, turned towards the user. No cell
        // is current yet, so this one event does both steps: row 0 becomes current, then two rows
        // down gives row 2.
        QWheelEvent down(at, g.grid->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.grid.get(), &down);
        g.settle();
        QVERIFY(g.current());
        QCOMPARE(g.current()->rowIdx, 2);
        QVERIFY(g.sm().scroll()->verticalOffset() > 0);
    }

    void sortByTitleClickCyclesAscendingDescendingOriginal() {
        ViewGrid g;
        // Reads the first eight quantities in the order now shown; taken before the first click,
        // it is the order the third click must bring back.
        const auto order = [&] {
            QList<int> v;
            for (int i = 0; i < 8; ++i)
                v.append(g.value("qty", i).toInt());
            return v;
        };
        const QList<int> original = order();
        drive::click(g.grid.get(), Qt::LeftButton, {}, g.titleCenter("qty"));
        g.settle();
        QCOMPARE(g.column("qty")->sort, MosraColumnSort::ascending);
        const QList<int> ascending = order();
        // Equal neighbours pass as sorted, so repeated quantities do no harm.
        QVERIFY(std::is_sorted(ascending.begin(), ascending.end()));
        QVERIFY(g.grid->sortMarkRect(*g.column("qty")));
        drive::click(g.grid.get(), Qt::LeftButton, {}, g.titleCenter("qty"));
        g.settle();
        QCOMPARE(g.column("qty")->sort, MosraColumnSort::descending);
        QCOMPARE(g.value("qty", 0).toInt(), 7);
        drive::click(g.grid.get(), Qt::LeftButton, {}, g.titleCenter("qty"));
        g.settle();
        QCOMPARE(g.column("qty")->sort, MosraColumnSort::none);
        QCOMPARE(order(), original);
    }

    void titleDragMovesTheColumn() {
        ViewGrid g;
        // Read before the drag, since the positions shift once the column is dropped.
        const int target = g.pos("amount");
        const QPoint from = g.titleCenter("name");
        const QPoint to = g.titleCenter("amount");
        QTest::mousePress(g.grid.get(), Qt::LeftButton, {}, from);
        // Ten even steps make this a drag and not a jump: over 200 pixels the pointer would stop
        // at 20, 40 and so on, and step 10 lands exactly on the target.
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(g.grid.get(), from + (to - from) * i / 10);
        g.settle();
        drive::release(g.grid.get(), Qt::LeftButton, {}, to);
        g.settle();
        QCOMPARE(g.pos("name"), target); // now where amount was
        QCOMPARE(g.column("name")->sort, MosraColumnSort::none); // a drag is no tap
        // dropped on itself: nothing
        const int before = g.pos("price");
        const QPoint p = g.titleCenter("price");
        QTest::mousePress(g.grid.get(), Qt::LeftButton, {}, p);
        QTest::mouseMove(g.grid.get(), p + QPoint(20, 0));
        drive::release(g.grid.get(), Qt::LeftButton, {}, p + QPoint(20, 0));
        g.settle();
        QCOMPARE(g.pos("price"), before);
    }

    void edgeDragResizesDownToTheMinimumWidth() {
        ViewGrid g;
        const MosraColumnPtr c = g.column("name");
        // The middle of the sort mark doubles as the grip for resizing, so one spot serves both a
        // click to sort and a drag to resize.
        const QPoint edge = g.grid->sortMarkRect(*c)->center().toPoint();
        QTest::mousePress(g.grid.get(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(g.grid.get(), edge + QPoint(20, 0));
        // Both offsets count from the press point: the pointer has gone 40 pixels in all, not 60.
        // The width is checked with the button still down, so it has to follow the drag live.
        QTest::mouseMove(g.grid.get(), edge + QPoint(40, 0));
        g.settle();
        QCOMPARE(c->width, 200.0);
        QCOMPARE(g.grid->titleRect(*c)->width(), 200.0);
        // Far more than the column can give up, so the width must stop at minWidth instead of
        // going below it or negative.
        QTest::mouseMove(g.grid.get(), edge + QPoint(-300, 0));
        drive::release(g.grid.get(), Qt::LeftButton, {}, edge + QPoint(-300, 0));
        g.settle();
        QCOMPARE(c->width, c->minWidth);
        // the columns after it follow the new width
        QCOMPARE(g.grid->titleRect(*g.column("qty"))->left(), g.grid->titleRect(*c)->right());
        // The press began on the sort mark, yet a drag from there must not sort.
        QCOMPARE(c->sort, MosraColumnSort::none);
    }

    void checkAllAndRowChecks() {
        ViewGrid g;
        g.column("code")->enableRowChecked = true;
        // The flag is set straight on the column, so the listeners are told by hand; the box
        // rectangle is read only after the grid has settled.
        g.sm().notifyListeners();
        g.settle();
        const QPoint box = g.grid->checkAllBoxRect(*g.column("code"))->center().toPoint();
        drive::click(g.grid.get(), Qt::LeftButton, {}, box);
        g.settle();
        QCOMPARE(g.calls.checked.size(), 1);
        QVERIFY(g.calls.checked[0].isAll && g.calls.checked[0].isChecked);
        QVERIFY(std::all_of(g.rows.begin(), g.rows.end(), [](const auto &r) { return r->checked; }));
        // the row box of row 2 unchecks that row only
        const QRectF cell = *g.grid->cellRect(g.pos("code"), 2);
        // 12 pixels in from the left edge, at half height, falls on the row's check box and not on
        // its text.
        drive::click(g.grid.get(), Qt::LeftButton, {}, QPoint(int(cell.left() + 12), int(cell.center().y())));
        g.settle();
        QVERIFY(!g.rows[2]->checked);
        QCOMPARE(g.calls.checked.size(), 2);
        QVERIFY(!g.calls.checked[1].isAll && !g.calls.checked[1].isChecked);
        QVERIFY(!g.sm().currentCell()); // the box took the click
        QCOMPARE(g.sm().tristateCheckedRow(), std::nullopt); // mixed
        drive::click(g.grid.get(), Qt::LeftButton, {}, box); // mixed → checked
        g.settle();
        // From the mixed state the title box checks every row, so row 2 gets its check back;
        // clearing the others would fail here.
        QVERIFY(g.rows[2]->checked);
    }
};

KELVO_TEST_CLASS(TestGridViewPointer);

#include "tst_grid_view_pointer.moc"
