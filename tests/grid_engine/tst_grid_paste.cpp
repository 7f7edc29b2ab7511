// Pasting text that is no value of its column: the cell, its row's state and
// the change callback stay as they were.
#include "grid_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QTest>

using namespace gridtest;

// The data function names a target column and a text; the slot of the same name builds a one-row
// grid with six columns, pastes the text over the valid value there and looks for traces.
class TestGridPasteRefusals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { useDecimals(); }

    // Some texts have the right shape but no value: 2024-02-30 is a day February lacks, 1e400 is
    // past the largest double (about 1.8e308), and the twenty nines exceed the 64-bit limit of
    // about 9.2e18.
    void unparsableTextLeavesTheCell_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("int: letters") << "qty" << "abc";
        QTest::newRow("int: a fraction") << "qty" << "12.5";
        QTest::newRow("int: a thousands separator") << "qty" << "1,234";
        QTest::newRow("int: blanks around") << "qty" << " 12 ";
        QTest::newRow("int: beyond 64 bits") << "qty" << "99999999999999999999";
        QTest::newRow("decimal: letters") << "price" << "1.5元";
        QTest::newRow("decimal: two points") << "price" << "1.2.3";
        QTest::newRow("decimal: beyond a double") << "price" << "1e400";
        QTest::newRow("date: no such day") << "day" << "2024-02-30";
        QTest::newRow("date: another format") << "day" << "2024/03/01";
        QTest::newRow("date: with a time") << "day" << "2024-03-01 08:00:00";
        QTest::newRow("time: one-digit minute") << "time" << "7:5";
        QTest::newRow("time: past midnight") << "time" << "24:00";
        QTest::newRow("time: words") << "time" << "中午";
        QTest::newRow("select: not an item") << "level" << "中";
    }
    void unparsableTextLeavesTheCell() {
        QFETCH(QString, field);
        QFETCH(QString, pasted);
        ToastRecorder toasts; // number columns say why
        // Declared before the grid, whose callback refers to it, so that the list outlives the
        // grid.
        QList<MosraGridOnChangedEvent> changes;
        const QStringList fields{"name", "qty", "price", "time", "level", "day"};
        Grid g({.columns = {textColumn("name"), column("qty", MosraColumnType::integer()),
                            column("price", MosraColumnType::decimal({.decimalPoint = 2})),
                            column("time", MosraColumnType::time()), column("level", MosraColumnType::select({"低", "高"})),
                            column("day", MosraColumnType::date())},
                .rows = rowsOf(fields, {{"g0", 3, 1.5, "08:00", "低", "2024-01-01"}}),
                .onChanged = [&](const MosraGridOnChangedEvent &e) { changes.append(e); }});
        // The names in fields stand in the same order as the columns below, so "day" gives column
        // 5; reordering just one of the two lists would paste into the wrong column.
        const int at = int(fields.indexOf(field));
        // Read back from the grid rather than taken from the literals, so the check doesn't depend
        // on the form in which a column holds its value.
        const QVariant before = g.value(at, 0);
        g.setCurrent(at, 0);
        g.clipboard.text = pasted;
        g.key(Qt::Key_V, Qt::ControlModifier);
        // On failure the message is the text the cell holds now, which shows what the paste turned
        // it into.
        QVERIFY2(MosraValue::equals(g.value(at, 0), before), qPrintable(MosraValue::text(g.value(at, 0))));
        QCOMPARE(g.sm->refRows()[0]->state, MosraRowState::none);
        QVERIFY(changes.isEmpty());
    }
};

KELVO_TEST_CLASS(TestGridPasteRefusals);

#include "tst_grid_paste.moc"
