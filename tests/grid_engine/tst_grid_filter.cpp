/*
 * Sets filters on a small table of goods and checks which rows stay visible, reading the names
 * from refRows(), the list left after filtering and paging. Filters are grid rows themselves,
 * built by filterRow() and handed over with setFilterWithFilterRows(), or produced from typed text
 * by a column filter event. Further tests cover what surrounds a filter: rows appended later, the
 * current cell, the number of notifications, the page and the shared filter titles.
 */
#include "grid_fixture.h"
#include "support/test_registry.h"
#include "widgets/grid/mosra_grid/helper/filter_helper.h"

#include <QSignalSpy>
#include <QTest>

using namespace gridtest;

namespace {
// A filter is an ordinary grid row whose cells hold the column, the type and the value, which is
// why a test below can change the type through cell().
MosraRowPtr filterRow(const QString &column, MosraFilterType type, const QString &value) {
    return FilterHelper::createFilterRow({.columnField = column, .filterType = type, .filterValue = value});
}
QStringList names(const MosraGridStateManager &sm) {
    QStringList out;
    for (const auto &r : sm.refRows())
        out.append(MosraValue::text(r->cell("name")->value()));
    return out;
}
QList<MosraColumnPtr> goodsColumns() {
    return {textColumn("name"), textColumn("code"), column("qty", MosraColumnType::integer()),
            column("price", MosraColumnType::decimal({.decimalPoint = 2})),
            column("day", MosraColumnType::date()), column("level", MosraColumnType::select({"低", "中", "高"}))};
}
// The quantities 12, 7 and 120 sort differently as numbers and as text. The last row has no qty or
// price, an empty day and a level outside the select items.
QList<MosraRowPtr> goodsRows() {
    return rowsOf({"name", "code", "qty", "price", "day", "level"},
                  {{"Apple", "A-1", 12, 12.0, "2024-01-05", "高"},
                   {"apricot", "B-7", 7, 3.5, "2024-02-01", "低"},
                   {"Banana", "A.B", 120, 12.25, "2023-12-31", "中"},
                   {"梨子", "x", {}, {}, "", "外"}});
}
} // namespace

class TestGridFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { useDecimals(); }

    void filterTypes_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        using F = MosraFilterType;
        QTest::newRow("contains ignores case") << "name" << int(F::Contains) << "AP" << QStringList{"Apple", "apricot"};
        QTest::newRow("contains is no pattern") << "code" << int(F::Contains) << "A.B" << QStringList{"Banana"};
        QTest::newRow("equals") << "name" << int(F::Equals) << "banana" << QStringList{"Banana"};
        QTest::newRow("starts with") << "name" << int(F::StartsWith) << "a" << QStringList{"Apple", "apricot"};
        QTest::newRow("ends with") << "name" << int(F::EndsWith) << "子" << QStringList{"梨子"};
        // Compared as text, 7 would also come after 12 and let apricot in; as numbers, 120 alone
        // is greater.
        QTest::newRow("number greater") << "qty" << int(F::GreaterThan) << "12" << QStringList{"Banana"};
        QTest::newRow("number at least") << "qty" << int(F::GreaterThanOrEqualTo) << "12" << QStringList{"Apple", "Banana"};
        // A missing price counts as below any number here, so the last row shows up under "less
        // than" but not under "greater than".
        QTest::newRow("number below") << "price" << int(F::LessThan) << "12" << QStringList{"apricot", "梨子"};
        QTest::newRow("number at most") << "price" << int(F::LessThanOrEqualTo) << "12" << QStringList{"Apple", "apricot", "梨子"};
        QTest::newRow("no number matches nothing") << "qty" << int(F::GreaterThan) << "many" << QStringList{};
        QTest::newRow("equals 12 matches 12.0") << "price" << int(F::Equals) << "12" << QStringList{"Apple"};
        QTest::newRow("contains on a real") << "price" << int(F::Contains) << "12." << QStringList{"Apple", "Banana"};
        // The search may be an incomplete date: 2024-01-05 begins with 2024-01 and is longer, so
        // it ranks higher, while 2023-12-31 ranks lower.
        QTest::newRow("date by text") << "day" << int(F::GreaterThan) << "2024-01" << QStringList{"Apple", "apricot"};
        // Order is the position in the item list, not the text: by character code 低 would rank
        // above 中 and apricot would show. 外 is no item and drops out.
        QTest::newRow("select by item") << "level" << int(F::GreaterThanOrEqualTo) << "中" << QStringList{"Apple", "Banana"};
        // If a missing value were read as the word null, "ul" would be found in it.
        QTest::newRow("missing value is empty text") << "qty" << int(F::Contains) << "ul" << QStringList{};
    }
    void filterTypes() {
        QFETCH(QString, column);
        QFETCH(int, type);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        Grid g({.columns = goodsColumns(), .rows = goodsRows()});
        g.sm->setFilterWithFilterRows({filterRow(column, MosraFilterType::Kind(type), search)});
        QCOMPARE(names(*g.sm), shown);
    }

    // The column type decides the comparison: 12 is greater than 9 as a number but not as text,
    // where 1 comes before 9. In the same way 12.0 equals 12 on a number column.
    void oneComparison() {
        const auto qty = column("qty", MosraColumnType::integer());
        QVERIFY(FilterHelper::compareByFilterType(MosraFilterType::GreaterThan, "12", "9", *qty));
        QVERIFY(!FilterHelper::compareByFilterType(MosraFilterType::GreaterThan, "12", "9", *textColumn("t")));
        QVERIFY(FilterHelper::compareByFilterType(MosraFilterType::Equals, "12.0", "12", *qty));
    }

    void filterRowsCombine() {
        Grid g({.columns = goodsColumns(), .rows = goodsRows()});
        // AND across filter rows
        g.sm->setFilterWithFilterRows({filterRow("name", MosraFilterType::Contains, "a"),
                                       filterRow("code", MosraFilterType::StartsWith, "A")});
        QCOMPARE(names(*g.sm), (QStringList{"Apple", "Banana"}));
        // OR across the columns of an all-columns row
        g.sm->setFilterWithFilterRows({filterRow(FilterHelper::filterFieldAllColumns, MosraFilterType::Contains, "7")});
        QCOMPARE(names(*g.sm), (QStringList{"apricot"}));
        QVERIFY(g.sm->isFilteredColumn(*g.sm->columns().first()));
    }

    // One filter names a column with its filter menu item off, one a hidden column and one a field
    // that does not exist. Each would match no row if applied; they are skipped, and a usable
    // filter next to them still works.
    void filterRowsThatApplyToNoColumnDoNotHideRows() {
        auto cols = goodsColumns();
        cols[1]->enableFilterMenuItem = false;
        cols[2]->hide = true;
        Grid g({.columns = cols, .rows = goodsRows()});
        g.sm->setFilterWithFilterRows({filterRow("code", MosraFilterType::Equals, "zzz"),
                                       filterRow("qty", MosraFilterType::Equals, "zzz"),
                                       filterRow("gone", MosraFilterType::Equals, "zzz")});
        QCOMPARE(g.sm->refRows().length(), 4);
        g.sm->setFilterWithFilterRows({filterRow("code", MosraFilterType::Equals, "zzz"),
                                       filterRow("name", MosraFilterType::Contains, "an")});
        QCOMPARE(names(*g.sm), (QStringList{"Banana"}));
    }

    void emptyFilterValuesAreDropped() {
        Grid g({.columns = goodsColumns(), .rows = goodsRows()});
        g.sm->setFilterWithFilterRows({filterRow("name", MosraFilterType::Contains, "")});
        QVERIFY(g.sm->filterRows().isEmpty());
        QVERIFY(!g.sm->hasFilter());
        QCOMPARE(g.sm->refRows().length(), 4);
    }

    // Cherry does not contain "ap" but stays visible after being appended, since the filter is not
    // run on new rows. Setting the same filter rows again does run it and notifies once. Filtering
    // hides rows without deleting them, so clearing it brings back 4 + 1 = 5.
    void addedRowsStayUntilTheFilterIsSetAgain() {
        auto cols = goodsColumns();
        Grid g({.columns = cols, .rows = goodsRows()});
        const auto rows = QList<MosraRowPtr>{filterRow("name", MosraFilterType::Contains, "ap")};
        g.sm->setFilterWithFilterRows(rows);
        g.setCurrent(0, 0);
        g.sm->appendRows(rowsOf(fieldsOf(cols), {{"Cherry", "C", 1, 1, "", ""}}));
        QCOMPARE(names(*g.sm), (QStringList{"Apple", "apricot", "Cherry"}));
        QSignalSpy changed(g.sm.get(), &MosraChangeNotifier::changed);
        g.sm->setFilterWithFilterRows(rows);
        QCOMPARE(names(*g.sm), (QStringList{"Apple", "apricot"}));
        QVERIFY(!g.sm->currentCell()); // setting a filter clears the current cell
        QCOMPARE(changed.count(), 1);
        g.sm->removeColumnsInFilterRows(g.sm->columns());
        QVERIFY(!g.sm->hasFilter());
        QCOMPARE(g.sm->refRows().length(), 5);
    }

    // Each event restarts the 50 ms delay, and the next comes after about 10 ms, so "b" and "ba"
    // are never applied and the listener sees a single change for "ban".
    void columnFilterFieldIsDebounced() {
        auto cols = goodsColumns();
        Grid g({.columns = cols, .rows = goodsRows()});
        int changes = 0;
        connect(g.sm.get(), &MosraChangeNotifier::changed, this, [&] { ++changes; });
        for (const QString typed : {"b", "ba", "ban"}) {
            g.events->addEvent(std::make_shared<MosraGridChangeColumnFilterEvent>(cols[0], MosraFilterType::Contains, typed, 50));
            QTest::qWait(10);
        }
        QCOMPARE(changes, 0);
        QTRY_COMPARE(changes, 1);
        QCOMPARE(names(*g.sm), (QStringList{"Banana"}));
        // the same field's row is edited in place, its type kept
        g.sm->filterRows().first()->cell(FilterHelper::filterFieldType)->setValue(QVariant::fromValue(MosraFilterType(MosraFilterType::StartsWith)));
        g.events->addEvent(std::make_shared<MosraGridChangeColumnFilterEvent>(cols[0], MosraFilterType::Contains, "a", 1));
        QTRY_COMPARE(changes, 2);
        QCOMPARE(g.sm->filterRows().size(), 1);
        QCOMPARE(names(*g.sm), (QStringList{"Apple", "apricot"}));
    }

    // The titles are shared by all grids and taken from the one built last. The third grid brings
    // the default text back even though the second still exists.
    void filterTitlesFollowTheLastConfiguration() {
        Grid first({.columns = goodsColumns(), .rows = {}});
        QCOMPARE(MosraFilterType(MosraFilterType::Contains).title(), QString("Contains"));
        MosraGridConfiguration config;
        config.localeText.filterContains = "包含";
        Grid second({.columns = goodsColumns(), .rows = {}, .configuration = config});
        QCOMPARE(MosraFilterType(MosraFilterType::Contains).title(), QString("包含"));
        QCOMPARE(first.sm->columns().first()->defaultFilter, MosraFilterType(MosraFilterType::Contains));
        Grid third({.columns = goodsColumns(), .rows = {}});
        QCOMPARE(MosraFilterType(MosraFilterType::Contains).title(), QString("Contains"));
    }

    // With 40 rows to a page, 85 rows make 3 pages, and the last holds rows 80 to 84, starting
    // with drop80. The filter leaves 30 rows, which fit on one page, so the page falls back from 3
    // to 1.
    void paginationFollowsTheFilter() {
        const auto cols = QList<MosraColumnPtr>{textColumn("name")};
        QList<QVariantList> values;
        for (int i = 0; i < 85; ++i)
            values.append({i < 30 ? QString("keep%1").arg(i) : QString("drop%1").arg(i)});
        Grid g({.columns = cols, .rows = rowsOf({"name"}, values)});
        g.sm->setPage(3);
        QVERIFY(g.sm->isPaginated());
        QCOMPARE(g.sm->totalPage(), 3);
        QCOMPARE(g.sm->refRows().length(), 5);
        QCOMPARE(MosraValue::text(g.sm->refRows().first()->cell("name")->value()), QString("drop80"));
        g.sm->setFilterWithFilterRows({filterRow("name", MosraFilterType::StartsWith, "keep")});
        QCOMPARE(g.sm->page(), 1);
        QCOMPARE(g.sm->refRows().length(), 30);
    }
};

KELVO_TEST_CLASS(TestGridFilter);

#include "tst_grid_filter.moc"
