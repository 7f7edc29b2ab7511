/*
 * Checks how cell values change and how cells become selected. TestGridEditing uses a small bill
 * with typed columns: changeCellValue() refuses a value or casts and stores it, and an accepted
 * change marks the row and reaches onChanged; editing, submitting and pasting are tested around
 * that. TestGridSelection uses a four by four grid of texts and checks the ranges that calls, keys
 * and taps produce. A range runs between the current cell, which stays put, and the selecting
 * position, which moves. Callbacks write into locals declared before the Grid, so these outlive
 * it.
 */
#include "grid_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QSignalSpy>
#include <QTest>

using namespace gridtest;

namespace {
// name | qty (int) | price (2 places) | time | level (select) | day (date)
QList<MosraColumnPtr> billColumns() {
    // Tests address these columns by index, 0 to 5. Each call makes new column objects, so a test
    // can alter one without affecting another grid.
    return {textColumn("name"),
            column("qty", MosraColumnType::integer()),
            column("price", MosraColumnType::decimal({.decimalPoint = 2})),
            column("time", MosraColumnType::time()),
            column("level", MosraColumnType::select({"低", "高"})),
            column("day", MosraColumnType::date())};
}
// Rows differ only in name (g0, g1, ...) and qty (0, 1, ...). Row 0 therefore starts with qty 0,
// which the tests on refused or equal values rely on.
QList<MosraRowPtr> billRows(int n = 3) {
    QList<QVariantList> v;
    for (int i = 0; i < n; ++i)
        v.append({QString("g%1").arg(i), i, 1.5, "08:00", "低", "2024-01-01"});
    return rowsOf({"name", "qty", "price", "time", "level", "day"}, v);
}
} // namespace

class TestGridEditing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { useDecimals(); }

    // For a value that is refused, the stored entry repeats what row 0 held before.
    void valuesAreCheckedAndCast_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("changed");
        // An accepted time is kept as typed, so 7:05 is not padded to 07:05. The minute needs two
        // digits, and the hour has to stay below 24.
        QTest::newRow("time one digit hour") << 3 << QVariant("7:05") << QVariant("7:05") << true;
        QTest::newRow("time two digits") << 3 << QVariant("07:05") << QVariant("07:05") << true;
        QTest::newRow("time one digit minute") << 3 << QVariant("7:5") << QVariant("08:00") << false;
        QTest::newRow("time past midnight") << 3 << QVariant("24:00") << QVariant("08:00") << false;
        QTest::newRow("select item") << 4 << QVariant("高") << QVariant("高") << true;
        QTest::newRow("select outside items") << 4 << QVariant("中") << QVariant("低") << false;
        // The calendar decides, not just the pattern: 2024 is a leap year, so February 29 exists
        // and February 30 does not.
        QTest::newRow("date") << 5 << QVariant("2024-02-29") << QVariant("2024-02-29") << true;
        QTest::newRow("no date") << 5 << QVariant("2024-02-30") << QVariant("2024-01-01") << false;
        QTest::newRow("int text") << 1 << QVariant("12") << QVariant(12) << true;
        // The text 0 is cast to the number 0, which the cell already holds, so this does not count
        // as a change.
        QTest::newRow("same text as before") << 1 << QVariant("0") << QVariant(0) << false;
        QTest::newRow("decimal text") << 2 << QVariant("2.5") << QVariant(2.5) << true;
    }
    void valuesAreCheckedAndCast() {
        QFETCH(int, column);
        QFETCH(QVariant, typed);
        QFETCH(QVariant, stored);
        QFETCH(bool, changed);
        int calls = 0;
        Grid g({.columns = billColumns(), .rows = billRows(), .onChanged = [&](const MosraGridOnChangedEvent &) { ++calls; }});
        MosraCell *cell = g.cell(column, 0);
        QCOMPARE(g.sm->changeCellValue(cell, typed), changed);
        QVERIFY2(MosraValue::equals(cell->value(), stored), qPrintable(MosraValue::text(cell->value())));
        // Return value, callback and row state have to agree: a refused or equal value raises no
        // event and leaves the row at none.
        QCOMPARE(calls, changed ? 1 : 0);
        QCOMPARE(g.sm->refRows()[0]->state, changed ? MosraRowState::updated : MosraRowState::none);
    }

    void textThatIsNoNumberIsRefused_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toast");
        // The toast opens with the column title, which column() makes by upper-casing the field,
        // so qty reads QTY. An integer column refuses 12.5 instead of cutting it to 12, and a
        // comma does not pass as a decimal point.
        QTest::newRow("int word") << 1 << "many" << "QTY只能填写整数";
        QTest::newRow("int with places") << 1 << "12.5" << "QTY只能填写整数";
        QTest::newRow("decimal word") << 2 << "1,5" << "PRICE只能填写数字";
    }
    void textThatIsNoNumberIsRefused() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, toast);
        ToastRecorder toasts;
        int calls = 0;
        Grid g({.columns = billColumns(), .rows = billRows(), .onChanged = [&](const MosraGridOnChangedEvent &) { ++calls; }});
        const QVariant before = g.value(column, 0);
        QVERIFY(!g.sm->changeCellValue(g.cell(column, 0), typed));
        QCOMPARE(g.value(column, 0), before);
        QCOMPARE(calls, 0);
        QCOMPARE(toasts.texts(), QStringList{toast});
    }

    void refusedWithoutSaying() {
        ToastRecorder toasts;
        auto cols = billColumns();
        // Read-only takes precedence over the number check: the text is no integer, yet no toast
        // appears.
        cols[1]->readOnly = true;
        Grid g({.columns = cols, .rows = billRows()});
        QVERIFY(!g.sm->changeCellValue(g.cell(1, 0), "many"));
        QVERIFY(toasts.texts().isEmpty());
        // Select mode refuses the edit even in an ordinary text column with a valid value.
        Grid s({.columns = billColumns(), .rows = billRows(), .mode = MosraGridMode::select});
        QVERIFY(!s.sm->changeCellValue(s.cell(0, 0), "new"));
    }

    void changeEventCarriesPositions() {
        QList<MosraGridOnChangedEvent> events;
        Grid g({.columns = billColumns(), .rows = billRows(),
                .onChanged = [&](const MosraGridOnChangedEvent &e) { events.append(e); }});
        // The point passed as the last argument comes back unchanged as the offset of the event.
        g.sm->changeCellValue(g.cell(2, 1), "3", QPointF(10, 20));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].columnIdx, 2);
        QCOMPARE(events[0].rowIdx, 1);
        QCOMPARE(events[0].column->field, QString("price"));
        QCOMPARE(events[0].offset, QPointF(10, 20));
        // The typed 3 is cast to a decimal before the event describes it, hence 3.0 in the text.
        QCOMPARE(events[0].toString(), QString("[MosraOnChangedEvent] ColumnIndex : 2, RowIndex : 1\n::: oldValue : 1.5\n::: newValue : 3.0"));
    }

    void editingFlag() {
        auto cols = billColumns();
        cols[0]->enableEditingMode = false;
        Grid g({.columns = cols, .rows = billRows()});
        // setEditing(true) is a request that may be turned down: by the column's own switch here,
        // and by select mode at the end of the test.
        g.setCurrent(0, 0);
        g.sm->setEditing(true);
        QVERIFY(!g.sm->isEditing());
        g.setCurrent(1, 0);
        g.sm->setCurrentSelectingPosition(at(2, 1));
        g.sm->setEditing(true);
        QVERIFY(g.sm->isEditing());
        QVERIFY(!g.sm->currentSelectingPosition()); // editing clears the selection
        Grid s({.columns = billColumns(), .rows = billRows(), .mode = MosraGridMode::select});
        s.setCurrent(1, 0);
        s.sm->setEditing(true);
        QVERIFY(!s.sm->isEditing());
    }

    void leavingAnEditedCellSubmitsIt() {
        QList<QVariant> submitted;
        Grid g({.columns = billColumns(), .rows = billRows(),
                .onCellSubmitted = [&](const MosraGridOnCellSubmittedEvent &e) { submitted.append(e.value); }});
        g.setCurrent(1, 0);
        g.sm->setEditing(true);
        // Storing the value is not yet a submission; that comes when the tap leaves the cell.
        g.sm->changeCellValue(g.cell(1, 0), "5");
        g.tap(2, 1); // another cell, normal mode: opens it for editing
        // The braces make a list of one entry, the number 5 that was cast from the typed text.
        QCOMPARE(submitted, QList<QVariant>{5});
        QCOMPARE(g.pos(), at(2, 1));
        QVERIFY(g.sm->isEditing());
        // losing the focus submits and keeps editing on
        g.sm->setKeepFocus(false);
        // The second submission belongs to the cell opened by the tap, even though its value was
        // not changed.
        QCOMPARE(submitted.size(), 2);
        QVERIFY(g.sm->isEditing());
    }

    void pickedValueIsStoredAndFocusClaimed() {
        Grid g({.columns = billColumns(), .rows = billRows()});
        // The focus is dropped first so that its return can be seen, and before the spy exists so
        // that only the pick is counted. Storing the value and claiming the focus together make
        // one notification.
        g.sm->setKeepFocus(false, false);
        QSignalSpy changed(g.sm.get(), &MosraChangeNotifier::changed);
        g.sm->handleAfterSelectingRow(g.cell(4, 0), "高");
        QCOMPARE(g.value(4, 0), QVariant("高"));
        QVERIFY(g.sm->keepFocus());
        QCOMPARE(changed.count(), 1);
    }

    // With a selection, the paste fills the range between it and the current cell; without one, it
    // covers the size of the copied block. Only the name column is compared.
    void pasteFillsTheRange_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<MosraGridCellPosition>("current");
        // The empty selection is written with its full type in the rows, because QTest needs each
        // value to match the declared column type exactly.
        QTest::addColumn<std::optional<MosraGridCellPosition>>("selection");
        QTest::addColumn<QStringList>("names");
        // The range covers rows 0 to 2 of the name column, and the single z is repeated in each of
        // them.
        QTest::newRow("one cell into a 3x2 selection")
            << "z" << at(0, 0) << std::optional(at(0, 2)) << QStringList{"z", "z", "z"};
        // The block is two by two, so 7 and 8 go to qty, and row 2 lies outside it.
        QTest::newRow("block from the current cell") << "a\t7\nb\t8" << at(0, 0) << std::optional<MosraGridCellPosition>() << QStringList{"a", "b", "g2"};
        // b would belong in row 3, which does not exist, so it is dropped.
        QTest::newRow("cut at the last row") << "a\nb" << at(0, 2) << std::optional<MosraGridCellPosition>() << QStringList{"g0", "g1", "a"};
        QTest::newRow("block repeats") << "a\nb" << at(0, 0) << std::optional(at(0, 2)) << QStringList{"a", "b", "a"};
        // Spreadsheets end every copy with a line break: it blanks no row.
        QTest::newRow("trailing line break") << "a\r\n" << at(0, 0) << std::optional<MosraGridCellPosition>() << QStringList{"a", "g1", "g2"};
        // If the empty piece after the break counted as a line, row 1 would be blanked; instead
        // the single a is repeated.
        QTest::newRow("trailing line break, selection") << "a\n" << at(0, 0) << std::optional(at(0, 1)) << QStringList{"a", "a", "g2"};
    }
    void pasteFillsTheRange() {
        QFETCH(QString, clipboard);
        QFETCH(MosraGridCellPosition, current);
        QFETCH(std::optional<MosraGridCellPosition>, selection);
        QFETCH(QStringList, names);
        Grid g({.columns = billColumns(), .rows = billRows()});
        // columnIdx is an optional that is read unchecked; at() fills it in each data row.
        g.setCurrent(*current.columnIdx, current.rowIdx);
        if (selection)
            g.sm->setCurrentSelectingPosition(selection);
        // The text has to be in place before the key is sent. FakeClipboard answers during the
        // handling of the key, so the cells can be read as soon as key() returns.
        g.clipboard.text = clipboard;
        g.key(Qt::Key_V, Qt::ControlModifier);
        QStringList now;
        for (int r = 0; r < 3; ++r)
            now.append(g.value(0, r).toString());
        QCOMPARE(now, names);
    }

    void pasteCastsEachCellAndRefusesOnce() {
        ToastRecorder toasts;
        QList<int> changedColumns;
        Grid g({.columns = billColumns(), .rows = billRows(),
                .onChanged = [&](const MosraGridOnChangedEvent &e) { changedColumns.append(e.columnIdx); }});
        g.setCurrent(0, 0);
        // Row 0 is offered n, x and 9.999, row 1 an m with a leading space, 4 and q. Each cell is
        // judged by itself: a refused one keeps its value, and the others still go in.
        g.sm->pasteCellValue(MosraClipboardTransformation::stringToList("n\tx\t9.999\n m\t4\tq"));
        QCOMPARE(g.value(0, 0), QVariant("n"));
        QCOMPARE(g.value(1, 0), QVariant(0)); // refused
        // The column's two decimal places do not round the stored value.
        QCOMPARE(g.value(2, 0).toDouble(), 9.999);
        QCOMPARE(g.value(1, 1).toLongLong(), 4);
        QCOMPARE(g.value(2, 1).toDouble(), 1.5); // refused
        // Cells are visited row by row: columns 0 and 2 of row 0, then 0 and 1 of row 1. Refused
        // cells raise no event.
        QCOMPARE(changedColumns, (QList<int>{0, 2, 0, 1}));
        // Two cells are refused, x in qty and q in price, but only the first is announced.
        QCOMPARE(toasts.texts(), QStringList{"QTY只能填写整数"});
    }

    void pasteIntoSelectedRowsInVisibleOrder() {
        Grid g({.columns = billColumns(), .rows = billRows(6)});
        g.sm->setSelectingMode(MosraGridSelectingMode::row);
        g.setCurrent(0, 0);
        // Row 5 is picked before row 2, yet the first pasted line goes to row 2: the paste follows
        // the order on screen, not the order of picking.
        g.sm->toggleSelectingRow(5);
        g.sm->toggleSelectingRow(2);
        g.sm->pasteCellValue(MosraClipboardTransformation::stringToList("first\nsecond"));
        QCOMPARE(g.value(0, 2), QVariant("first"));
        QCOMPARE(g.value(0, 5), QVariant("second"));
    }
};

KELVO_TEST_CLASS(TestGridEditing);

class TestGridSelection : public QObject {
    Q_OBJECT
    static QList<MosraColumnPtr> cols() { return {textColumn("a"), textColumn("b"), textColumn("c"), textColumn("d")}; }
    // Each text is the address of its own cell, column letter plus row number: c3 stands in column
    // 2, row 3.
    static QList<MosraRowPtr> rows() {
        QList<QVariantList> v;
        for (int r = 0; r < 4; ++r)
            v.append({QString("a%1").arg(r), QString("b%1").arg(r), QString("c%1").arg(r), QString("d%1").arg(r)});
        return rowsOf({"a", "b", "c", "d"}, v);
    }
    // Asks about each of the 16 cells, row by row and from left to right, so the result has a
    // fixed order whichever corner the selection started from.
    static QStringList selected(const Grid &g) {
        QStringList out;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (g.sm->isSelectedCell(*g.sm->columnAtPosition(c), r))
                    out.append(QString("%1%2").arg(QChar('a' + c)).arg(r));
        return out;
    }

private Q_SLOTS:
    void rectangle() {
        Grid g({.columns = cols(), .rows = rows()});
        // The corners may lie in any direction: (1, 1) and (3, 0) span columns 1 to 3 and rows 0
        // to 1. The copied text has tabs between cells and a line break between rows, with none
        // after the last.
        g.setCurrent(1, 1);
        g.sm->setCurrentSelectingPosition(at(3, 0));
        QCOMPARE(selected(g), (QStringList{"b0", "c0", "d0", "b1", "c1", "d1"}));
        QCOMPARE(g.sm->currentSelectingText(), QString("b0\tc0\td0\nb1\tc1\td1"));
    }

    void runOfText() {
        Grid g({.columns = cols(), .rows = rows()});
        // Horizontal mode selects like running text: from c1 to the end of row 1, the whole of row
        // 2, then row 3 up to b3.
        g.sm->setSelectingMode(MosraGridSelectingMode::horizontal);
        g.setCurrent(2, 1);
        g.sm->setCurrentSelectingPosition(at(1, 3));
        QCOMPARE(selected(g), (QStringList{"c1", "d1", "a2", "b2", "c2", "d2", "a3", "b3"}));
    }

    void copyWithoutSelection() {
        Grid g({.columns = cols(), .rows = rows()});
        // With no current cell there is nothing to copy. With one but no selection, the copy is
        // the text of that cell.
        QCOMPARE(g.sm->currentSelectingText(), QString());
        g.setCurrent(2, 3);
        g.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(g.clipboard.text, QString("c3"));
    }

    void rowsByControlClick() {
        Grid g({.columns = cols(), .rows = rows()});
        g.sm->setSelectingMode(MosraGridSelectingMode::row);
        g.setCurrent(0, 0);
        // The tap event carries no modifiers of its own; this earlier key press is what turns the
        // taps below into control clicks.
        g.key(Qt::Key_Control, Qt::ControlModifier);
        g.tap(0, 3);
        g.tap(0, 1);
        QVERIFY(g.sm->isSelectedRow(g.sm->refRows()[3]->key()));
        // Rows are copied in the order in which they were clicked, 3 before 1, whereas a paste
        // into picked rows goes from top to bottom.
        QCOMPARE(g.sm->currentSelectingText(), QString("a3\tb3\tc3\td3\na1\tb1\tc1\td1"));
        g.tap(0, 3); // toggles back off
        QCOMPARE(g.sm->currentSelectingRows().size(), 1);
        QCOMPARE(g.pos(), at(0, 0)); // the current cell never moved
    }

    void shiftClickExtendsAndControlClickInCellModeDoesNothing() {
        Grid g({.columns = cols(), .rows = rows()});
        g.setCurrent(0, 0);
        // With Shift held, the tap moves the selecting position and leaves the current cell in
        // place as the anchor.
        g.key(Qt::Key_Shift, Qt::ShiftModifier);
        g.tap(2, 1);
        QCOMPARE(g.pos(), at(0, 0));
        QCOMPARE(g.sm->currentSelectingPosition(), at(2, 1));
        // Control takes over from Shift. Outside row mode the tap then changes neither the
        // selection nor the current cell, although a plain tap would move the latter.
        g.key(Qt::Key_Control, Qt::ControlModifier);
        g.tap(3, 3);
        QCOMPARE(g.pos(), at(0, 0));
        QCOMPARE(g.sm->currentSelectingPosition(), at(2, 1));
    }

    void rowModeRangeFollowsThePosition() {
        Grid g({.columns = cols(), .rows = rows()});
        g.sm->setSelectingMode(MosraGridSelectingMode::row);
        g.setCurrent(0, 2);
        // Rows 2, 1 and 0 are picked: the range may run upwards, and both ends belong to it.
        g.sm->setCurrentSelectingPosition(at(0, 0));
        QCOMPARE(g.sm->currentSelectingRows().size(), 3);
    }

    void selectAll() {
        Grid g({.columns = cols(), .rows = rows()});
        g.sm->setSelectingMode(MosraGridSelectingMode::row);
        // No current cell has been set, so selecting everything has to supply one at (0, 0). In
        // the second grid it moves there from (2, 2), so that the range can span all 4 x 4 = 16
        // cells.
        g.sm->setAllCurrentSelecting();
        QCOMPARE(g.pos(), at(0, 0));
        QCOMPARE(g.sm->currentSelectingRows().size(), 4);
        Grid c({.columns = cols(), .rows = rows()});
        c.setCurrent(2, 2);
        c.key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(c.pos(), at(0, 0));
        QCOMPARE(selected(c).size(), 16);
    }

    void noneModeSelectsNothing() {
        Grid g({.columns = cols(), .rows = rows()});
        g.sm->setSelectingMode(MosraGridSelectingMode::none);
        g.setCurrent(0, 0);
        // The call has no effect, and the position stays unset. Scrolling is turned down as well,
        // even for a point far outside the grid.
        g.sm->setCurrentSelectingPosition(at(1, 1));
        QVERIFY(!g.sm->currentSelectingPosition());
        QVERIFY(!g.sm->needMovingScroll(QPointF(-1000, -1000), MosraMoveDirection::left));
    }

    void keyboardExtendsTheSelection() {
        Grid g({.columns = cols(), .rows = rows()});
        g.setCurrent(1, 1);
        // The first arrow starts from the current cell: (1, 1) leads to (2, 1), and the next one
        // to (2, 2).
        g.key(Qt::Key_Right, Qt::ShiftModifier);
        g.key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(g.sm->currentSelectingPosition(), at(2, 2));
        // End runs to the last column, 3, and stays in row 2.
        g.key(Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(g.sm->currentSelectingPosition(), at(3, 2));
        // With Control added, Home changes the row and not the column: (3, 2) becomes (3, 0).
        g.key(Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(g.sm->currentSelectingPosition(), at(3, 0));
        QCOMPARE(g.pos(), at(1, 1));
    }
};

KELVO_TEST_CLASS(TestGridSelection);

#include "tst_grid_editing.moc"
