/*
 * Checks how keys move the current cell, start and end editing, page, choose rows and reach column
 * filters in a grid. A typical test builds its own Grid over the same five columns, sets the
 * current cell, sends keys and compares the position or editing state. Most keys go through
 * g.key(); where several must be queued at once, or a release or a native code is needed, the test
 * calls g.keys->addEvent() and then drain(). Positions are written at(column, row), both counted
 * from zero.
 */
#include "grid_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace gridtest;

namespace {
// code (read-only) | name | qty | price | note (editing off)
QList<MosraColumnPtr> keyColumns() {
    // A read-only column keeps its editing mode, while enableEditingMode = false switches it off.
    // Left and Right pass over both kinds when looking for a target, but Enter tells them apart,
    // as enterOnColumnsThatCannotBeEdited() shows.
    auto code = textColumn("code", {.readOnly = true});
    auto note = textColumn("note", {.enableEditingMode = false});
    return {code, textColumn("name"), column("qty", MosraColumnType::integer()),
            column("price", MosraColumnType::decimal({.decimalPoint = 2})), note};
}
// The quantity is the row number, so row 2 holds c2, n2, 2, 1.0 and an empty note. The values must
// stay in the order of the field list handed to rowsOf().
QList<MosraRowPtr> keyRows(int n) {
    QList<QVariantList> v;
    for (int i = 0; i < n; ++i)
        v.append({QString("c%1").arg(i), QString("n%1").arg(i), i, 1.0, ""});
    return rowsOf({"code", "name", "qty", "price", "note"}, v);
}
MosraGridConfiguration moveRight() {
    MosraGridConfiguration c;
    c.enterKeyAction = MosraGridEnterKeyAction::editingAndMoveRight;
    return c;
}
} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, if there is one. Q_OBJECT in a .cpp file needs the .moc include after the class.
class TestGridKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row.
    void init() { useDecimals(); }

    void arrowsAtTheEdges_data() {
        QTest::addColumn<MosraGridCellPosition>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<MosraGridCellPosition>("to");
        QTest::addColumn<bool>("refused");
        QTest::newRow("right skips to the next editable") << at(1, 0) << int(Qt::Key_Right) << at(2, 0) << false;
        QTest::newRow("right at the last editable") << at(3, 0) << int(Qt::Key_Right) << at(3, 0) << true;
        // Only the read-only code column lies to the left of column 1, so there is no target and
        // the cell stays.
        QTest::newRow("left skips read-only") << at(1, 1) << int(Qt::Key_Left) << at(1, 1) << true;
        // The start cell itself need not be editable: from note, column 4, the nearest editable
        // cell to the left is price, column 3.
        QTest::newRow("left from a non-editable") << at(4, 1) << int(Qt::Key_Left) << at(3, 1) << false;
        QTest::newRow("up at the first row") << at(2, 0) << int(Qt::Key_Up) << at(2, 0) << true;
        QTest::newRow("down") << at(2, 0) << int(Qt::Key_Down) << at(2, 1) << false;
        QTest::newRow("down at the last row") << at(2, 2) << int(Qt::Key_Down) << at(2, 2) << true;
        // Home and End go to the outermost columns even though these cannot be edited, unlike Left
        // and Right.
        QTest::newRow("home") << at(3, 1) << int(Qt::Key_Home) << at(0, 1) << false;
        QTest::newRow("end") << at(1, 1) << int(Qt::Key_End) << at(4, 1) << false;
    }
    void arrowsAtTheEdges() {
        QFETCH(MosraGridCellPosition, from);
        QFETCH(int, key);
        QFETCH(MosraGridCellPosition, to);
        QFETCH(bool, refused);
        Grid g({.columns = keyColumns(), .rows = keyRows(3)});
        QList<MosraMoveDirection> cannot;
        // The listener must be in place before the key is sent, or the refusal would go uncounted.
        // It also receives other event types, which the cast filters out.
        g.events->listener([&](const MosraGridEventPtr &e) {
            if (auto c = std::dynamic_pointer_cast<MosraGridCannotMoveCurrentCellEvent>(e))
                cannot.append(c->direction);
        });
        g.setCurrent(*from.columnIdx, from.rowIdx);
        g.key(key);
        QCOMPARE(g.pos(), to);
        QCOMPARE(cannot.size(), refused && key != Qt::Key_Home && key != Qt::Key_End ? 1 : 0);
    }

    // The refused move still scrolls: the cell stays on row 29 while the list goes to its very
    // end. The last check makes sure there was something to scroll, since otherwise 0 would equal
    // 0 and prove nothing.
    void downOnTheLastRowShowsTheEnd() {
        Grid g({.columns = keyColumns(), .rows = keyRows(30)});
        g.measure();
        g.setCurrent(1, 29);
        g.key(Qt::Key_Down);
        QCOMPARE(g.pos(), at(1, 29));
        QCOMPARE(g.scroll->verticalOffset(), g.posV->maxScrollExtent());
        QVERIFY(g.posV->maxScrollExtent() > 0);
    }

    // The first Return only opens the editor on qty. The second submits qty, moves to price and
    // keeps editing. From price the next stop is name in row 1, as code is read-only, and the view
    // scrolls back from 50 to 0. On the last row there is nowhere to wrap to, so the cell stays.
    void enterMovesRightAndWraps() {
        QList<QString> submitted;
        Grid g({.columns = keyColumns(), .rows = keyRows(2), .configuration = moveRight(),
                .onCellSubmitted = [&](const MosraGridOnCellSubmittedEvent &e) { submitted.append(e.column->field); }});
        g.measure();
        g.setCurrent(2, 0);
        g.key(Qt::Key_Return);
        QVERIFY(g.sm->isEditing());
        QCOMPARE(g.pos(), at(2, 0));
        g.key(Qt::Key_Return);
        QCOMPARE(g.pos(), at(3, 0));
        QVERIFY(g.sm->isEditing());
        QCOMPARE(submitted, QStringList{"qty"});
        g.scroll->horizontal->jumpTo(50);
        g.key(Qt::Key_Enter); // numpad Enter, at the row's last editable column
        QCOMPARE(g.pos(), at(1, 1));
        QVERIFY(g.sm->isEditing());
        QCOMPARE(g.scroll->horizontalOffset(), 0.0);
        g.setCurrent(3, 1);
        g.sm->setEditing(true);
        g.key(Qt::Key_Return); // end of the last row
        QCOMPARE(g.pos(), at(3, 1));
    }

    void enterOnColumnsThatCannotBeEdited() {
        Grid g({.columns = keyColumns(), .rows = keyRows(2), .configuration = moveRight()});
        g.setCurrent(4, 0); // editing switched off: moves on without editing
        g.key(Qt::Key_Return);
        QCOMPARE(g.pos(), at(1, 1));
        QVERIFY(!g.sm->isEditing());
        g.setCurrent(0, 0); // read-only but editing on: starts editing
        g.key(Qt::Key_Return);
        QVERIFY(g.sm->isEditing());
    }

    // Return on a cell not being edited only starts editing, so two presses are needed to go from
    // row 0 to row 1. Shift turns the direction round.
    void enterMovesDownByDefault() {
        Grid g({.columns = keyColumns(), .rows = keyRows(3)});
        g.setCurrent(1, 0);
        g.key(Qt::Key_Return);
        g.key(Qt::Key_Return);
        QCOMPARE(g.pos(), at(1, 1));
        QVERIFY(g.sm->isEditing());
        g.key(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(g.pos(), at(1, 0));
    }

    // In select mode Return reports the current row through the double tap callback instead of
    // opening an editor.
    void enterInSelectModeChooses() {
        QList<MosraRowPtr> chosen;
        Grid g({.columns = keyColumns(), .rows = keyRows(2), .mode = MosraGridMode::select,
                .onRowDoubleTap = [&](const MosraGridOnRowDoubleTapEvent &e) { chosen.append(e.row); }});
        g.setCurrent(1, 1);
        g.key(Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first(), g.sm->refRows()[1]);
        QVERIFY(!g.sm->isEditing());
    }

    void horizontalKeysWhileEditingText() {
        Grid g({.columns = keyColumns(), .rows = keyRows(2)});
        g.setCurrent(1, 0);
        g.sm->setEditing(true);
        g.key(Qt::Key_Right); // the editor's caret moves, not the cell
        QCOMPARE(g.pos(), at(1, 0));
        g.key(Qt::Key_Tab);
        QCOMPARE(g.pos(), at(2, 0));
        QVERIFY(g.sm->isEditing());
        g.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(g.pos(), at(1, 0));
        g.key(Qt::Key_Escape);
        QVERIFY(!g.sm->isEditing());
        // Tab still moves to column 2 when nothing is being edited, but does not start editing
        // there. The later check for at(2, 1) relies on this move.
        g.key(Qt::Key_Tab);
        QVERIFY(!g.sm->isEditing());
        g.key(Qt::Key_F2);
        QVERIFY(g.sm->isEditing());
        g.key(Qt::Key_Down); // moving up or down ends editing
        QCOMPARE(g.pos(), at(2, 1));
        QVERIFY(!g.sm->isEditing());
    }

    // At this window size a page is ten rows, so PageDown goes from row 0 to 10 and then to 20.
    void pages() {
        Grid g({.columns = keyColumns(), .rows = keyRows(50)}, {800, 340});
        QCOMPARE(g.sm->rowContainerHeight(), 310.0);
        g.setCurrent(1, 0);
        g.key(Qt::Key_PageDown);
        QCOMPARE(g.pos(), at(1, 10));
        g.key(0, {}, {}); // unknown key: nothing
        g.keys->addEvent({&g.focus, {0, {}, {}, false, 0x22}}); // PageDown by native key only
        drain();
        QTest::qWait(2);
        QTRY_COMPARE(g.pos(), at(1, 20));
        // With Shift the selection end goes back from row 20 to row 10.
        g.key(Qt::Key_PageUp, Qt::ShiftModifier);
        QCOMPARE(g.sm->currentSelectingPosition(), at(1, 10));
        // Ctrl+End goes to the last row but keeps column 1, whereas plain End changes the column.
        g.key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(g.pos(), at(1, 49));
    }

    void typingStartsEditingWithThatLetter() {
        // Declared before the grid so that it outlives it, because the grid is given its address.
        FakeEditor editor;
        Grid g({.columns = keyColumns(), .rows = keyRows(2)});
        g.sm->setTextEditingController(&editor);
        editor.value = "old";
        g.setCurrent(1, 0);
        g.key(Qt::Key_K, {}, "k");
        QVERIFY(g.sm->isEditing());
        // The typed letter replaces the old text instead of being added to it. QTRY_COMPARE allows
        // for the letter arriving a little after editing has begun.
        QTRY_COMPARE(editor.value, QString("k"));
        g.key(Qt::Key_J, {}, "j"); // the editor has it now
        QCOMPARE(editor.value, QString("k"));
    }

    void hostSeesEveryKeyAndMayTakeIt() {
        QList<bool> seenReleases;
        Grid g({.columns = keyColumns(), .rows = keyRows(3),
                .onKeyPressed = [&](const MosraKeyManagerEvent &e) {
                    seenReleases.append(e.isKeyUpEvent());
                    return !e.isDown();
                }});
        g.setCurrent(1, 0);
        // The fields are key, modifiers, text, release flag and native key code.
        g.keys->addEvent({&g.focus, {Qt::Key_Down, Qt::ShiftModifier, {}, false, 0}});
        drain();
        QCOMPARE(g.pos(), at(1, 0));
        QVERIFY(!g.sm->keyPressed().shift); // not updated for a key the host took
        QTest::qWait(2);
        g.keys->addEvent({&g.focus, {Qt::Key_Up, {}, {}, true, 0}});
        drain();
        QCOMPARE(seenReleases, (QList<bool>{false, true}));
        QCOMPARE(g.pos(), at(1, 0)); // a release never moves
    }

    // All five presses are queued before drain(), so they arrive together and only the first step,
    // from row 0 to row 1, is taken.
    void movingKeysAreThrottled() {
        Grid g({.columns = keyColumns(), .rows = keyRows(10)});
        g.setCurrent(1, 0);
        for (int i = 0; i < 5; ++i)
            g.keys->addEvent({&g.focus, {Qt::Key_Down, {}, {}, false, 0}});
        drain();
        QCOMPARE(g.pos(), at(1, 1));
    }

    void noFocusNoKeys() {
        Grid g({.columns = keyColumns(), .rows = keyRows(3)});
        g.setCurrent(1, 0);
        g.focus.focused = false;
        g.key(Qt::Key_Down);
        QCOMPARE(g.pos(), at(1, 0));
    }

    // A column with a filter focus node gets the focus once the filter row is shown. Column 2 has
    // no such node, so F3 calls the popup callback for it instead.
    void f3OpensTheColumnFilter() {
        FakeFocusNode filterField;
        auto cols = keyColumns();
        cols[1]->filterFocusNode = &filterField;
        MosraColumnPtr popupFor;
        Grid g({.columns = cols, .rows = keyRows(3)});
        g.sm->setShowFilterPopup([&](MosraGridStateManager &, const MosraColumnPtr &c) { popupFor = c; });
        g.setCurrent(1, 0);
        g.key(Qt::Key_F3);
        QCOMPARE(filterField.requests, 0); // filter row hidden
        g.sm->setShowColumnFilter(true);
        g.key(Qt::Key_F3);
        QCOMPARE(filterField.requests, 1);
        QVERIFY(!g.sm->keepFocus());
        // F3 gave the focus to the filter field, so the grid has to take it back before it can
        // react to the next key.
        g.sm->setKeepFocus(true);
        g.setCurrent(2, 0);
        g.key(Qt::Key_F3);
        QCOMPARE(popupFor, cols[2]);
    }

    void filterFieldsTabInOrder() {
        FakeFocusNode a, b, c;
        auto cols = keyColumns();
        cols[0]->filterFocusNode = &a;
        cols[1]->filterFocusNode = &b;
        // This takes column 1 out of the tab order although it has a focus node. Forward from
        // column 0 therefore lands on column 2, and backward from column 2 lands on column 0.
        cols[1]->enableFilterMenuItem = false;
        cols[2]->filterFocusNode = &c;
        Grid g({.columns = cols, .rows = keyRows(1)});
        g.sm->nextFocusOfColumnFilter(*cols[0]);
        QCOMPARE(c.requests, 1);
        QCOMPARE(b.requests, 0);
        g.sm->nextFocusOfColumnFilter(*cols[2], true);
        QCOMPARE(a.requests, 1);
    }
};

KELVO_TEST_CLASS(TestGridKeys);

#include "tst_grid_keys.moc"
