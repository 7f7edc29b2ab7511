/*
 * Checks the data side of the grid: how column types format, compare and round values, how rows
 * own their cells, and how column groups, clipboard text, dates and configurations are worked out.
 * Many tests call the type or helper directly; those about stored or sort values build a Grid,
 * because handing rows to it normalises the values and prepares the sort values. Decimal output
 * depends on shared settings, which are set before each model test and dropped after it. A second
 * class covers FilteredList, a filtered view whose changes are written to the original list.
 */
#include "grid_fixture.h"
#include "support/test_registry.h"
#include "widgets/grid/mosra_grid/helper/filtered_list.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/helper/mosra_column_group_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_date_time_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_number_text.h"
#include "util/pub_function.h"

#include <QRandomGenerator>
#include <cmath>

#include <QTest>

using namespace gridtest;

class TestGridModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { useDecimals(); }
    // Drops the shared configuration after each test and data row, so that settings such as the
    // end zero of decimalText() do not reach the next one.
    void cleanup() { Firm::config.reset(); }

    void decimalText_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<bool>("emptyZero");
        QTest::addColumn<bool>("showSign");
        QTest::addColumn<bool>("endZero");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two places") << QVariant(3.14159) << 2 << true << false << false << "3.14";
        QTest::newRow("zero is empty") << QVariant(0) << 2 << true << false << false << "";
        // Whether a value counts as zero is decided after rounding: -0.004 becomes 0 at two places
        // and so shows as empty, without a leftover minus sign.
        QTest::newRow("rounds to zero") << QVariant(-0.004) << 2 << true << false << false << "";
        QTest::newRow("half up") << QVariant(2.5) << 0 << true << false << false << "3";
        QTest::newRow("half away from zero") << QVariant(-2.5) << 0 << true << false << false << "-3";
        // The double nearest to 1.005 lies slightly below it, so rounding the binary value would
        // give 1. The decimal digits are rounded instead, which gives 1.01.
        QTest::newRow("decimal halves") << QVariant(1.005) << 2 << true << false << false << "1.01";
        QTest::newRow("no padding") << QVariant(1.5) << 2 << true << false << false << "1.5";
        QTest::newRow("whole number") << QVariant(2) << 2 << true << false << false << "2";
        // The end zero setting adds one zero to a whole number and does not pad to the number of
        // places, hence 2.0 and not 2.00.
        QTest::newRow("firm keeps end zero") << QVariant(2) << 2 << true << false << true << "2.0";
        QTest::newRow("sign") << QVariant(5) << 0 << true << true << false << "+5";
        QTest::newRow("negative sign") << QVariant(-5) << 0 << true << true << false << "-5";
        // With emptyZero off a zero is shown, and showSign puts a plus in front of it as well.
        QTest::newRow("signed zero shown") << QVariant(0) << 2 << false << true << false << "+0";
        QTest::newRow("text that is no number") << QVariant("***") << 2 << false << false << false << "0";
        QTest::newRow("number text") << QVariant("12.345") << 2 << true << false << false << "12.35";
        // Very large values switch to exponent form instead of being written out in digits.
        QTest::newRow("huge") << QVariant(1e21) << 2 << true << false << false << "1e+21";
        QTest::newRow("none") << QVariant() << 2 << true << false << false << "";
    }
    void decimalText() {
        QFETCH(QVariant, value);
        QFETCH(int, places);
        QFETCH(bool, emptyZero);
        QFETCH(bool, showSign);
        QFETCH(bool, endZero);
        QFETCH(QString, expected);
        // Replaces the settings made by init() and must come before formatting, because the end
        // zero comes from these settings and not from the column type.
        useDecimals(2, 2, 2, endZero);
        const MosraColumn c{.title = "金额",
                            .field = "total",
                            .type = MosraColumnType::decimal(
                                {.decimalPoint = places, .emptyZero = emptyZero, .showSign = showSign})};
        QCOMPARE(c.formattedValueForType(value), expected);
    }

    void integerText_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cut toward zero") << QVariant(12.9) << "12";
        // Cutting goes toward zero: -3.7 gives -3, where rounding down would give -4.
        QTest::newRow("negative cut toward zero") << QVariant(-3.7) << "-3";
        QTest::newRow("zero") << QVariant(0) << "0";
        // Text that is no number passes through an integer column as it is, whereas a decimal
        // column treats it as 0.
        QTest::newRow("text unchanged") << QVariant("abc") << "abc";
        QTest::newRow("none") << QVariant() << "";
        QTest::newRow("no separators") << QVariant(1234567) << "1234567";
    }
    void integerText() {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const MosraColumn c{.title = "数量", .field = "qty", .type = MosraColumnType::integer()};
        QCOMPARE(c.formattedValueForType(value), expected);
    }

    void formatterSeesTheWholeRowAndFeedsTheType() {
        auto qty = column("qty", MosraColumnType::decimal({.decimalPoint = 2}));
        auto total = column("total", MosraColumnType::decimal({.decimalPoint = 2}));
        auto avg = column("avg", MosraColumnType::decimal({.decimalPoint = 2}));
        // Reads the other cells of the same row, so avg needs no value of its own. Here 10 / 3
        // gives 3.333..., which the decimal type then cuts to 3.33. An empty result for a quantity
        // of 0 avoids the division.
        avg->formatter = [](const MosraCell &cell) {
            const double q = cell.row().cell("qty")->value().toDouble();
            return q == 0 ? QVariant() : QVariant(cell.row().cell("total")->value().toDouble() / q);
        };
        Grid g({.columns = {qty, total, avg}, .rows = rowsOf({"qty", "total", "avg"}, {{3, 10, {}}})});
        QCOMPARE(avg->formattedValueForDisplay(g.cell(2, 0)), QString("3.33"));
        // The formatter takes a reference, so a null cell has to be answered with empty text
        // before the formatter is called.
        QCOMPARE(avg->formattedValueForDisplay(nullptr), QString(""));
    }

    void compare_data() {
        QTest::addColumn<MosraColumnTypePtr>("type");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("expected");
        // The order of the items is the sort order: b is 0, a is 1 and c is 2. So a comes after b,
        // and a value not in the list comes before all of them.
        const auto select = MosraColumnType::select({"b", "a", "c"});
        QTest::newRow("int by number") << MosraColumnType::integer() << QVariant("2") << QVariant("10") << -1;
        // Text compares character by character, so 2 comes after 10 because the character 2 is
        // greater than 1. The integer row above orders the same two texts the other way.
        QTest::newRow("text by code units") << MosraColumnType::text() << QVariant("2") << QVariant("10") << 1;
        QTest::newRow("double by number") << MosraColumnType::decimal() << QVariant("2.5") << QVariant(10) << -1;
        QTest::newRow("double equal") << MosraColumnType::decimal() << QVariant("12") << QVariant(12.0) << 0;
        QTest::newRow("int that is no number is 0") << MosraColumnType::integer() << QVariant("***") << QVariant(1) << -1;
        QTest::newRow("select by position") << select << QVariant("a") << QVariant("b") << 1;
        QTest::newRow("select outside items first") << select << QVariant("x") << QVariant("b") << -1;
        QTest::newRow("date across a year")
            << MosraColumnType::date() << QVariant(QDate(2023, 12, 31)) << QVariant(QDate(2024, 1, 1)) << -1;
        // An empty value sorts before a real one, and two empty values are equal. This keeps the
        // order consistent for sorting columns with gaps.
        QTest::newRow("none first") << MosraColumnType::integer() << QVariant() << QVariant(1) << -1;
        QTest::newRow("none equals none") << MosraColumnType::text() << QVariant() << QVariant() << 0;
        QTest::newRow("value after none") << MosraColumnType::text() << QVariant("a") << QVariant() << 1;
    }
    void compare() {
        QFETCH(MosraColumnTypePtr, type);
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(int, expected);
        QCOMPARE(type->compare(a, b), expected);
    }

    // Asking a type for the settings of another kind throws instead of returning defaults. Date
    // values are formatted when rows enter the grid; select values are left alone.
    void typedViewsRefuseOtherKinds() {
        QVERIFY_THROWS_EXCEPTION(MosraTypeError, MosraColumnType::text()->asInteger());
        QCOMPARE(MosraColumnType::decimal({.decimalPoint = 3})->asDouble().decimalPoint, 3);
        QVERIFY(MosraColumnType::date()->applyFormatOnInit());
        QVERIFY(!MosraColumnType::select({})->applyFormatOnInit());
    }

    void dateValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("formatted");
        QTest::addColumn<bool>("comparable");
        QTest::newRow("date") << QVariant("2024-03-01") << "2024-03-01" << true;
        // A date with a time can be formatted but gives no compare value. Formatting has to come
        // first, which is what the grid does for date columns when it takes rows in.
        QTest::newRow("with time") << QVariant("2024-03-01 08:30:00") << "2024-03-01" << false;
        QTest::newRow("iso with zone") << QVariant("2024-03-01T08:30:00.000Z") << "2024-03-01" << false;
        QTest::newRow("date value") << QVariant(QDate(2024, 3, 1)) << "2024-03-01" << true;
        QTest::newRow("no date") << QVariant("soon") << "" << false;
        // The day must exist in the calendar and month and day need two digits; otherwise the
        // result is empty text, not a corrected date.
        QTest::newRow("no such day") << QVariant("2024-02-30") << "" << false;
        QTest::newRow("loose digits") << QVariant("2024-3-1") << "" << false;
    }
    void dateValues() {
        QFETCH(QVariant, value);
        QFETCH(QString, formatted);
        QFETCH(bool, comparable);
        const auto type = MosraColumnType::date();
        QCOMPARE(type->applyFormat(value).toString(), formatted);
        QCOMPARE(!type->makeCompareValue(value).isNull(), comparable);
    }

    // A cell keeps a prepared sort value until its value really changes. Writing 5.0 over 5 leaves
    // it in place, writing 6 drops it, and valueForSorting() then builds and keeps a new one.
    void cellKeepsItsSortValueForAnEqualValue() {
        auto c = column("qty", MosraColumnType::integer());
        Grid g({.columns = {c}, .rows = rowsOf({"qty"}, {{5}})});
        MosraCell *cell = g.cell(0, 0);
        QVERIFY(cell->hasSortValue());
        cell->setValue(5.0); // equal as a number
        QVERIFY(cell->hasSortValue());
        cell->setValue(6);
        QVERIFY(!cell->hasSortValue());
        QCOMPARE(cell->valueForSorting().toLongLong(), 6);
        QVERIFY(cell->hasSortValue());
        // A cell that belongs to no row has no column to return, so asking for one throws.
        MosraCell loose(1);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, loose.column());
    }

    // A row keeps its cells in its own block: every way of making rows gives
    // each cell its own key, its row and its value, through edits, kept sort
    // values and the grid letting go; texts read from the cells outlive them.
    void rowsKeepTheirCellsWhole_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("no cells") << QStringList{} << QVariantList{};
        QTest::newRow("one") << QStringList{"name"} << QVariantList{"螺丝"};
        // Fields without a value still get a cell, which holds an empty value. The avg field also
        // gets a formatter in the test.
        QTest::newRow("fewer values than fields") << QStringList{"name", "qty", "avg"} << QVariantList{"面粉"};
        QStringList wide;
        QVariantList many;
        for (int i = 0; i < 40; ++i) {
            wide << QString("f%1").arg(i);
            many << (i % 2 ? QVariant(i) : QVariant(QString("可乐%1").arg(i)));
        }
        QTest::newRow("forty") << wide << many;
    }
    void rowsKeepTheirCellsWhole() {
        QFETCH(QStringList, fields);
        QFETCH(QVariantList, values);
        QList<MosraColumnPtr> columns;
        for (const QString &f : fields)
            columns << textColumn(f);
        for (const MosraColumnPtr &c : columns)
            if (c->field == "avg")
                c->formatter = [](const MosraCell &cell) { return QVariant(cell.row().cell("name")->value().toString() + "!"); };
        const auto shape = MosraRowFields::of(fields);
        QList<MosraRowPtr> rows{MosraRow::create(shape, values), MosraRow::create(shape, values)};
        // createFrom() below moves the values out of the buffer, so the expected ones are kept
        // here first. The call to values.data() detaches the list, which leaves this copy
        // untouched.
        const QVariantList given = values;
        rows << MosraRow::createFrom(shape, values.data(), values.size()); // takes them out of the buffer
        // Builds the same row from name and value pairs, filling the missing values in by hand so
        // that the fourth row matches the other three.
        QList<std::pair<QString, QVariant>> pairs;
        for (int i = 0; i < fields.size(); ++i)
            pairs.append({fields[i], i < given.size() ? given[i] : QVariant()});
        rows << MosraRow::create(pairs);
        // Row keys and cell keys go into one set, so a cell may not share its key with another
        // cell or with any row.
        QSet<quint64> keys;
        for (const MosraRowPtr &r : rows) {
            QCOMPARE(r->cellCount(), int(fields.size()));
            QVERIFY(!keys.contains(r->key()));
            keys.insert(r->key());
            for (int i = 0; i < r->cellCount(); ++i) {
                const MosraCell &c = r->cellAt(i);
                // Position, address and field name must all lead to the same cell; comparing
                // addresses rules out copies.
                QCOMPARE(r->indexOfCell(&c), i);
                QVERIFY(!keys.contains(c.key()));
                keys.insert(c.key());
                QCOMPARE(r->cell(fields[i]), &c);
                QCOMPARE(c.value(), i < given.size() ? given[i] : QVariant());
            }
        }
        QStringList texts; // copies read while the grid shows the rows
        {
            // The inner block ends the grid's life while the rows are still held outside, so what
            // follows reads cells the grid has let go.
            Grid g({.columns = columns, .rows = rows});
            for (const MosraRowPtr &r : rows)
                for (int i = 0; i < r->cellCount(); ++i) {
                    MosraCell &c = r->cellAt(i);
                    QCOMPARE(&c.row(), r.get());
                    QCOMPARE(&c.column(), columns[i].get());
                    QVERIFY(c.hasSortValue());
                    // Row key and index make each new value different from the others, so a mix-up
                    // between cells would show. The formatter of avg reads name, which has already
                    // been changed at index 0.
                    c.setValue(QString("改%1-%2").arg(r->key()).arg(i));
                    QVERIFY(!c.hasSortValue());
                    QCOMPARE(c.valueForSorting().isValid(), true); // a kept value where a formatter is
                    QCOMPARE(&c.row(), r.get());
                    texts << c.value().toString() << columns[i]->formattedValueForDisplay(&c);
                }
            // A second reading after all the edits must give the same texts, which shows that
            // changing later cells did not disturb earlier ones.
            QStringList again;
            for (const MosraRowPtr &r : rows)
                for (int i = 0; i < r->cellCount(); ++i)
                    again << r->cellAt(i).value().toString() << columns[i]->formattedValueForDisplay(&r->cellAt(i));
            QCOMPARE(again, texts);
        }
        // Taken before the rows are cleared, so that a value read from a cell is checked after its
        // row has gone.
        const QVariant held = rows.isEmpty() || fields.isEmpty() ? QVariant() : rows.last()->cellAt(0).value();
        rows.clear(); // the grid and every row are gone; the copies stay whole
        int k = 0;
        for (const QString &t : std::as_const(texts))
            QVERIFY2(t.startsWith("改") || t.endsWith("!"), qPrintable(QString::number(k++) + t));
        if (!fields.isEmpty())
            QVERIFY(held.toString().startsWith("改"));
        QCOMPARE(MosraCell(1).key(), quint64(0));
    }

    void rowsHandedToTheGridAreNormalised_data() {
        QTest::addColumn<MosraColumnTypePtr>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        const auto i = MosraColumnType::integer();
        const auto d = MosraColumnType::decimal({.decimalPoint = 2});
        QTest::newRow("int number") << i << QVariant(5) << QVariant(5);
        QTest::newRow("int text") << i << QVariant("7") << QVariant(7);
        // Empty text and missing values become 0 in an integer column, as does a word that is no
        // number.
        QTest::newRow("int empty") << i << QVariant("") << QVariant(0);
        QTest::newRow("int none") << i << QVariant() << QVariant(0);
        QTest::newRow("int real") << i << QVariant(12.9) << QVariant(12);
        // This is 1099511627776, too large for 32 bits, so it fails if the value is narrowed on
        // the way in.
        QTest::newRow("int long") << i << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1) << 40);
        QTest::newRow("int word") << i << QVariant("many") << QVariant(0);
        QTest::newRow("double rounds") << d << QVariant(12.345) << QVariant(12.35);
        // 0.125 is exact in binary and so a true half. It goes away from zero to 0.13, where
        // rounding to the even digit would give 0.12.
        QTest::newRow("double decimal half") << d << QVariant(0.125) << QVariant(0.13);
        QTest::newRow("double already at its places") << d << QVariant(12.34) << QVariant(12.34);
        QTest::newRow("double negative decimal half") << d << QVariant(-0.125) << QVariant(-0.13);
        QTest::newRow("double rounds to zero") << d << QVariant(-0.004) << QVariant(0.0);
        // Infinity and not-a-number are stored as 0, so decimal cells hold finite numbers.
        QTest::newRow("double infinite") << d << QVariant(qInf()) << QVariant(0.0);
        QTest::newRow("double not a number") << d << QVariant(qQNaN()) << QVariant(0.0);
        QTest::newRow("double text") << d << QVariant("3") << QVariant(3.0);
        QTest::newRow("double none") << d << QVariant() << QVariant(0.0);
        QTest::newRow("date time") << MosraColumnType::date() << QVariant("2024-03-01 10:00:00") << QVariant("2024-03-01");
        QTest::newRow("date none") << MosraColumnType::date() << QVariant("later") << QVariant("");
        QTest::newRow("date as it is") << MosraColumnType::date() << QVariant("2024-03-01") << QVariant("2024-03-01");
        QTest::newRow("date not a day") << MosraColumnType::date() << QVariant("2024-02-30") << QVariant("");
        // Text columns do not convert: the number 12 stays a number.
        QTest::newRow("text untouched") << MosraColumnType::text() << QVariant(12) << QVariant(12);
    }
    void rowsHandedToTheGridAreNormalised() {
        QFETCH(MosraColumnTypePtr, type);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        Grid g({.columns = {column("v", type)}, .rows = rowsOf({"v"}, {{value}})});
        const QVariant now = g.value(0, 0);
        // Looks only at whether both are text or neither is, so 7 left as text fails while a
        // different integer width passes. The values themselves are compared on the next line.
        QCOMPARE(now.metaType().id() == QMetaType::QString, expected.metaType().id() == QMetaType::QString);
        QVERIFY2(MosraValue::equals(now, expected), qPrintable(MosraValue::text(now)));
    }

    // A grid's decimal cells are rounded on their way in without the exact
    // decimal road where the double settles it: every value must come out as
    // that road gives it, halves and values a hair off a half included.
    void roundingMatchesTheExactRoad() {
        // The fixed seed gives the same values on each run, so a failure can be repeated.
        QRandomGenerator rng(7);
        QList<double> values{0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 1.005, 1.015, 2.675, 0.125, -0.125, 1e-9, 123456.785,
                             999999999.5, 1e9, 4503599627370497.0, 1e21, -1e21, 5e-324};
        for (int k = 0; k < 4000; ++k) {
            const int p = int(rng.bounded(7));
            const double scale = std::pow(10.0, p);
            // Produces a value ending in 5 just after place p. A draw of 1000123 with p = 2 gives
            // 123.5 / 100 = 1.235, which is a half at two places.
            const double half = (double(rng.bounded(2000000)) - 1000000 + 0.5) / scale;
            // Adds the half and its nearest doubles on both sides, where a shortcut is most likely
            // to round the wrong way. The two lines after it add values with up to three decimals
            // and values of widely different size.
            values << half << std::nextafter(half, 1e300) << std::nextafter(half, -1e300)
                   << double(qint64(rng.generate64() % 20000000000) - 10000000000) / 1000.0
                   << (rng.generateDouble() - 0.5) * std::pow(10.0, double(rng.bounded(24)) - 8);
        }
        int checked = 0;
        for (const double v : std::as_const(values))
            for (const int places : {0, 1, 2, 3, 4, 6, 9, 10, 12}) {
                const double expected = ::roundTo(Number(v), places);
                const double got = MosraNumberText::roundTo(v, places);
                // The sign bit is compared separately because -0.0 equals 0.0 in a normal
                // comparison.
                if (got != expected || std::signbit(got) != std::signbit(expected))
                    QFAIL(qPrintable(QStringLiteral("%1 to %2 places: %3, the exact road %4")
                                         .arg(v, 0, 'g', 17)
                                         .arg(places)
                                         .arg(got, 0, 'g', 17)
                                         .arg(expected, 0, 'g', 17)));
                ++checked;
            }
        // Guards against an empty run: 19 fixed values and 4000 times 5 drawn ones, at 9 numbers
        // of places, make 180171 checks.
        QVERIFY(checked > 100000);
    }

    // The group title goes in front of the column title, except when the group is an expanded
    // column, where the column title stands alone.
    void titlesAndAlignments() {
        auto a = textColumn("a");
        QCOMPARE(a->titleWithGroup(), QString("A"));
        a->group = MosraColumnGroup::make({.title = "期初"});
        QCOMPARE(a->titleWithGroup(), QString("期初 A"));
        a->group->expandedColumn = true;
        QCOMPARE(a->titleWithGroup(), QString("A"));
        QCOMPARE(mosraAlignmentValue(MosraColumnTextAlign::center), Qt::AlignCenter);
        QVERIFY(a->isShowRightIcon());
    }

    void groupRuns() {
        auto g1 = MosraColumnGroup::make({.title = "G1", .fields = {"a", "b"}});
        auto g2 = MosraColumnGroup::make({.title = "G2", .fields = {"c", "b"}});
        const QList<MosraColumnPtr> cols{textColumn("a"), textColumn("x"), textColumn("b"), textColumn("c")};
        // Neighbouring columns are joined only while their group stays the same. In the order a,
        // x, b, c the ungrouped x parts a from b, so the first group appears twice and there are
        // four runs.
        const auto pairs = MosraColumnGroupHelper::separateLinkedGroup({g1, g2}, cols);
        QCOMPARE(pairs.size(), 4);
        QCOMPARE(pairs[0].group, g1);
        // A column without a group gets one made for it, titled with the field name and marked as
        // expanded.
        QCOMPARE(pairs[1].group->title, QString("x"));
        QVERIFY(pairs[1].group->expandedColumn);
        QCOMPARE(pairs[1].key.text(), QString("x-x"));
        QCOMPARE(pairs[2].group, g1); // b belongs to the first group listing it
        QCOMPARE(pairs[3].group, g2);
        QCOMPARE(pairs[3].width(), 200.0);
        // The part in brackets varies, so only the fixed text around it and the column name at the
        // end are compared.
        QVERIFY(pairs[0].key.text().startsWith("[#") && pairs[0].key.text().endsWith("]-a"));
        // Without groups the result is empty, not one run for each column.
        QVERIFY(MosraColumnGroupHelper::separateLinkedGroup({}, cols).isEmpty());
    }

    void clipboardText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("block") << "a\tb\nc\td" << QList<QStringList>{{"a", "b"}, {"c", "d"}};
        QTest::newRow("windows lines") << "a\r\nb" << QList<QStringList>{{"a"}, {"b"}};
        // A trailing line break yields one more row with a single empty cell, so pasting code has
        // to expect it.
        QTest::newRow("trailing break") << "a\tb\n" << QList<QStringList>{{"a", "b"}, {""}};
        // Spaces are part of the cell, and a tab at the end opens another, empty cell.
        QTest::newRow("nothing trimmed") << " a \t" << QList<QStringList>{{" a ", ""}};
    }
    void clipboardText() {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, rows);
        QCOMPARE(MosraClipboardTransformation::stringToList(text), rows);
    }

    // Steps of whole days keep the start time. From 30 March 10:00 they give 30 March, 31 March
    // and 1 April; 2 April 10:00 is already past the end at 09:00. An end before the start still
    // returns the start.
    void daysInBetween() {
        const QDateTime first(QDate(2024, 3, 30), QTime(10, 0));
        auto days = MosraDateTimeHelper::getDaysInBetween(first, QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
        QCOMPARE(days.size(), 3);
        QCOMPARE(days.last(), QDateTime(QDate(2024, 4, 1), QTime(10, 0)));
        QCOMPARE(MosraDateTimeHelper::getDaysInBetween(first, first.addDays(-2)), QList<QDateTime>{first});
        QVERIFY(!MosraDateTimeHelper::parseOrNullWithFormat(u"2024-13-01"));
        QCOMPARE(*MosraDateTimeHelper::parseOrNullWithFormat(u"2024-02-29"), QDate(2024, 2, 29));
    }

    void configurationCopies() {
        MosraGridConfiguration c;
        c.showSum = true;
        c.style.columnTitleColor = Qt::red;
        // Only what is passed arrives in the copy: the row height becomes 24, while showSum and
        // the red title colour set above go back to their defaults.
        const auto copy = c.copyWith(c.style.copyWith(0, {.rowHeight = 24, .oddRowColor = MosraOptional<QColor>{}}));
        QVERIFY(!copy.showSum);
        QCOMPARE(copy.style.rowHeight, 24.0);
        QCOMPARE(copy.style.columnTitleColor, QColor::fromRgba(0xFFFFFFFF));
        QVERIFY((MosraGridColumnSizeConfig{.resizeMode = MosraResizeMode::none} ==
                 MosraGridColumnSizeConfig{.resizeMode = MosraResizeMode::none}));
    }
};

KELVO_TEST_CLASS(TestGridModel);

class TestFilteredList : public QObject {
    Q_OBJECT
    using List = FilteredList<QString>;
    // The view shows b and d, at positions 1 and 3 of the original. The filter also accepts x,
    // which is not in the list yet, so that an inserted x becomes visible.
    static List abcd() {
        List l(QList<QString>{"a", "b", "c", "d"});
        l.setFilter([](const QString &s) { return s == "b" || s == "d" || s == "x"; });
        return l;
    }

private Q_SLOTS:
    void viewIndexesMapToTheOriginal() {
        List l = abcd();
        QCOMPARE(l.toList(), (QList<QString>{"b", "d"}));
        QCOMPARE(l.removeAt(1), QString("d"));
        QCOMPARE(l.originalList(), (QList<QString>{"a", "b", "c"}));
    }

    // Position 1 of the view is d, so x goes directly before d in the original and not after b. A
    // position past the end of the view appends to the original.
    void insertGoesBeforeTheViewElement() {
        List l = abcd();
        l.insert(1, "x");
        QCOMPARE(l.originalList(), (QList<QString>{"a", "b", "c", "x", "d"}));
        QCOMPARE(l.toList(), (QList<QString>{"b", "x", "d"}));
        List m = abcd();
        m.insert(5, "x");
        QCOMPARE(m.originalList(), (QList<QString>{"a", "b", "c", "d", "x"}));
    }

    void clearRemovesOnlyTheView() {
        List l = abcd();
        l.clear();
        QCOMPARE(l.originalList(), (QList<QString>{"a", "c"}));
        List m = abcd();
        // An element hidden by the filter cannot be removed by value; the call returns false and
        // changes nothing.
        QVERIFY(!m.remove("a")); // filtered out
        QCOMPARE(m.originalLength(), 4);
    }

    // With nothing in view there is no element to insert before, and position 0 means the front of
    // the original.
    void insertIntoAnEmptyView() {
        List l(QList<QString>{"a", "b"});
        l.setFilter([](const QString &) { return false; });
        l.insert(0, "x");
        QCOMPARE(l.originalList(), (QList<QString>{"x", "a", "b"}));
    }

    // Sorting reaches hidden elements too: c is filtered out but still moves to its place between
    // b and d.
    void sortOrdersTheWholeOriginal() {
        List l(QList<QString>{"d", "c", "b", "a"});
        l.setFilter([](const QString &s) { return s != "c"; });
        l.sort([](const QString &x, const QString &y) { return x < y; });
        QCOMPARE(l.originalList(), (QList<QString>{"a", "b", "c", "d"}));
        QCOMPARE(l.toList(), (QList<QString>{"a", "b", "d"}));
    }

    void ranges() {
        List l(QList<QString>{"a", "b", "c", "d", "e"});
        // The end is not included, so 2 to 4 shows positions 2 and 3. A range wholly past the end
        // gives an empty view instead of an error.
        l.setFilterRange(FilteredListRange{2, 4});
        QCOMPARE(l.toList(), (QList<QString>{"c", "d"}));
        QCOMPARE(l[1], QString("d"));
        l.setFilterRange(FilteredListRange{7, 9});
        QVERIFY(l.isEmpty());
    }

    void failures() {
        List l = abcd();
        // The view has two elements, so 2 is out of range although the original has four. The
        // failed call must leave the original as it was.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, l.removeAt(2));
        QCOMPARE(l.originalLength(), 4);
        // The holder changed the shared list behind the view's back.
        auto shared = std::make_shared<QList<QString>>(QList<QString>{"a", "b"});
        List s(shared);
        s.setFilter([](const QString &v) { return v == "b"; });
        (*shared)[1] = "z";
        // The view still points at position 1, where b has become z. The mismatch is reported
        // instead of removing the wrong element.
        QVERIFY_THROWS_EXCEPTION(FilteredListError, s.removeAt(0));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, s.fillRange(0, 1, "q"));
    }
};

KELVO_TEST_CLASS(TestFilteredList);

#include "tst_grid_model.moc"
