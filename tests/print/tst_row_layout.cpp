/*
 * Checks how PrintModel lays one row of cells out as a line of text: widths from flex, padding,
 * alignment, cutting, wrapping, grid bars and the values of bound fields. The data tables feed
 * layOut, which sets the line width and mode on the shared model, turns the fields into cells and
 * returns what buildRowData makes of them. Widths are counted in printer columns, where a Chinese
 * character or a heavy rule takes two. As the model is a singleton, resetEngine runs before and
 * after each test. boundFields goes a longer way, from a stored template record through
 * buildPrintRowList.
 */
#include "print_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace printtest;

namespace {


// A line of the row kind and border holding the fields, laid out on `columns`.
QList<PrintCell> layOut(const QString &rowType, qint64 border, const QList<F> &fields, int columns,
                        bool templateMode = false) {
    // Width and mode are both written on each call, so a case that ran in template mode does not
    // leak into the next one.
    PrintModel &m = PrintModel::instance();
    m.maxCharLength = columns;
    m.templateMode = templateMode;
    PrintRow line;
    line.templateRow = row(rowType, fields, border);
    QList<PrintCell> cells;
    for (const auto &f : line.templateRow->fields)
        cells.append(PrintCell(fieldValue(*f), f));
    return m.buildRowData(cells, line);
}

} // namespace

class TestRowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        resetEngine();
        billtest::setGarmentShop();
    }
    void cleanup() { resetEngine(); }

    // QTest pairs this table with lineOfCells by name. Values are streamed in the order of the
    // addColumn calls and with exactly the declared types, which is why borders are written
    // qint64(0): a bare 0 is an int, and QTest stops on a type that differs from the column's.
    void lineOfCells_data() {
        QTest::addColumn<QString>("rowType");
        QTest::addColumn<qint64>("border");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<F>>("fields");
        QTest::addColumn<bool>("templateMode");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QString>("line");
        const QString text = QStringLiteral("text"), table = QStringLiteral("table");
        const F a{.value = "A"}, b{.value = "B"}, c{.value = "C"};

        QTest::newRow("two of flex 1") << text << qint64(0) << 32 << QList<F>{a, b} << false << QList<int>{16, 16}
                                       << "A" + sp(15) + "B" + sp(15);
        // 32 / 3 is 10.67, rounded to 11 for the first two cells; the last gets 32 - 22 = 10, so
        // the line stays 32 wide.
        QTest::newRow("three of flex 1: the last takes the rest")
            << text << qint64(0) << 32 << QList<F>{a, b, c} << false << QList<int>{11, 11, 10}
            << "A" + sp(10) + "B" + sp(10) + "C" + sp(9);
        // Four shares in all: 32 * 1 / 4 = 8 and 32 * 3 / 4 = 24.
        QTest::newRow("flex 1 and 3") << text << qint64(0) << 32 << QList<F>{a, F{.value = "B", .flex = 3}} << false
                                      << QList<int>{8, 24} << "A" + sp(7) + "B" + sp(23);
        // On a table row with border 1 the share of 10.67 goes down to the even 10, and the last
        // cell takes 32 - 20 = 12.
        QTest::newRow("border of rules: even widths") << table << qint64(1) << 32 << QList<F>{a, b, c} << false
                                                      << QList<int>{10, 10, 12}
                                                      << "A" + sp(9) + "B" + sp(9) + "C" + sp(11);
        // Four bars of two columns take 8 of the 32 and leave 24, so 8 a cell. The bars appear in
        // the text but not in the widths, which therefore add up to 24.
        const QString barred = "┃A" + sp(7) + "┃B" + sp(7) + "┃C" + sp(7) + "┃";
        QTest::newRow("head grid: room for the bars") << table << qint64(2) << 32 << QList<F>{a, b, c} << false
                                                      << QList<int>{8, 8, 8} << barred;
        QTest::newRow("full grid") << table << qint64(3) << 32 << QList<F>{a, b, c} << false << QList<int>{8, 8, 8}
                                   << barred;
        // The border counts on table rows; with the same value a text row leaves its full 32
        // columns to the cells.
        QTest::newRow("a text row has no bars") << text << qint64(3) << 32 << QList<F>{a, b} << false
                                                << QList<int>{16, 16} << "A" + sp(15) + "B" + sp(15);
        QTest::newRow("right") << text << qint64(0) << 8 << QList<F>{F{.value = "ABCDE", .align = 2}} << false
                               << QList<int>{8} << "   ABCDE";
        // An odd remainder puts the extra blank in front: 8 - 5 = 3 gives 2 before and 1 after,
        // and in the next case the single spare column goes before the text.
        QTest::newRow("centre, 3 to spare") << text << qint64(0) << 8 << QList<F>{F{.value = "ABCDE", .align = 1}}
                                            << false << QList<int>{8} << "  ABCDE ";
        QTest::newRow("centre, 1 to spare") << text << qint64(0) << 8 << QList<F>{F{.value = "ABCDEFG", .align = 1}}
                                            << false << QList<int>{8} << " ABCDEFG";
        // Two wide characters fill 4 columns, so 2 blanks go on either side; counting characters
        // would give 3.
        QTest::newRow("centre, wide text") << text << qint64(0) << 8 << QList<F>{F{.value = "货品", .align = 1}}
                                           << false << QList<int>{8} << "  货品  ";
        // With width 1 the blanks print double as well: AB takes 4 columns and the other 4 need 2
        // blanks.
        QTest::newRow("double width pads half") << text << qint64(0) << 8 << QList<F>{F{.value = "AB", .width = 1}}
                                                << false << QList<int>{8} << "AB  ";
        // With wrap 1 the cell is cut: 6 columns hold three wide characters and the rest of the
        // name is dropped.
        QTest::newRow("cut") << text << qint64(0) << 12
                             << QList<F>{F{.value = "货品名称ABC", .wrap = 1}, F{.value = "X"}} << false
                             << QList<int>{6, 6} << "货品名X     ";
        // The 20 narrow characters leave 12 columns, room for 6 of the 10 wide ones.
        QTest::newRow("a long text prints what fits")
            << text << qint64(0) << 32 << QList<F>{F{.value = QString(20, u'A') + QString(10, QChar(0x4E2D))}}
            << false << QList<int>{32} << QString(20, u'A') + QString(6, QChar(0x4E2D));
        // The repeating cell takes the full 32 columns although both flexes are equal, and the
        // cell after it still gets 1. Beside a divider the widths therefore add up to 33, more
        // than the line has.
        QTest::newRow("divider of -") << text << qint64(0) << 32
                                      << QList<F>{F{.value = "-", .style = "循环字符"}, F{.value = "x"}} << false
                                      << QList<int>{32, 1} << QString(32, u'-') + "x";
        QTest::newRow("divider of a wide character")
            << text << qint64(0) << 32 << QList<F>{F{.value = "━", .style = "循环字符"}} << false << QList<int>{32}
            << QString(16, QChar(0x2501));
        // 合计 takes 4 columns as it stands and dashes fill the remaining 6; the value 120 must not
        // show in template mode.
        QTest::newRow("editors show a bound value as dashes")
            << text << qint64(0) << 10 << QList<F>{F{.type = "field", .value = "120", .exValue = "合计"}} << true
            << QList<int>{10} << "合计------";
        QTest::newRow("a bill shows ex_value and the value")
            << text << qint64(0) << 10 << QList<F>{F{.type = "field", .value = "120", .exValue = "合计"}} << false
            << QList<int>{10} << "合计120   ";
        QTest::newRow("a field without value prints nothing")
            << text << qint64(0) << 8 << QList<F>{F{.unset = true}, F{.type = "qrcode", .unset = true}} << false
            << QList<int>{4, 4} << sp(8);
        // The 200 of a picture is not a character width: the cell keeps its 8 columns, and its
        // text is empty, without even the padding.
        QTest::newRow("a picture prints no text")
            << text << qint64(0) << 8 << QList<F>{F{.type = "image", .value = "template/1/a.png", .width = 200}}
            << false << QList<int>{8} << "";
        // Mended: a flex below 1 counts 1 (no NaN shares, no negative widths).
        QTest::newRow("flex 0 counts 1") << text << qint64(0) << 32
                                         << QList<F>{F{.value = "A", .flex = 0}, F{.value = "B", .flex = -3}} << false
                                         << QList<int>{16, 16} << "A" + sp(15) + "B" + sp(15);
        // Mended: rounding that overruns the line is taken from the widest cells.
        QList<F> twenty;
        // 32 / 20 = 1.6 rounds to 2, and 20 cells of 2 would need 40 columns. The 8 too many come
        // off the last 8 cells, one each, which leaves 12 * 2 + 8 * 1 = 32.
        for (int i = 0; i < 20; ++i)
            twenty << F{.value = "x"};
        QList<int> twentyWidths;
        for (int i = 0; i < 20; ++i)
            twentyWidths << (i < 12 ? 2 : 1);
        QTest::newRow("20 cells on 32 columns") << text << qint64(0) << 32 << twenty << false << twentyWidths
                                                << QString("x ").repeated(12) + QString(8, u'x');
        // Mended: a cut never splits a surrogate pair.
        QTest::newRow("cut before a surrogate pair")
            << text << qint64(0) << 6 << QList<F>{F{.value = "😀😀", .wrap = 1}} << false << QList<int>{6}
            << "😀  ";
        // An emoji is two UTF-16 units and counts 4 columns here, so a second one would reach 8
        // and does not fit in 6. Going by units, a third unit would fit and leave half a pair. The
        // free 6 - 4 = 2 columns are blanks.
        QTest::newRow("wrap before a surrogate pair")
            << text << qint64(0) << 6 << QList<F>{F{.value = "😀😀"}} << false << QList<int>{6} << "😀  ";
    }
    // QTEST compares with the data column of the given name, so the expected widths and line are
    // not fetched here.
    void lineOfCells() {
        QFETCH(QString, rowType);
        QFETCH(qint64, border);
        QFETCH(int, columns);
        QFETCH(QList<F>, fields);
        QFETCH(bool, templateMode);
        const QList<PrintCell> cells = layOut(rowType, border, fields, columns, templateMode);
        QTEST(widthsOf(cells), "widths");
        QTEST(lineText(cells), "line");
    }

    // A wrapped cell leaves its rest for continuation lines, every column
    // present; a wide character in a one-column cell leaves the cell blank.
    void continuationLines_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<F>>("fields");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("more");
        QTest::newRow("wrapped name") << 6 << QList<F>{F{.value = "货品名称"}} << "货品名" << QStringList{"称    "};
        // Two cells of 6 columns. The second line is blank under x and keeps the right alignment
        // of the name: 6 + 4 blanks, then 称.
        QTest::newRow("every column on the continuation")
            << 12 << QList<F>{F{.value = "x"}, F{.value = "货品名称", .align = 2}} << "x     货品名"
            << QStringList{"          称"};
        // 1234 would start in the last column and be broken, so it moves on whole. The blank after
        // it opens the third line.
        QTest::newRow("three lines") << 4 << QList<F>{F{.value = "AB 1234 CD"}} << "AB  "
                                     << QStringList{"1234", " CD "};
        // A number or code goes whole to the next line; one wider than its cell
        // stays whole on paper, where the drawing narrows it.
        QTest::newRow("a phone number kept whole")
            << 12 << QList<F>{F{.value = "电话：0571-86881234"}} << "电话：      " << QStringList{"0571-86881234"};
        QTest::newRow("a price kept whole") << 8 << QList<F>{F{.value = "单价188.5"}} << "单价    " << QStringList{"188.5   "};
        // The phone number above has 13 characters on 12 columns, and this code 9 on 4; both lines
        // come out wider than the paper width set, with nothing carried over.
        QTest::newRow("a code wider than its cell") << 4 << QList<F>{F{.value = "NZ1029/01"}} << "NZ1029/01"
                                                    << QStringList{};
        // 中 needs two columns and would find the same single column on a further line, so it is
        // dropped and not carried.
        QTest::newRow("wide character in one column")
            << 2 << QList<F>{F{.value = "中"}, F{.value = "x"}} << " x" << QStringList{};
    }
    void continuationLines() {
        QFETCH(int, columns);
        QFETCH(QList<F>, fields);
        PrintModel &m = PrintModel::instance();
        // With two lines already in the table the next one gets index 2. The list has to be filled
        // before layOut, which produces the continuation lines checked below.
        m.tableRowList = {std::make_shared<PrintRow>(), std::make_shared<PrintRow>()};
        const QList<PrintCell> cells = layOut(QStringLiteral("table"), 0, fields, columns);
        QTEST(lineText(cells), "line");
        QStringList more;
        for (const AppendRow &r : m.appendRowList) {
            QCOMPARE(r.idx, 2); // the index the line gets among the table's lines
            QCOMPARE(r.cells.size(), cells.size());
            more << lineText(r.cells);
        }
        QTEST(more, "more");
    }

    // Bound fields take the module's value as text, write it into the
    // template's field, and print "" for what the data lacks.
    void boundFields_data() {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("integer") << "bill" << "count" << "5";
        // 5.0 loses its end zero here; endZerosKept turns the setting on and gets 5.0.
        QTest::newRow("whole real") << "bill" << "sum_total" << "5";
        QTest::newRow("real") << "bill" << "discount" << "0.85";
        QTest::newRow("text") << "bill" << "code" << "XS001";
        QTest::newRow("null") << "bill" << "comment" << "";
        QTest::newRow("missing key") << "bill" << "no_such_key" << "";
        QTest::newRow("missing module") << "warehouse_ex" << "name" << "";
        // goods is an array, so the lookup gives an empty text and not the name of its first
        // entry.
        QTest::newRow("module that is a list") << "goods" << "name" << "";
    }
    void boundFields() {
        QFETCH(QString, entity);
        QFETCH(QString, key);
        PrintModel &m = PrintModel::instance();
        m.maxCharLength = 16;
        m.moduleData = Json::parse(R"({"bill": {"count": 5, "sum_total": 5.0, "discount": 0.85, "code": "XS001",
                                                "comment": null}, "goods": [{"name": "T恤"}]})");
        PrtTemplateData t;
        PrtTemplateDataRow r;
        r.rowType = QStringLiteral("text");
        PrtTemplateDataRowField f; // stored without "value"
        f.type = QStringLiteral("field");
        f.style = PrintStyle::plain;
        f.entity = entity;
        f.key = key;
        r.field = {f};
        t.row = {r};
        m.printTemplate = PrintTemplate::fromRecord(t);
        m.buildPrintRowList();
        QCOMPARE(m.printRowList.size(), 1);
        QFETCH(QString, value);
        // The blanks are counted in columns: XS001 leaves 16 - 5 = 11, and an empty value a blank
        // line of 16.
        QCOMPARE(lineText(*m.printRowList[0]), value + sp(16 - columnsOf(value)));
        QCOMPARE(m.printTemplate.rows[0]->fields[0]->value.get(), value);
    }

    // The kept end zeros of the firm show in bound values.
    void endZerosKept() {
        // The last argument keeps the end zeros. The real then prints with one decimal and the
        // integer without, so the text depends on the kind of the JSON number and not just on its
        // value.
        billtest::setFirmDecimals(2, 2, 2, 2, true);
        QCOMPARE(PrintModel::valueText(Json(5.0)), QStringLiteral("5.0"));
        QCOMPARE(PrintModel::valueText(Json(5)), QStringLiteral("5"));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after the class,
// as the next line does.
KELVO_TEST_CLASS(TestRowLayout);
#include "tst_row_layout.moc"
