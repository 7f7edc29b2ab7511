/*
 * Checks how a goods list becomes the text lines of a table in the three layouts chosen by style:
 * 0 prints goods by goods, 1 goes down to the SKUs, and 2 prints goods with colour groups and size
 * breakdowns. layTable puts the list into the shared PrintModel, has buildTableData lay it out and
 * returns the template line with the text. Some tests then read what the layout left in the field
 * counts, the module data or tableRowList, so those reads must come before another layTable call.
 * The engine is reset around each test because of that shared state.
 */
#include "print_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace printtest;

namespace {


// Table columns of the goods list.
F item(const QString &key, const QString &title, qint64 flex = 1, qint64 wrap = 0) {
    // wrap decides what happens to the value: 0 runs on to continuation lines, 1 is cut, 2 prints
    // on a line of its own across the table, and 3 goes below the goods as title and value.
    return F{.type = "field", .flex = flex, .wrap = wrap, .style = "一级明细", .entity = "goods", .key = key, .title = title};
}
// A column over item_list, the SKUs under a goods. pivotKey names the id by which SKUs are grouped
// in a level table or set side by side.
F sub(const QString &key, const QString &title, qint64 flex = 1, const QString &pivotKey = {}) {
    return F{.type = "field", .flex = flex, .style = "二级明细", .entity = "goods", .key = key, .subEntity = "item_list",
             .pivotKey = pivotKey, .title = title};
}

// The template line is kept beside the text because the layout records the column counts in its
// fields, where columnCounts reads them.
struct Table {
    PrintRowPtr line;
    QStringList lines;
};

// The table row laid out over the data on `columns` (36: the 80 mm roll at size 11).
Table layTable(qint64 style, const QList<F> &fields, Json data, int columns = 36, qint64 border = 0,
               std::optional<bool> hideTitle = false, qint64 firstRowHeight = 0) {
    PrintModel &m = PrintModel::instance();
    m.maxCharLength = columns;
    auto line = std::make_shared<PrintRow>();
    line->templateRow = row(QStringLiteral("table"), fields, border, style);
    // Three states count here: false shows the title, true hides it, and an empty optional, as
    // from a template without the key, hides it too.
    line->templateRow->data.rowTableHideTitle = hideTitle;
    line->templateRow->data.firstRowHeight = firstRowHeight;
    // data came in by value, so what the layout writes into the list lands in the model's copy,
    // and a caller can lay the same list out again.
    m.moduleData["example"] = std::move(data);
    const QList<PrintRowPtr> rows = m.buildTableData(line, m.moduleData["example"]);
    return {line, linesOf(rows)};
}

Json example() { return PrintModel::initExampleData(); }

// The example goods as a purchase shows them to a user without the cost-price right.
Json masked() {
    // The four money keys become text on the goods and on its SKUs alike, while qty stays a
    // number. Quantities can still be summed, and the money columns meet strings.
    Json data = example();
    for (Json &g : data) {
        for (const char *k : {"price", "cart_price", "total", "cart_total"})
            g[k] = "**";
        for (Json &s : g["item_list"])
            for (const char *k : {"price", "cart_price", "total", "cart_total"})
                s[k] = "**";
    }
    return data;
}

} // namespace

class TestTableLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        resetEngine();
        billtest::setGarmentShop();
    }
    void cleanup() { resetEngine(); }

    void tables_data() {
        QTest::addColumn<qint64>("style");
        QTest::addColumn<QList<F>>("fields");
        QTest::addColumn<Json>("data");
        QTest::addColumn<int>("columns");
        QTest::addColumn<std::optional<bool>>("hideTitle");
        QTest::addColumn<QStringList>("lines");
        const std::optional<bool> shown = false, hidden = true, absent;

        // 36 / 3 = 12 columns each, so the name wraps after 6 wide characters and needs three
        // lines. The colours of the SKUs are joined in one cell without repeats: red stands on
        // three SKUs and prints once.
        QTest::newRow("total: one line per goods, continuation lines")
            << qint64(0) << QList<F>{item("name", "货品名称"), sub("color_name", "颜色"), item("qty", "数量")}
            << example() << 36 << shown
            << QStringList{"货品名称" + sp(4) + "颜色" + sp(8) + "数量" + sp(8),
                           "货品名称（打红色,白色" + sp(3) + "5" + sp(11), "印示例）特别" + sp(24),
                           "长的测试123" + sp(25), "B货品" + sp(7) + sp(12) + "3" + sp(11)};

        // A bottom line writes the value in its plain form: a whole real keeps ".0".
        QTest::newRow("total: a bottom column")
            << qint64(0) << QList<F>{item("name", "货品名称", 2, 1), item("qty", "数量"), item("price", "单价", 1, 3)}
            << example() << 36 << shown
            << QStringList{"货品名称" + sp(10) + "数量" + sp(5) + sp(9),
                           "货品名称（打印示例5" + sp(8) + sp(9), "单价：10.0" + sp(26),
                           "B货品" + sp(13) + "3" + sp(8) + sp(9), "单价：10.0" + sp(26)};

        // Five shares: 36 * 2 / 5 = 14.4 gives 14, 36 / 5 = 7.2 gives 7 twice, and the last column
        // takes the remaining 8. The name prints on the goods' first SKU line and is blank on
        // those after it.
        const QList<F> detail{item("name", "货品名称", 2, 1), sub("color_name", "颜色"), sub("size_name", "尺码"),
                              sub("qty", "数量")};
        QTest::newRow("detail: one line per SKU")
            << qint64(1) << detail << example() << 36 << shown
            << QStringList{"货品名称" + sp(6) + "颜色   尺码   数量    ",
                           "货品名称（打印红色   大     1       ",
                           sp(14) + "红色   中     1       ",
                           sp(14) + "红色   小     1       ",
                           sp(14) + "白色   小     2       ",
                           "B货品" + sp(9) + sp(14) + "1       ",
                           sp(14) + sp(14) + "2       "};

        QList<F> withRemark = detail;
        withRemark[0].flex = 2;
        // A bottom column still takes its share of the width: 36 / 6 = 6 columns that stay blank
        // in the title and on the SKU lines. Its text comes once a goods, after the last SKU.
        withRemark << item("comment", "备注", 1, 3);
        QTest::newRow("detail: a bottom column after the goods")
            << qint64(1) << withRemark << example() << 36 << shown
            << QStringList{"货品名称" + sp(4) + "颜色  尺码  数量  " + sp(6),
                           "货品名称（打红色  大    1     " + sp(6),
                           sp(12) + "红色  中    1     " + sp(6),
                           sp(12) + "红色  小    1     " + sp(6),
                           sp(12) + "白色  小    2     " + sp(6),
                           "备注：备注1" + sp(25),
                           "B货品" + sp(7) + sp(12) + "1     " + sp(6),
                           sp(12) + sp(12) + "2     " + sp(6),
                           "备注：备注2" + sp(25)};

        Json gift = example();
        // Marks the second SKU as a gift. Its name cell would be blank, as it is not the goods'
        // first line, and takes the mark instead: 6 columns and 8 blanks.
        gift[0]["item_list"][1]["cart_state"] = 1;
        QTest::newRow("detail: a gift line is marked")
            << qint64(1) << detail << gift << 36 << hidden
            << QStringList{"货品名称（打印红色   大     1       ",
                           "--赠--" + sp(8) + "红色   中     1       ",
                           sp(14) + "红色   小     1       ",
                           sp(14) + "白色   小     2       ",
                           "B货品" + sp(9) + sp(14) + "1       ",
                           sp(14) + sp(14) + "2       "};

        // The pivot column becomes one column a size, so there are 2 + 3 * 1 = 5 shares and the
        // widths 14, 7, 7 and 8. The goods' first line carries its name and the sizes in place of
        // a title. The quantities follow, red on one line and white on the next. The second goods
        // has no sizes, so the lines under its name stay blank.
        F pivot = sub("size_name", "尺码", 1, "size_id");
        pivot.style = "横排展示";
        QTest::newRow("detail with sizes across: no title line")
            << qint64(1) << QList<F>{item("name", "货品名称", 2, 1), pivot} << example() << 36 << shown
            << QStringList{"货品名称（打印大     中     小      ",
                           sp(14) + "1      1      1       ",
                           sp(14) + sp(14) + "2       ",
                           "B货品" + sp(9) + sp(22),
                           sp(36),
                           sp(36)};

        // Colour and size get no column here: the colour prints in the name column and the sizes
        // in the breakdown line. That leaves 1 + 3 + 1 + 1 = 6 shares of 6 columns. The running
        // number counts goods and colour lines together, 1 to 4, and passes over the breakdowns.
        // The second goods has no colours and so no group lines.
        const QList<F> level{item("row_no", "序号"), item("name", "货品名称", 3, 1), sub("color_name", "颜色", 1, "color_id"),
                             sub("size_name", "尺码", 1, "size_id"), sub("qty", "数量"), sub("price", "单价")};
        QTest::newRow("level: goods, colour groups, size breakdown")
            << qint64(2) << level << example() << 36 << shown
            << QStringList{"1     货品名称（打印示例5     10    ",
                           "2     红色" + sp(14) + "3     10    ",
                           "大x1，中x1，小x1，" + sp(18),
                           "3     白色" + sp(14) + "2     10    ",
                           "小x2，" + sp(30),
                           "4     B货品" + sp(13) + "3     10    "};
        Json prices = example();
        // One of the three red SKUs now costs 12, so the red group shows its lowest and highest
        // price, 10~12. The goods' line keeps the goods' own price of 10.
        prices[0]["item_list"][1]["price"] = 12.0;
        QTest::newRow("level: a price range")
            << qint64(2) << level << prices << 36 << shown
            << QStringList{"1     货品名称（打印示例5     10    ",
                           "2     红色" + sp(14) + "3     10~12 ",
                           "大x1，中x1，小x1，" + sp(18),
                           "3     白色" + sp(14) + "2     10    ",
                           "小x2，" + sp(30),
                           "4     B货品" + sp(13) + "3     10    "};
        // Mended: group sums add in exact decimal.
        Json tenths = example();
        // As binary doubles 0.1 + 0.2 is 0.30000000000000004, while the group has to print 0.3.
        // The SKU set to 0 is left out of the breakdown. The goods' line still says 5, because it
        // prints the goods' own qty and not a sum.
        tenths[0]["item_list"][0]["qty"] = 0.1;
        tenths[0]["item_list"][1]["qty"] = 0.2;
        tenths[0]["item_list"][2]["qty"] = 0;
        tenths.erase(1);
        QTest::newRow("level: exact sums")
            << qint64(2) << level << tenths << 36 << shown
            << QStringList{"1     货品名称（打印示例5     10    ",
                           "2     红色" + sp(14) + "0.3   10    ",
                           "大x0.1，中x0.2，" + sp(20),
                           "3     白色" + sp(14) + "2     10    ",
                           "小x2，" + sp(30)};
        // Mended: hidden cost prices cannot be summed or ranged; the groups show the mask.
        QTest::newRow("level of a masked purchase")
            << qint64(2) << QList<F>{item("name", "货品名称", 3, 1), sub("color_name", "颜色", 1, "color_id"),
                                     sub("size_name", "尺码", 1, "size_id"), sub("qty", "数量"), sub("price", "单价"),
                                     sub("total", "金额")}
            << masked() << 36 << shown
            << QStringList{"货品名称（打印示例5     **    **    ",
                           "红色" + sp(14) + "3     **    **    ",
                           "大x1，中x1，小x1，" + sp(18),
                           "白色" + sp(14) + "2     **    **    ",
                           "小x2，" + sp(30),
                           "B货品" + sp(13) + "3     **    **    "};
        // Seven shares: 36 * 2 / 7 gives 10 for the name, the sizes and the price get 5 each, and
        // the last column takes 36 - 30 = 6. The titles of price and total stand on the first line
        // of both goods, also of the one without sizes.
        F maskedPivot = pivot;
        QTest::newRow("sizes across of a masked purchase")
            << qint64(1) << QList<F>{item("name", "货品名称", 2, 1), maskedPivot, sub("price", "单价"), sub("total", "金额")}
            << masked() << 36 << shown
            << QStringList{"货品名称（大   中   小   单价 金额  ",
                           sp(10) + "1    1    1    **   **    ",
                           sp(10) + sp(10) + "2    **   **    ",
                           "B货品" + sp(5) + sp(15) + "单价 金额  ",
                           sp(25) + "**   **    ",
                           sp(25) + "**   **    "};

        // The next cases vary the title alone. It is left out when hidden, when its key is absent,
        // and on a level table that has goods; a level table with an empty list prints nothing but
        // the title.
        const QList<F> total{item("name", "货品名称", 1, 1), item("qty", "数量")};
        QTest::newRow("hidden title") << qint64(0) << total << example() << 32 << hidden
                                      << QStringList{"货品名称（打印示5" + sp(15), "B货品" + sp(11) + "3" + sp(15)};
        QTest::newRow("no title key") << qint64(0) << total << example() << 32 << absent
                                      << QStringList{"货品名称（打印示5" + sp(15), "B货品" + sp(11) + "3" + sp(15)};
        QTest::newRow("level with data: no title") << qint64(2) << total << example() << 32 << shown
                                                   << QStringList{"货品名称（打印示5" + sp(15), "B货品" + sp(11) + "3" + sp(15)};
        QTest::newRow("empty list: the title alone")
            << qint64(2) << total << Json::array() << 32 << shown << QStringList{"货品名称" + sp(8) + "数量" + sp(12)};
        // An entry whose is_select is false gets no line. Entries without that key do print, as
        // the lists in repeatedValues show.
        QTest::newRow("an expense line not used")
            << qint64(0) << QList<F>{item("name", "项目"), item("money", "金额")}
            << Json::parse(R"([{"name": "房租", "money": 3000.0, "is_select": false},
                              {"name": "运费", "money": 20.5, "is_select": true}])")
            << 32 << shown << QStringList{"项目" + sp(12) + "金额" + sp(12), "运费" + sp(12) + "20.5" + sp(12)};
        // The name has the full 32 columns: 16 wide characters, then 123 on a second line. The
        // quantity follows below in its usual place, after the 16 columns of the name.
        QTest::newRow("expand: the name on a line of its own, wrapped")
            << qint64(0) << QList<F>{item("name", "货品名称", 1, 2), item("qty", "数量")} << example() << 32 << hidden
            << QStringList{"货品名称（打印示例）特别长的测试", "123" + sp(29), sp(16) + "5" + sp(15),
                           "B货品" + sp(27), sp(16) + "3" + sp(15)};
    }
    void tables() {
        QFETCH(qint64, style);
        QFETCH(QList<F>, fields);
        QFETCH(Json, data);
        QFETCH(int, columns);
        QFETCH(std::optional<bool>, hideTitle);
        QTEST(layTable(style, fields, data, columns, 0, hideTitle).lines, "lines");
    }

    // A value met again lays out as the first time: 1 and 1.0 stay apart where
    // end zeros are kept, and a long name wraps onto its own lines each time.
    void repeatedValues() {
        billtest::setFirmDecimals(2, 2, 2, 2, true);
        const QString name = QStringLiteral("很长的货品名称很长的货品名称");
        Json data = Json::array();
        // The third value has to print like the first although an equal real was laid out between
        // them.
        for (const Json &qty : {Json(1), Json(1.0), Json(1)})
            data.push_back({{"name", "甲"}, {"qty", qty}});
        for (int i = 0; i < 2; ++i)
            data.push_back({{"name", name.toStdString()}, {"qty", 2}});
        // Eight wide characters fill the 16 columns of the name with the quantity beside them. The
        // other six go to the next line with 4 blanks, beside an empty quantity cell.
        const QStringList once{name.left(8) + "2" + sp(15), name.mid(8) + sp(4) + sp(16)};
        QCOMPARE(layTable(0, {item("name", "货品"), item("qty", "数量")}, data, 32, 0, true).lines,
                 (QStringList{"甲" + sp(14) + "1" + sp(15), "甲" + sp(14) + "1.0" + sp(13), "甲" + sp(14) + "1" + sp(15)}
                  + once + once));
    }

    // A long bill's table, whose values outnumber what the layout keeps at
    // hand, lays out each goods' lines as a table of that goods alone does.
    void longTableAsGoodsAlone() {
        billtest::setFirmDecimals(2, 2, 2, 2, true);
        const QList<F> fields{item("name", "货品", 3, 1), sub("color_name", "颜色"), sub("size_name", "尺码"),
                              sub("qty", "数量"), sub("price", "单价", 2)};
        const char *colours[] = {"黑色", "白色", "藏青", "卡其", "酒红", "浅灰", "米白"};
        Json data = Json::array();
        // 300 goods with 3 SKUs each. The remainders by 7, 9, 11 and 13 let colours, sizes,
        // quantities and prices come back in changing combinations, so values met long before turn
        // up again.
        for (int i = 0; i < 300; ++i) {
            Json skus = Json::array();
            for (int k = 0; k < 3; ++k) {
                // Integers beside equal reals, which print with their end zeros.
                const Json qty = (i + k) % 4 == 0 ? Json(double((i + k) % 11)) : Json((i + k) % 11);
                // For example, i + k = 1 gives the integer 1 and i + k = 12 the real 1.0, so both
                // written forms of one value occur in the table.
                skus.push_back({{"color_name", colours[(i * 3 + k) % 7]}, {"size_name", std::to_string(36 + (i + k) % 9)},
                                {"qty", qty}, {"price", 10 + (i % 13) * 0.5}});
            }
            // Every fifth name takes 23 columns before its number. Six bars leave 48 - 12 = 36
            // columns, of which the name has 3 shares in 8, about 13, so these names are cut while
            // the short ones fit.
            const std::string name = i % 5 == 0 ? "加长款纯棉圆领短袖T恤衫" + std::to_string(i) : "T恤" + std::to_string(i);
            data.push_back({{"name", name}, {"item_list", skus}});
        }
        // Between the top rule and title and the bottom rule: a rule and a line a SKU.
        const auto body = [](const QStringList &lines) { return lines.mid(2, lines.size() - 3); };
        QStringList alone;
        // A goods alone gives 9 lines: top rule, title, a rule and a line for each of 3 SKUs, and
        // the bottom rule. body keeps the 6 in the middle, and as each SKU brings the rule above
        // it, the pieces join up like one long table. This needs the title shown, which is
        // layTable's default.
        for (const Json &goods : data)
            alone += body(layTable(1, fields, Json::array({goods}), 48, 3).lines);
        QCOMPARE(body(layTable(1, fields, data, 48, 3).lines), alone);
    }

    // The pivot column's count is the number of its columns; others 1.
    void columnCounts() {
        F pivot = sub("size_name", "尺码", 1, "size_id");
        pivot.style = "横排展示";
        const Table t = layTable(1, {item("name", "货品名称"), pivot}, example());
        QCOMPARE(t.line->templateRow->fields[0]->count, 1);
        QCOMPARE(t.line->templateRow->fields[1]->count, 3);
        // The sub-lists are sorted and given their pivot entries in place.
        const Json &a = PrintModel::instance().moduleData["example"][0];
        // horzList holds an entry for each size in the order they are printed, 大, 中, 小, so the
        // last one is at index 2.
        QCOMPARE(int(a["horzList"].size()), 3);
        QCOMPARE(PrintModel::valueText(a["horzList"][2]["value"]), QStringLiteral("小"));
    }

    // Mended: lines without a spec or colour id sort as 0, and equal lines keep
    // their order.
    void sortWithMissingIds() {
        F pivot = sub("size_name", "尺码", 1, "size_id");
        pivot.style = "横排展示";
        // The middle SKU has no ids, counts as 0 and moves ahead of the two with 1, which puts 中
        // in the first size column. Each column has 24 / 3 = 8. Of the two equal 大 SKUs the later
        // one, with 3, is what prints, so the expected text depends on the sort keeping their
        // order.
        const Json data = Json::parse(R"([{"name": "甲", "item_list": [
            {"spec_id": 1, "size_id": 1, "size_name": "大", "color_id": 1, "qty": 1},
            {"size_id": 2, "size_name": "中", "qty": 2},
            {"spec_id": 1, "size_id": 1, "size_name": "大", "color_id": 1, "qty": 3}]}])");
        const Table t = layTable(1, {item("name", "货品"), pivot}, data, 24);
        QCOMPARE(t.lines, (QStringList{"甲" + sp(6) + "中" + sp(6) + "大" + sp(6), sp(8) + "2" + sp(7) + sp(8),
                                       sp(16) + "3" + sp(7)}));
    }

    // Double-height head lines of a level table.
    void firstRowHeight() {
        const Table t = layTable(2, {item("name", "货品名称", 1, 1), sub("color_name", "颜色", 1, "color_id"),
                                     sub("size_name", "尺码", 1, "size_id"), sub("qty", "数量")},
                                 example(), 36, 0, false, 1);
        QList<int> heights;
        // buildTableData leaves the laid-out lines in the model's tableRowList. The two 1s are the
        // goods' own lines, first and last; red, its breakdown, white and its breakdown stay at 0.
        for (const PrintRowPtr &r : PrintModel::instance().tableRowList)
            heights << r->rowHeight;
        QCOMPARE(heights, (QList<int>{1, 0, 0, 0, 0, 1}));
    }
};

KELVO_TEST_CLASS(TestTableLayout);
#include "tst_table_layout.moc"
