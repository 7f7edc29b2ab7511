// Keys and the cell editors, driven by real key events: moving, typing that
// starts editing, the number filters, Esc, Enter, and input-method text.
#include "grid_view_fixture.h"
#include "support/test_registry.h"
#include "widgets/grid/mosra_grid/ui/mosra_cell_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

using namespace gridview;

// Sends clicks, keys, a paste and input-method events to a grid and checks the current cell, the
// editor text, the stored value and the recorded change calls. Each test builds its own ViewGrid,
// so no cell value or change count carries over between tests. A click both picks a cell and,
// unless the column is read-only, opens its editor; Esc then closes the editor but keeps the cell,
// which is how tests reach the selected but not editing state. Edits are stored keystroke by
// keystroke, so the change counts depend on the exact keys sent.
class TestGridViewEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arrowsMoveAndEndEditing() {
        ViewGrid g;
        g.click("qty", 1);
        QVERIFY(g.sm().isEditing());
        g.key(Qt::Key_Down);
        QCOMPARE(g.current(), (MosraGridCellPosition{g.pos("qty"), 2}));
        QVERIFY(!g.sm().isEditing());
        QVERIFY(!g.grid->cellEditor());
        // With the editor gone, the arrows step between cells: Right goes from qty to price in row
        // 2, then Up goes to row 1.
        g.key(Qt::Key_Right);
        QCOMPARE(g.current()->columnIdx, g.pos("price"));
        g.key(Qt::Key_Up);
        QCOMPARE(g.current()->rowIdx, 1);
    }

    void typingStartsEditingAndCommitsAtOnce() {
        ViewGrid g;
        g.click("qty", 1);
        g.key(Qt::Key_Escape); // stop editing, keep the cell
        QVERIFY(!g.sm().isEditing());
        // Read before typing, because the first key already overwrites the cell and the change
        // call must report this earlier value.
        const QVariant old = g.value("qty", 1);
        g.type("7");
        QVERIFY(g.sm().isEditing());
        QCOMPARE(g.grid->cellLineEdit()->text(), QStringLiteral("7"));
        QCOMPARE(g.value("qty", 1).toInt(), 7);
        QCOMPARE(g.calls.changed.size(), 1);
        QCOMPARE(g.calls.changed[0].value.toInt(), 7);
        QCOMPARE(g.calls.changed[0].oldValue, old);
        QVERIFY(g.calls.changed[0].offset.has_value());
        // The second key goes into the editor the first one opened, after the 7, so the cell goes
        // from 7 to 75 instead of starting again at 5.
        g.type("5");
        QCOMPARE(g.value("qty", 1).toInt(), 75);
    }

    // Typed and pasted text pass the same filter.
    void numberFilters_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("int drops letters") << "qty" << "1a" << "1";
        QTest::newRow("int drops a lone minus") << "qty" << "-" << "";
        // The text is cut at the point, not merely stripped of it, which would give 125.
        QTest::newRow("int stops at the point") << "qty" << "12.5" << "12";
        QTest::newRow("decimal keeps two places") << "price" << "3.141" << "3.14";
        QTest::newRow("decimal keeps a trailing point") << "price" << "3." << "3.";
        QTest::newRow("decimal drops a leading point") << "price" << ".5" << "";
        QTest::newRow("int keeps a pasted negative") << "qty" << "-5" << "-5";
    }
    void numberFilters() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ViewGrid g;
        g.click(field, 0);
        // Empties the editor first, so that what it shows afterwards comes from the paste alone.
        g.key(Qt::Key_A, Qt::ControlModifier);
        g.key(Qt::Key_Backspace);
        QApplication::clipboard()->setText(typed);
        // Pasting delivers the whole string in one edit, so "-5" reaches the filter with its
        // digit, while a "-" by itself is dropped.
        g.key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(g.grid->cellLineEdit()->text(), shown);
    }

    void escRestoresTheStartValue() {
        ViewGrid g;
        g.click("name", 2);
        g.type("x");
        QCOMPARE(g.value("name", 2).toString(), QStringLiteral("x"));
        g.key(Qt::Key_Escape);
        QCOMPARE(g.value("name", 2).toString(), QStringLiteral("商品2"));
        QCOMPARE(g.calls.changed.size(), 2); // the edit and the restore
        QVERIFY(!g.sm().isEditing());
    }

    // Same steps as the restore test except for Home: once the caret has been moved, Esc only ends
    // editing and leaves the stored "x" alone.
    void escAfterACaretMoveKeepsTheTypedValue() {
        ViewGrid g;
        g.click("name", 2);
        g.type("x");
        g.key(Qt::Key_Home);
        g.key(Qt::Key_Escape);
        QCOMPARE(g.value("name", 2).toString(), QStringLiteral("x"));
        QVERIFY(!g.sm().isEditing());
    }

    void enterMovesDownAndKeepsEditing() {
        ViewGrid g;
        g.click("qty", 0);
        g.type("4");
        g.key(Qt::Key_Return);
        QCOMPARE(g.current(), (MosraGridCellPosition{g.pos("qty"), 1}));
        QCOMPARE(g.value("qty", 0).toInt(), 4);
        QCOMPARE(g.calls.changed.size(), 1); // Enter commits nothing of its own
    }

    void leftAtTheStartAndRightAtTheEndStayInTheCell() {
        ViewGrid g;
        g.click("name", 0);
        // The caret has to be at the very start, otherwise Left would just move it within the text
        // and the edge would go untested; End does the same for Right.
        g.key(Qt::Key_Home);
        g.key(Qt::Key_Left);
        QCOMPARE(g.current()->columnIdx, g.pos("name"));
        g.key(Qt::Key_End);
        g.key(Qt::Key_Right);
        QCOMPARE(g.current()->columnIdx, g.pos("name"));
        QVERIFY(g.sm().isEditing());
    }

    void theSameValueSendsNoChange() {
        ViewGrid g;
        g.click("price", 0); // holds 10.5
        // Selects the stored text so that the first typed character replaces it.
        g.key(Qt::Key_A, Qt::ControlModifier);
        g.type("10.50");
        QCOMPARE(g.value("price", 0).toDouble(), 10.5);
        // "1", "10" and "10.5" changed it; "10." and "10.50" read as the values already stored
        QCOMPARE(g.calls.changed.size(), 3);
        // Each keystroke is compared with the value stored at that moment, not with the one
        // editing began from, so returning to 10.5 from 10 still counts as a change.
        QCOMPARE(g.calls.changed.last().value.toDouble(), 10.5);
    }

    // Under a Chinese input method the first composition starts editing; the
    // pinyin stays as preedit in the editor and only the committed characters
    // reach the cell.
    void inputMethodTextStartsEditingAndCommitsOnCommit() {
        ViewGrid g;
        g.click("name", 3);
        // Closes the editor that the click opened, so the composition below has to reach the grid
        // itself and open a new one.
        g.key(Qt::Key_Escape);
        QInputMethodEvent preedit(QStringLiteral("ni"), {});
        QApplication::sendEvent(g.grid.get(), &preedit);
        g.settle();
        QVERIFY(g.sm().isEditing());
        QVERIFY(g.grid->cellLineEdit());
        QVERIFY(!g.value("name", 3).toString().contains(QStringLiteral("ni")));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("你"));
        // The commit goes to the line edit, not the grid, since the editor opened by the preedit
        // now holds the composition.
        QApplication::sendEvent(g.grid->cellLineEdit(), &commit);
        g.settle();
        QCOMPARE(g.value("name", 3).toString(), QStringLiteral("你"));
        // Checks every recorded change, because pinyin stored for a moment would be overwritten by
        // the commit and not show in the final value.
        for (const auto &c : g.calls.changed)
            QVERIFY(!c.value.toString().contains(QStringLiteral("ni")));
    }

    void readOnlyColumnsGetNoEditor() {
        ViewGrid g;
        // Set before the click, since the click is what would open an editor.
        g.column("price")->readOnly = true;
        g.click("price", 1);
        QVERIFY(!g.grid->cellEditor());
        g.type("5");
        // Row 1 still holds its starting 11.5, so the typed 5 was not stored.
        QCOMPARE(g.value("price", 1).toDouble(), 11.5);
    }
};

KELVO_TEST_CLASS(TestGridViewEditing);

#include "tst_grid_view_editing.moc"
