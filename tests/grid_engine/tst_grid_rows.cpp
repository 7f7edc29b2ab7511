/*
 * Runs a grid's row operations (adding, inserting, removing, checking, moving and paging) and
 * checks what they do to the rows' order, the current cell and the selection. Small helpers build
 * rows from a list of names and read the names or the sort numbers back in shown order. The sort
 * number, sortIdx, is the thread through many of the tests: it holds the unsorted order, so a row
 * added while a column is sorted needs a number that puts it in the right place once the sort is
 * undone. Signal spies are set up after the preparing steps, so that they count the tested call
 * alone.
 */
#include "grid_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace gridtest;

namespace {
QList<MosraColumnPtr> rowColumns() { return {textColumn("name"), column("qty", MosraColumnType::integer())}; }
QList<MosraRowPtr> named(const QStringList &names) {
    QList<QVariantList> v;
    for (const auto &n : names)
        v.append({n, 1});
    return rowsOf({"name", "qty"}, v);
}
QStringList rowNames(const MosraGridStateManager &sm) {
    QStringList out;
    for (const auto &r : sm.refRows())
        out.append(r->cell("name")->value().toString());
    return out;
}
// A row without a number yields -99, which no test expects, so a missing number fails the
// comparison instead of passing as 0.
QList<int> sortIdxs(const QList<MosraRowPtr> &rows) {
    QList<int> out;
    for (const auto &r : rows)
        out.append(r->sortIdx.value_or(-99));
    return out;
}
} // namespace

class TestGridRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { useDecimals(); }

    // Numbers go on from the last one in use: 0 and 1 in an empty grid, 5 and 6 after five rows.
    // They are written into the caller's own rows, which is why the lists passed in can be read
    // afterwards.
    void appendNumbersAfterTheLastRow() {
        Grid empty({.columns = rowColumns(), .rows = {}});
        const auto two = named({"a", "b"});
        empty.sm->appendRows(two);
        QCOMPARE(sortIdxs(two), (QList<int>{0, 1}));
        QCOMPARE(two.first()->state, MosraRowState::added);

        Grid g({.columns = rowColumns(), .rows = named({"a", "b", "c", "d", "e"})});
        QSignalSpy changed(g.sm.get(), &MosraChangeNotifier::changed);
        const auto more = named({"f", "g"});
        g.sm->appendRows(more);
        QCOMPARE(sortIdxs(more), (QList<int>{5, 6}));
        // Two rows arrive but listeners hear of one change.
        QCOMPARE(changed.count(), 1);
        // The rows were made without columns; appending has to tie their cells to the grid's.
        QCOMPARE(more.first()->cell("qty")->column().field, QString("qty"));
    }

    void prependKeepsTheCurrentRowOnScreen() {
        Grid g({.columns = rowColumns(), .rows = named({"a", "b", "c", "d", "e"})});
        g.measure();
        g.setCurrent(0, 0);
        const auto two = named({"x", "y"});
        g.sm->prependRows(two);
        // New rows count down from the first number, 0 - 2 = -2, so the old rows keep 0 to 4.
        QCOMPARE(sortIdxs(two), (QList<int>{-2, -1}));
        QCOMPARE(sortIdxs(g.sm->rows()).mid(2), (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(g.pos(), at(0, 2));
        QCOMPARE(g.sm->currentRow()->cell("name")->value().toString(), QString("a"));
        // Two new rows of 31 each: scrolling by 62 keeps row "a" where it was on screen.
        QCOMPARE(g.scroll->verticalOffset(), 62.0);
    }

    // Unsorted, the rows are simply numbered 0 to 3 afresh. Sorted, that would lose the order they
    // were given in, so the new row takes the number of the row it goes before and the numbers
    // from there on move up.
    void insertRenumbersOrMakesRoom() {
        Grid g({.columns = rowColumns(), .rows = named({"a", "b", "c"})});
        g.sm->insertRows(1, named({"x"}));
        QCOMPARE(rowNames(*g.sm), (QStringList{"a", "x", "b", "c"}));
        QCOMPARE(sortIdxs(g.sm->rows()), (QList<int>{0, 1, 2, 3}));

        Grid s({.columns = rowColumns(), .rows = named({"b", "a", "c"})});
        s.sm->sortAscending(s.sm->columns().first());
        QCOMPARE(rowNames(*s.sm), (QStringList{"a", "b", "c"}));
        const auto x = named({"x"});
        s.sm->insertRows(1, x); // before "b", which was given first
        QCOMPARE(x.first()->sortIdx, 0);
        // With x at 0, b moves from 0 to 1, a from 1 to 2 and c from 2 to 3.
        s.sm->sortBySortIdx();
        QCOMPARE(rowNames(*s.sm), (QStringList{"x", "b", "a", "c"}));
        const auto last = named({"z"});
        s.sm->sortAscending(s.sm->columns().first());
        s.sm->insertRows(4, last); // past the end: after every number in use
        // The last row shown is x, whose number is 0; the new number follows the highest in use,
        // 3, and not that of its neighbour.
        QCOMPARE(last.first()->sortIdx, 4);

        // Positions below 0 or past the length are refused, so neither q gets in.
        s.sm->insertRows(-1, named({"q"}));
        s.sm->insertRows(99, named({"q"}));
        QCOMPARE(s.sm->refRows().length(), 5);
    }

    // Both ends of the selection shift by the two rows put above them, 2 to 4 and 1 to 3, while
    // their columns stay.
    void insertMovesTheSelectionWithItsRows() {
        Grid g({.columns = rowColumns(), .rows = named({"a", "b", "c"})});
        g.setCurrent(1, 2);
        g.sm->setCurrentSelectingPosition(at(0, 1));
        g.sm->insertRows(0, named({"x", "y"}));
        QCOMPARE(g.pos(), at(1, 4));
        QCOMPARE(g.sm->currentSelectingPosition(), at(0, 3));
    }

    // The selection hangs on the current cell: its far end sits in row "c", which stays, yet it is
    // cleared too.
    void removingTheCurrentRowClearsOnce() {
        Grid g({.columns = rowColumns(), .rows = named({"a", "b", "c"})});
        g.setCurrent(0, 1);
        g.sm->setCurrentSelectingPosition(at(1, 2));
        QSignalSpy changed(g.sm.get(), &MosraChangeNotifier::changed);
        g.sm->removeRows({g.sm->refRows()[1]});
        QVERIFY(!g.sm->currentCell());
        QVERIFY(!g.sm->currentSelectingPosition());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rowNames(*g.sm), (QStringList{"a", "c"}));
    }

    void removingOtherRowsKeepsCellAndSelection() {
        Grid g({.columns = rowColumns(), .rows = named({"a", "b", "c", "d"})});
        g.setCurrent(0, 2);
        g.sm->setCurrentSelectingPosition(at(1, 3));
        g.sm->removeRows({g.sm->refRows()[0]});
        QCOMPARE(g.pos(), at(0, 1));
        QCOMPARE(g.sm->currentSelectingPosition(), at(1, 2));
    }

    void removeAllAndClear() {
        Grid g({.columns = rowColumns(), .rows = named({"a", "b"})});
        QSignalSpy changed(g.sm.get(), &MosraChangeNotifier::changed);
        g.sm->removeAllRows();
        QCOMPARE(changed.count(), 0);
        // The original length also counts rows a filter hides, so 0 means that none is left
        // behind.
        QCOMPARE(g.sm->refRows().originalLength(), 0);

        Grid f({.columns = rowColumns(), .rows = named({"keep", "a", "b"})});
        f.sm->setFilter([](const MosraRowPtr &r) { return r->cell("name")->value() != QVariant("keep"); });
        f.sm->clearRows();
        QCOMPARE(f.sm->refRows().originalLength(), 1); // rows hidden by the filter stay
    }

    // The tristate is false with no row checked, empty with some checked and true with all
    // checked.
    void checking() {
        QList<MosraGridOnRowCheckedEvent> reported;
        Grid g({.columns = rowColumns(), .rows = named({"a", "b"}),
                .onRowChecked = [&](const MosraGridOnRowCheckedEvent &e) { reported.append(e); }});
        QCOMPARE(g.sm->tristateCheckedRow(), false);
        g.sm->setRowChecked(g.sm->refRows()[0], true);
        QCOMPARE(g.sm->tristateCheckedRow(), std::nullopt);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.first().toString(), QString("[MosraGridOnRowCheckedEvent] checked"));
        g.sm->toggleAllRowChecked(true);
        QCOMPARE(g.sm->tristateCheckedRow(), true);
        QCOMPARE(g.sm->checkedRows().size(), 2);
        QCOMPARE(reported.size(), 1); // the check-all box reports for itself
        g.sm->setRowChecked(MosraRow::create({{"name", "stranger"}}), false);
        QCOMPARE(g.sm->checkedRows().size(), 2);
    }

    void moveRowsRenumbers() {
        Grid g({.columns = rowColumns(), .rows = named({"a", "b", "c", "d"})});
        // Target 9 lies past the last index, 3, so the row lands at the end.
        g.events->addEvent(std::make_shared<MosraGridDragRowsEvent>(QList<MosraRowPtr>{g.sm->refRows()[0]}, 9));
        drain();
        QCOMPARE(rowNames(*g.sm), (QStringList{"b", "c", "d", "a"}));
        QCOMPARE(sortIdxs(g.sm->rows()), (QList<int>{0, 1, 2, 3}));
    }

    void rowUnderAPointer() {
        Grid g({.columns = rowColumns(), .rows = named({"a", "b", "c"})});
        g.sm->gridKey()->globalTopLeft = [] { return QPointF(100, 50); };
        // body starts at 50 + 1 + 30 (titles)
        QCOMPARE(g.sm->getRowIdxByOffset(81), 0);
        // 81 + 62 + 30 = 173 is still in the third row, which starts at 143; the position one
        // further, 174, is below the last row and gives no index.
        QCOMPARE(g.sm->getRowIdxByOffset(81 + 31 * 2 + 30), 2);
        QCOMPARE(g.sm->getRowIdxByOffset(80), std::nullopt);
        QCOMPARE(g.sm->getRowIdxByOffset(81 + 31 * 3), std::nullopt);
    }

    // Unlike an insert, which carries the current cell along, appending to a paged grid clears it;
    // the page stays.
    void pagesAndAppends() {
        QStringList many;
        for (int i = 0; i < 85; ++i)
            many.append(QString::number(i));
        Grid g({.columns = rowColumns(), .rows = named(many)});
        g.sm->setPage(2);
        g.setCurrent(0, 0);
        g.sm->appendRows(named({"new"}));
        QVERIFY(!g.sm->currentCell());
        QCOMPARE(g.sm->page(), 2);
    }

    // The target spans as many rows as are dragged: two from index 2 cover 2 and 3, with the top
    // edge at 2 and the bottom edge at 3. Ending the drag also empties the list of dragged rows.
    void dragTargets() {
        Grid g({.columns = rowColumns(), .rows = named({"a", "b", "c", "d"})});
        g.sm->setIsDraggingRow(true);
        g.sm->setDragRows({g.sm->refRows()[0], g.sm->refRows()[1]});
        g.sm->setDragTargetRowIdx(2);
        QVERIFY(g.sm->isRowIdxDragTarget(3));
        QVERIFY(!g.sm->isRowIdxDragTarget(1));
        QVERIFY(g.sm->isRowIdxTopDragTarget(2));
        QVERIFY(g.sm->isRowIdxBottomDragTarget(3));
        g.sm->setIsDraggingRow(false);
        QVERIFY(g.sm->dragRows().isEmpty());
    }
};

KELVO_TEST_CLASS(TestGridRows);

#include "tst_grid_rows.moc"
