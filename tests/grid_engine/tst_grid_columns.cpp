/*
 * Checks how the state manager freezes, sorts, moves, resizes and groups columns. Apart from two
 * tests that drive MosraResizeHelper by itself, each test builds a Grid, makes calls on g.sm and
 * reads the outcome from the column objects, which test and grid share, or through the order
 * helpers. A function ending in _data fills a table, and QTest runs the function of the same name
 * once per row of it. Signal spies are created after the Grid, so signals from its construction
 * are not counted.
 */
#include "grid_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace gridtest;

namespace {
QStringList order(const MosraGridStateManager &sm) { return fieldsOf(sm.columns()); }
// Walks the columns as they stand on screen: start-frozen, body, end-frozen. With a and c frozen
// at the start and d at the end, the list a, b, c, d reads a, c, b, d here.
QStringList byPosition(const MosraGridStateManager &sm) {
    QStringList out;
    for (int i = 0; i < int(sm.refColumns().length()); ++i)
        out.append(sm.columnAtPosition(i)->field);
    return out;
}
// Reads one field from top to bottom as text. The values come from the cells, so they appear as
// the grid stored them, which may differ from what the test supplied.
QStringList rowOrder(const MosraGridStateManager &sm, const QString &field) {
    QStringList out;
    for (const auto &r : sm.refRows())
        out.append(MosraValue::text(r->cell(field)->value()));
    return out;
}
} // namespace

// The class is defined in a source file, so the .moc include at the end has to stay: it brings in
// the meta-object code through which QTest finds the slots.
class TestGridColumns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before each test function and each data row, so decimal settings left in the
    // global configuration by an earlier test do not carry over.
    void init() { useDecimals(); }

    void frozenColumnsWalkFirstAndLast() {
        auto a = textColumn("a", {.frozen = MosraColumnFrozen::start});
        auto b = textColumn("b"), c = textColumn("c");
        auto d = textColumn("d", {.frozen = MosraColumnFrozen::end});
        Grid g({.columns = {a, b, c, d}, .rows = rowsOf({"a", "b", "c", "d"}, {{1, 2, 3, 4}})}, {1200, 400});
        QCOMPARE(g.sm->columnIndexesForShowFrozen(), (QList<int>{0, 1, 2, 3}));
        // c joins the start side behind a, so the walk visits the list indexes 0, 2, 1, 3. The
        // list itself is not reordered, which is why columnIndexes() still counts from 0 to 3.
        g.sm->toggleFrozenColumn(c, MosraColumnFrozen::start);
        QCOMPARE(g.sm->columnIndexesForShowFrozen(), (QList<int>{0, 2, 1, 3}));
        QCOMPARE(g.sm->columnIndexes(), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(byPosition(*g.sm), (QStringList{"a", "c", "b", "d"}));
        // asking for the other side unfreezes
        g.sm->toggleFrozenColumn(c, MosraColumnFrozen::end);
        QCOMPARE(c->frozen, MosraColumnFrozen::none);
    }

    void frozenColumnsFitOrStandInTheBody() {
        auto a = column("a", MosraColumnType::text(), 200);
        auto b = column("b", MosraColumnType::text(), 100);
        auto x = column("x", MosraColumnType::text(), 150);
        a->frozen = b->frozen = MosraColumnFrozen::start;
        // a and b take 200 + 100 = 300. With the 202 that limitsOfTheFrozenWidth adds, this makes
        // 502, so a grid of 503 has room for the frozen part and one of 500 does not.
        Grid g({.columns = {a, b, x}, .rows = rowsOf({"a", "b", "x"}, {{1, 2, 3}})}, {503, 400});
        QVERIFY(g.sm->showFrozenColumn());
        // The body begins 1 past the 300 of the two frozen columns.
        QCOMPARE(g.sm->bodyLeftOffset(), 301.0);
        g.setCurrent(2, 0); // x, after the frozen part
        // Too narrow for a moment: the frozen columns stand in the body...
        g.sm->setLayout({500, 400});
        QVERIFY(!g.sm->showFrozenColumn());
        QCOMPARE(g.sm->bodyColumns().size(), 3);
        // startPosition counts from the start of the part in which a column stands. x follows a
        // and b at 300 while all three share the body, and is back at 0 once they are frozen
        // again; b then stands at 200 within the frozen part.
        QCOMPARE(x->startPosition, 300.0);
        QCOMPARE(g.pos(), at(2, 0)); // the current cell stays on x
        // ...and keep their side for when the grid is wide again.
        QCOMPARE(a->frozen, MosraColumnFrozen::start);
        g.sm->setLayout({503, 400});
        QVERIFY(g.sm->showFrozenColumn());
        QCOMPARE(x->startPosition, 0.0);
        QCOMPARE(b->startPosition, 200.0);
    }

    void limitsOfTheFrozenWidth() {
        auto a = column("a", MosraColumnType::text(), 200);
        auto b = column("b", MosraColumnType::text(), 200);
        a->frozen = MosraColumnFrozen::start;
        Grid g({.columns = {a, b}, .rows = rowsOf({"a", "b"}, {{1, 2}})}, {600, 400});
        // A result of true means the change is refused. toggleFrozenColumn() then leaves the
        // column as it was and raises no error.
        QVERIFY(g.sm->limitToggleFrozenColumn(*b, MosraColumnFrozen::end)); // 200 + 200 + 202 > 600
        g.sm->toggleFrozenColumn(b, MosraColumnFrozen::end);
        QCOMPARE(b->frozen, MosraColumnFrozen::none);
        // Resizing a frozen column counts against the same limit: 400 + 202 is over 600, so
        // widening by 200 is refused, while narrowing by 20 is allowed.
        QVERIFY(g.sm->limitResizeColumn(*a, 200));
        QVERIFY(!g.sm->limitResizeColumn(*a, -20));
        // Hiding then showing a frozen column that no longer fits shows it unfrozen.
        g.sm->hideColumn(a, true);
        // 200 + 202 = 402 no longer fits into 400. The grid narrows while a is hidden, so the
        // check has to happen when the column is shown again.
        g.sm->setLayout({400, 400});
        g.sm->hideColumn(a, false);
        QCOMPARE(a->frozen, MosraColumnFrozen::none);
    }

    void sortCyclesAndStaysStable() {
        auto name = textColumn("name");
        auto qty = column("qty", MosraColumnType::decimal({.decimalPoint = 2}));
        Grid g({.columns = {name, qty},
                .rows = rowsOf({"name", "qty"}, {{"b", 2}, {"a", 10}, {"c", 2}, {"d", {}}, {"e", 2.5}})});
        // Each toggle moves one step on: ascending, descending, unsorted.
        g.sm->toggleSortColumn(qty);
        QCOMPARE(qty->sort, MosraColumnSort::ascending);
        QCOMPARE(rowOrder(*g.sm, "name"), (QStringList{"d", "b", "c", "e", "a"})); // 0 for none; ties keep order
        // Descending is not ascending read backwards: b and c both hold 2 and keep their row
        // order, which gives a, e, b, c, d and not a, e, c, b, d.
        g.sm->toggleSortColumn(qty);
        QCOMPARE(rowOrder(*g.sm, "name"), (QStringList{"a", "e", "b", "c", "d"}));
        // The third step brings back the order in which the rows were supplied, so the grid has to
        // remember it through both sorts.
        g.sm->toggleSortColumn(qty);
        QCOMPARE(qty->sort, MosraColumnSort::none);
        QCOMPARE(rowOrder(*g.sm, "name"), (QStringList{"b", "a", "c", "d", "e"}));
        // qty is sorted once more, then name: only one column carries a sort at a time, so the
        // second toggle clears the first column's mark.
        g.sm->toggleSortColumn(qty);
        g.sm->toggleSortColumn(name);
        QCOMPARE(qty->sort, MosraColumnSort::none);
        QCOMPARE(name->sort, MosraColumnSort::ascending);
    }

    void sortKinds_data() {
        QTest::addColumn<MosraColumnTypePtr>("type");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("ascending");
        // Code units rank digits before capitals and capitals before small letters. 10 precedes 9
        // because its first character is smaller, and B precedes a. The missing value reads as
        // empty text and leads.
        QTest::newRow("text by code units")
            << MosraColumnType::text() << QVariantList{"b", "B", "a", {}, "10", "9"}
            << QStringList{"", "10", "9", "B", "a", "b"};
        // The text 3 takes part as a number and lands between -1 and 9.
        QTest::newRow("int by number") << MosraColumnType::integer() << QVariantList{10, 9, -1, "3"}
                                       << QStringList{"-1", "3", "9", "10"};
        // The item list sets the order, not the characters, and a value outside the list comes
        // before all the items.
        QTest::newRow("select by item")
            << MosraColumnType::select({"低", "中", "高"}) << QVariantList{"高", "低", "外", "中"}
            << QStringList{"外", "低", "中", "高"};
        // The expected texts are the stored values: the question mark ends up empty, and the entry
        // with 09:00:00 shows its date alone.
        QTest::newRow("date by time, unparsable first")
            << MosraColumnType::date() << QVariantList{"2024-01-01", "2023-12-31", "?", "2024-01-01 09:00:00"}
            << QStringList{"", "2023-12-31", "2024-01-01", "2024-01-01"};
    }
    void sortKinds() {
        QFETCH(MosraColumnTypePtr, type);
        QFETCH(QVariantList, values);
        QFETCH(QStringList, ascending);
        auto v = column("v", type);
        QList<QVariantList> rows;
        for (const auto &x : values)
            rows.append({x});
        Grid g({.columns = {v}, .rows = rowsOf({"v"}, rows)});
        g.sm->sortAscending(v);
        QCOMPARE(rowOrder(*g.sm, "v"), ascending);
        g.sm->sortDescending(v);
        // Turning the list round is enough here, because the two entries that could tie, both
        // 2024-01-01, read the same.
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(rowOrder(*g.sm, "v"), ascending);
    }

    void sortKeepsTheCurrentCell() {
        auto v = column("v", MosraColumnType::integer());
        Grid g({.columns = {v}, .rows = rowsOf({"v"}, {{3}, {1}, {2}})});
        g.setCurrent(0, 0);
        // The values 3, 1, 2 become 1, 2, 3. The current cell holds 3, so its position has to
        // follow the row from index 0 to index 2.
        g.sm->toggleSortColumn(v);
        QCOMPARE(g.pos(), at(0, 2));
        QCOMPARE(g.sm->currentCell()->value().toInt(), 3);
    }

    // A column moved to the right lands behind its target, one moved to the left lands in front of
    // it: b onto c gives a, c, b, d, and c onto a gives c, a, b, d. The moved column also takes on
    // the target's frozen side, so b becomes end-frozen when dropped on d, and d is released when
    // dropped on a.
    void moveColumn_data() {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("movedFrozen");
        QTest::newRow("onto an end-frozen column") << "b" << "d" << QStringList{"a", "c", "d", "b"} << int(MosraColumnFrozen::end);
        QTest::newRow("between unfrozen") << "b" << "c" << QStringList{"a", "c", "b", "d"} << int(MosraColumnFrozen::none);
        QTest::newRow("backwards") << "c" << "a" << QStringList{"c", "a", "b", "d"} << int(MosraColumnFrozen::none);
        QTest::newRow("frozen one out") << "d" << "a" << QStringList{"d", "a", "b", "c"} << int(MosraColumnFrozen::none);
    }
    void moveColumn() {
        QFETCH(QString, moved);
        QFETCH(QString, target);
        QFETCH(QStringList, expected);
        QFETCH(int, movedFrozen);
        QList<MosraColumnPtr> cols{textColumn("a"), textColumn("b"), textColumn("c"),
                                   textColumn("d", {.frozen = MosraColumnFrozen::end})};
        Grid g({.columns = cols, .rows = rowsOf({"a", "b", "c", "d"}, {{1, 2, 3, 4}})}, {1200, 400});
        // The search result is dereferenced unchecked, so both names must be among a to d. cols
        // keeps its own order but shares the column objects with the grid, so the lookup also
        // shows changes made by the move.
        auto byField = [&](const QString &f) { return *std::find_if(cols.begin(), cols.end(), [&](auto &c) { return c->field == f; }); };
        QSignalSpy changed(g.sm.get(), &MosraChangeNotifier::changed);
        g.sm->moveColumn(byField(moved), byField(target));
        QCOMPARE(order(*g.sm), expected);
        QCOMPARE(int(byField(moved)->frozen), movedFrozen);
        // Order and frozen side may both change, yet listeners are told once.
        QCOMPARE(changed.count(), 1);
    }

    void moveColumnSkipsHiddenAndKeepsThemInPlace() {
        auto b = textColumn("b", {.hide = true});
        QList<MosraColumnPtr> cols{textColumn("a"), b, textColumn("c"), textColumn("d")};
        Grid g({.columns = cols, .rows = rowsOf({"a", "b", "c", "d"}, {{1, 2, 3, 4}})});
        g.sm->moveColumn(cols[3], cols[0]);
        // originalList() includes the hidden b, which stays between a and c while d goes to the
        // front.
        QCOMPARE(fieldsOf(g.sm->refColumns().originalList()), (QStringList{"d", "a", "b", "c"}));
        QSignalSpy changed(g.sm.get(), &MosraChangeNotifier::changed);
        g.sm->moveColumn(b, cols[0]); // not visible: nothing
        QCOMPARE(changed.count(), 0);
    }

    // The minimum width is 80. An offset of -30 would give 70, so the column stops at 80 and
    // resizingChanged is not emitted; -20 reaches 80 exactly and is reported once.
    void resizeNormal_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("notified");
        QTest::newRow("past the minimum") << -30.0 << 80.0 << 0;
        QTest::newRow("to the minimum") << -20.0 << 80.0 << 1;
        QTest::newRow("wider") << 50.0 << 150.0 << 1;
    }
    void resizeNormal() {
        QFETCH(double, offset);
        QFETCH(double, width);
        QFETCH(int, notified);
        auto a = column("a", MosraColumnType::text(), 100);
        Grid g({.columns = {a, textColumn("b")}, .rows = rowsOf({"a", "b"}, {{1, 2}})});
        QSignalSpy resized(g.sm.get(), &MosraGridStateManager::resizingChanged);
        g.sm->resizeColumn(a, offset);
        QCOMPARE(a->width, width);
        QCOMPARE(resized.count(), notified);
    }

    // The total width stays the same in each row: what one column gains, others give up, and none
    // goes below 80.
    void resizePushAndPull_data() {
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<int>("main");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QList<double>>("expected");
        // b asks for 30. c can spare 90 - 80 = 10 and a the other 20, so b reaches 150.
        QTest::newRow("neighbours give way") << QList<double>{100, 120, 90} << 1 << 30.0 << QList<double>{80, 150, 80};
        // Asking for 60 ends the same way, since the neighbours have only 30 to give between them.
        QTest::newRow("only what they have") << QList<double>{100, 120, 90} << 1 << 60.0 << QList<double>{80, 150, 80};
        QTest::newRow("narrow: right grows") << QList<double>{100, 120, 90} << 1 << -30.0 << QList<double>{100, 90, 120};
        // b can give just 10 before it reaches 80, so a gives the remaining 20 and c still gains
        // the full 30.
        QTest::newRow("narrow past minimum") << QList<double>{100, 90, 90} << 1 << -30.0 << QList<double>{80, 80, 120};
        // The last column has nothing to its right, so its width goes to the left neighbour: 120 +
        // 20 = 140.
        QTest::newRow("last narrows") << QList<double>{100, 120, 110} << 2 << -20.0 << QList<double>{100, 140, 90};
        // c has only 10 to spare, so b gains 10 and not 20.
        QTest::newRow("last stops at its minimum") << QList<double>{100, 120, 90} << 2 << -20.0 << QList<double>{100, 130, 80};
        QTest::newRow("nothing gives") << QList<double>{80, 120, 80} << 1 << 20.0 << QList<double>{80, 120, 80};
    }
    void resizePushAndPull() {
        QFETCH(QList<double>, widths);
        QFETCH(int, main);
        QFETCH(double, offset);
        QFETCH(QList<double>, expected);
        QList<MosraColumnPtr> cols;
        for (int i = 0; i < widths.size(); ++i)
            cols.append(column(QString(QChar('a' + i)), MosraColumnType::text(), widths[i]));
        MosraGridConfiguration config;
        config.columnSize.resizeMode = MosraResizeMode::pushAndPull;
        Grid g({.columns = cols, .rows = rowsOf({"a", "b", "c"}, {{1, 2, 3}}), .configuration = config});
        g.sm->resizeColumn(cols[main], offset);
        QList<double> now;
        for (const auto &c : cols)
            now.append(c->width);
        QCOMPARE(now, expected);
    }

    // Narrowing a middle item widens the next one through the item itself, not
    // through a copy that has already gone: an item that scrubs itself when
    // destroyed shows the difference.
    void resizePushAndPullWidensTheLiveNextItem() {
        struct Scrubbed {
            int id = 0;
            // Writing through a volatile pointer keeps the store, although the object ends right
            // after it and a plain write could be dropped.
            ~Scrubbed() { *static_cast<volatile int *>(&id) = -1; }
        };
        // Widths live outside the items and are keyed by id. A write through a destroyed item
        // would land under -1 and leave entry 2 at 90.
        QHash<int, double> widths{{0, 100}, {1, 120}, {2, 90}};
        auto resize = MosraResizeHelper::items<Scrubbed>(
            -30, {Scrubbed{0}, Scrubbed{1}, Scrubbed{2}},
            {.isMainItem = [](const Scrubbed &s) { return s.id == 1; },
             .getItemSize = [&](const Scrubbed &s) { return widths.value(s.id, -1); },
             .getItemMinSize = [](const Scrubbed &) { return 80.0; },
             .setItemSize = [&](const Scrubbed &s, double w) { widths.insert(s.id, w); }},
            MosraResizeMode::pushAndPull);
        QVERIFY(resize->update());
        QCOMPARE(widths, (QHash<int, double>{{0, 100}, {1, 90}, {2, 120}}));
    }

    void resizeHelperRefusesOtherModes() {
        // The callbacks are left empty, so the mode has to be turned down before any of them is
        // needed.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 MosraResizeHelper::items<int>(1, {1}, {}, MosraResizeMode::normal));
    }

    void columnGroupsLinkColumns() {
        auto g1 = MosraColumnGroup::make({.title = "期初", .fields = {"a", "b"}});
        auto a = textColumn("a"), b = textColumn("b"), c = textColumn("c");
        // The group only names its fields; building the grid is what links the columns a and b to
        // it.
        Grid g({.columns = {a, b, c}, .rows = rowsOf({"a", "b", "c"}, {{1, 2, 3}}), .columnGroups = {g1}});
        QVERIFY(g.sm->showColumnGroups());
        QCOMPARE(a->group, g1);
        QVERIFY(!c->group);
        QCOMPARE(g.sm->columnGroupHeight(), 30.0);
        // a and b form one run under g1, and c, which has no group, forms the second.
        QCOMPARE(g.sm->separateLinkedGroup(g.sm->columnGroups(), g.sm->columns()).size(), 2);
    }
};

KELVO_TEST_CLASS(TestGridColumns);

#include "tst_grid_columns.moc"
