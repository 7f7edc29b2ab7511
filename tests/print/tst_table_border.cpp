/*
 * Checks the frames of tables: the rules at the top, under the title, between goods and at the
 * bottom, the bars between cells, and the joins where they meet. layBordered stores the data in
 * the model, lays a table row over it and returns the lines, which are compared as text. Border 0
 * draws nothing, 1 plain rules, 2 a grid with a rule under the title, and 3 rules between the
 * goods as well.
 */
#include "print_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace printtest;

namespace {

// One ━ fills two columns, so h(4) spans a cell of 8 and h(16) a full line of 32.
QString h(int n) { return QString(n, QChar(0x2501)); } // ━

// Without subEntity the column belongs to the goods itself, with it to the goods' sub-list, and
// the style text is chosen to agree. wrap is 1 by default, which cuts a long value to one line.
F col(const QString &key, const QString &title, qint64 wrap = 1, const QString &subEntity = {},
      const QString &pivotKey = {}) {
    return F{.type = "field", .wrap = wrap, .style = subEntity.isEmpty() ? "一级明细" : "二级明细", .entity = "goods",
             .key = key, .subEntity = subEntity, .pivotKey = pivotKey, .title = title};
}

QList<PrintRowPtr> layBordered(qint64 style, qint64 border, const QList<F> &fields, Json data, int columns = 32) {
    PrintModel &m = PrintModel::instance();
    m.maxCharLength = columns;
    auto line = std::make_shared<PrintRow>();
    line->templateRow = row(QStringLiteral("table"), fields, border, style);
    line->templateRow->data.rowTableHideTitle = false;
    // The list goes into the model first and is passed from there, because the layout also writes
    // into the list it is given.
    m.moduleData["example"] = std::move(data);
    return m.buildTableData(line, m.moduleData["example"]);
}

} // namespace

class TestTableBorder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        resetEngine();
        billtest::setGarmentShop();
    }
    void cleanup() { resetEngine(); }

    void borders_data() {
        QTest::addColumn<qint64>("style");
        QTest::addColumn<qint64>("border");
        QTest::addColumn<QList<F>>("fields");
        QTest::addColumn<Json>("data");
        QTest::addColumn<QStringList>("lines");
        const QList<F> three{col("name", "货品名称"), col("qty", "数量"), col("total", "金额")};
        const Json goods = PrintModel::initExampleData();
        // Four bars of two columns leave 24 of the 32, so 8 for each column, and 货品名称 fills its
        // cell exactly.
        const QString title = "┃货品名称┃数量    ┃金额    ┃";
        const QString a = "┃货品名称┃5       ┃50      ┃", b = "┃B货品   ┃3       ┃30      ┃";
        const QString top = "┏" + h(4) + "┳" + h(4) + "┳" + h(4) + "┓";
        const QString cross = "┣" + h(4) + "╋" + h(4) + "╋" + h(4) + "┫";
        const QString bottom = "┗" + h(4) + "┻" + h(4) + "┻" + h(4) + "┛";

        QTest::newRow("head") << qint64(0) << qint64(2) << three << goods
                              << QStringList{top, title, cross, a, b, bottom};
        QTest::newRow("full") << qint64(0) << qint64(3) << three << goods
                              << QStringList{top, title, cross, a, cross, b, bottom};
        // One column has two bars, so 32 - 4 = 28 columns or h(14), and the name is cut after 14
        // wide characters.
        QTest::newRow("full, one column") << qint64(0) << qint64(3) << QList<F>{col("name", "货品名称")} << goods
                                          << QStringList{"┏" + h(14) + "┓", "┃货品名称" + sp(20) + "┃",
                                                         "┣" + h(14) + "┫", "┃货品名称（打印示例）特别长的┃",
                                                         "┣" + h(14) + "┫", "┃B货品" + sp(23) + "┃",
                                                         "┗" + h(14) + "┛"};
        // Border 1 gives the even widths 10, 10 and 12, so five wide characters fill the name
        // cell. No rule stands between the goods.
        QTest::newRow("rules") << qint64(0) << qint64(1) << three << goods
                               << QStringList{h(16), "货品名称  数量      金额        ", h(16),
                                              "货品名称（5         50          ",
                                              "B货品     3         30          ", h(16)};
        // Border 0 gives 11, 11 and 10. A sixth wide character would need columns 11 and 12, so
        // column 11 stays blank.
        QTest::newRow("none") << qint64(0) << qint64(0) << three << goods
                              << QStringList{"货品名称   数量       金额      ", "货品名称（ 5          50        ",
                                             "B货品      3          30        "};
        // A continuation line stays with its line, above the border under it.
        QList<F> wrapped = three;
        // With wrap 0 the name runs on, four wide characters a line, which makes four continuation
        // lines.
        wrapped[0].wrap = 0;
        QTest::newRow("full with a wrapped name")
            << qint64(0) << qint64(3) << wrapped << goods
            << QStringList{top, title, cross, a, "┃（打印示┃" + sp(8) + "┃" + sp(8) + "┃",
                           "┃例）特别┃" + sp(8) + "┃" + sp(8) + "┃", "┃长的测试┃" + sp(8) + "┃" + sp(8) + "┃",
                           "┃123     ┃" + sp(8) + "┃" + sp(8) + "┃", cross, b, bottom};
        // Level tables: breakdown lines have no inner bars; the joins turn to meet them.
        Json one = goods;
        // Leaves the first goods, the one with colours and sizes.
        one.erase(1);
        const QList<F> level{col("name", "货品名称"), col("color_name", "颜色", 1, "item_list", "color_id"),
                             col("size_name", "尺码", 1, "item_list", "size_id"), col("qty", "数量", 1, "item_list"),
                             col("total", "金额", 1, "item_list")};
        // A breakdown line runs across 32 - 4 = 28 columns without inner bars. The rule above it
        // has ┻, where the bars of the colour line end, and the rule below it ┳, where those of
        // the next line begin. The table ends on a breakdown, so its bottom rule has no joins.
        const QString up = "┣" + h(4) + "┻" + h(4) + "┻" + h(4) + "┫";
        const QString down = "┣" + h(4) + "┳" + h(4) + "┳" + h(4) + "┫";
        QTest::newRow("full on a level table")
            << qint64(2) << qint64(3) << level << one
            << QStringList{top, "┃货品名称┃5       ┃50      ┃", cross, "┃红色    ┃3       ┃30      ┃", up,
                           "┃大x1，中x1，小x1，" + sp(10) + "┃", down, "┃白色    ┃2       ┃20      ┃", up,
                           "┃小x2，" + sp(22) + "┃", "┗" + h(14) + "┛"};
        // Mended: the joins follow the columns even when the first line is a full-width one.
        QList<F> expanded{col("name", "货品名称", 2), col("qty", "数量"), col("total", "金额")};
        // With wrap 2 the name prints across the table and the numbers follow below it, after a
        // rule. The crosses keep their ╋ beside the full-width lines, unlike on a level table.
        QTest::newRow("first line full width")
            << qint64(0) << qint64(3) << expanded << goods
            << QStringList{top, title, cross, "┃货品名称（打印示例）特别长的┃", "┃测试123" + sp(21) + "┃", cross,
                           "┃" + sp(8) + "┃5       ┃50      ┃", cross, "┃B货品" + sp(23) + "┃", cross,
                           "┃" + sp(8) + "┃3       ┃30      ┃", bottom};
    }
    void borders() {
        QFETCH(qint64, style);
        QFETCH(qint64, border);
        QFETCH(QList<F>, fields);
        QFETCH(Json, data);
        const QList<PrintRowPtr> rows = layBordered(style, border, fields, data);
        QTEST(linesOf(rows), "lines");
        for (const PrintRowPtr &r : rows)
            QCOMPARE(columnsOf(lineText(*r)), 32);
        // The outer rules carry flags of their own, which are checked for the grid borders 2 and
        // 3.
        if (border >= 2) {
            QVERIFY(rows.first()->startTableLine);
            QVERIFY(rows.last()->endTableLine);
        }
    }

    // Mended: with the title hidden and an expanded name first, the widths of
    // the joins still come from the table's columns.
    void jointsWithoutTitle() {
        PrintModel &m = PrintModel::instance();
        m.maxCharLength = 32;
        auto line = std::make_shared<PrintRow>();
        // With the title hidden, the line under the top rule is the full-width name, whose one
        // cell has no inner bars to follow. The rule must still show two ┳, from the three columns
        // of 8.
        line->templateRow = row(QStringLiteral("table"), {col("name", "货品名称", 2), col("qty", "数量"), col("total", "金额")}, 3, 0);
        line->templateRow->data.rowTableHideTitle = true;
        m.moduleData["example"] = PrintModel::initExampleData();
        const QStringList lines = linesOf(m.buildTableData(line, m.moduleData["example"]));
        QCOMPARE(lines.first(), "┏" + h(4) + "┳" + h(4) + "┳" + h(4) + "┓");
        QCOMPARE(lines.last(), "┗" + h(4) + "┻" + h(4) + "┻" + h(4) + "┛");
    }
};

KELVO_TEST_CLASS(TestTableBorder);
#include "tst_table_border.moc"
