/*
 * Checks the import templates for goods and partners cell by cell, after their rows have been
 * written to a workbook and read back. The goods layout depends on global firm state: the trade id
 * picks the fixed columns and samples, then one column follows for each price level and one for
 * each attribute type. init() fills the two lists, and each goods test sets the trade before it
 * asks for rows. The last test runs the whole download against the sandbox service.
 */
#include "bill/bill_save_fixture.h"
#include "entity/base/attr_package_entity.h"
#include "excel_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/firm.h"

#include <QTest>

using namespace exceltest;
using Json = nlohmann::ordered_json;

namespace {

// Replaces the global list. The ids count up from 1, and the order of the names is the order of
// the price columns in the header.
void useLevels(const QStringList &names) {
    Firm::priceLevelList.clear();
    int id = 1;
    for (const QString &n : names)
        Firm::priceLevelList.append(PriceLevelData::fromJson(
            Json{{"firm_id", 1}, {"id", id++}, {"name", n.toStdString()}, {"sys", false}, {"type", "S"}}));
}

// The ids count from 1 here too, so brand is 1 and origin 2, the same type ids that packages()
// uses.
void useAttrTypes(const QStringList &names) {
    Firm::attrTypeList.clear();
    int id = 1;
    for (const QString &n : names)
        Firm::attrTypeList.append(AttrTypeData::fromJson(Json{{"id", id++}, {"name", n.toStdString()}}));
}

// The brand has two values and the origin none, which covers both a filled and a blank sample
// cell. The empty list is spelled Json::array() because empty braces would make a null.
QList<AttrPackageData> packages() {
    return {AttrPackageData::fromJson(Json{{"type_id", 1}, {"type_name", "品牌"},
                                           {"attr_list", {{{"id", 1}, {"name", "甲"}}, {{"id", 2}, {"name", "乙"}}}}}),
            AttrPackageData::fromJson(Json{{"type_id", 2}, {"type_name", "产地"}, {"attr_list", Json::array()}})};
}

// Joins the column letter and the row into a reference such as "B9"; rows count from 1 as in the
// spreadsheet.
QString cell(const XlsxSheet &s, const char *col, int row) { return s.text(QString::fromLatin1(col) + QString::number(row)); }

} // namespace

class TestExcelTemplates : public QObject {
    Q_OBJECT
private slots:
    void init() {
        billtest::setUser();
        useLevels({"零售价", "批发价", "VIP价"});
        useAttrTypes({"品牌", "产地"});
    }

    // The marker is the layout variant and the trade id, so "2-8" means variant 2 for trade 8. The
    // row count is the 11 rows down to the header plus the samples.
    void variants_data() {
        QTest::addColumn<int>("trade");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QStringList>("fixed");
        QTest::addColumn<int>("rows");
        QTest::newRow("trade 8: batches") << 8 << "2-8"
                                          << QStringList{"编号", "名称", "条码", "所属分类", "启用批次", "保质期天数", "提前预警天数", "基本单位", "规格", "库存数"}
                                          << 11 + 8;
        QTest::newRow("trade 1: colours and sizes") << 1 << "1-1"
                                                    << QStringList{"编号", "名称", "条码", "所属分类", "基本单位", "颜色", "尺码", "库存数"}
                                                    << 11 + 14;
        QTest::newRow("trade 3: specs") << 3 << "0-3"
                                        << QStringList{"编号", "名称", "条码", "所属分类", "基本单位", "规格", "换算比", "库存数"}
                                        << 11 + 6;
    }
    void variants() {
        QFETCH(int, trade);
        QFETCH(QString, marker);
        QFETCH(QStringList, fixed);
        QFETCH(int, rows);
        Firm::data.tradeId = trade;
        const XlsxSheet s = sheetOf(ExcelModel::goodsTemplateRows(packages()), ExcelModel::goodsTemplateStyle());
        QVERIFY(s.ok);
        QCOMPARE(s.rowCount, rows);
        QCOMPARE(cell(s, "A", 1), QStringLiteral("货品导入模板"));
        QCOMPARE(cell(s, "A", 9), QStringLiteral("行业"));
        QCOMPARE(cell(s, "B", 9), marker);
        // Levels and attributes come after the fixed columns, in the order of the firm's lists.
        QCOMPARE(s.row(11), fixed + QStringList({"零售价", "批发价", "VIP价", "品牌", "产地"}));
        // styles: title bold 12 pt, the notes blue, the header bold, samples plain
        QVERIFY(s.fontAt("A1").bold);
        QCOMPARE(s.fontAt("A1").size, 12.0);
        for (int r = 2; r <= 9; ++r)
            QCOMPARE(s.fontAt(QStringLiteral("A%1").arg(r)).color, QStringLiteral("FF1094E2"));
        QVERIFY(s.fontAt("A11").bold);
        QVERIFY(!s.fontAt("A12").bold);
        // kinds: the code a text, the stock a number; class paths with one backslash
        QCOMPARE(s.at("A12")->kind, QStringLiteral("s"));
        QCOMPARE(cell(s, "A", 12), QStringLiteral("1001"));
        QVERIFY(cell(s, "D", 12).contains(QLatin1Char('\\')) && !cell(s, "D", 12).contains(QStringLiteral("\\\\")));
        // Stock is the last fixed column. Trade 8 has ten of them, so the index is 9 and the cell
        // J12; trades 1 and 3 have eight, which gives H12. The letter arithmetic holds up to
        // column Z.
        const int stockCol = int(fixed.size()) - 1;
        const QString stockRef = QString(QChar(u'A' + stockCol)) + QStringLiteral("12");
        QCOMPARE(s.at(stockRef)->kind, QStringLiteral("n"));
    }

    // Every price stands under its level's title, on first and continuation
    // rows alike (no stray value shifting them a column right).
    void pricesUnderTheirLevels_data() {
        // The price in each level is the seed divided by the level's position and rounded to a
        // whole number: 50 gives 50, 25 and 17, as 50 / 3 is 16.67.
        QTest::addColumn<int>("trade");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("prices");
        QTest::newRow("variant 2 first row, seed 30") << 8 << 12 << QStringList{"30", "15", "10"};
        QTest::newRow("variant 2 200g, seed 50") << 8 << 13 << QStringList{"50", "25", "17"};
        QTest::newRow("variant 2 100g, seed 500") << 8 << 19 << QStringList{"500", "250", "167"};
        QTest::newRow("variant 0 6件套, seed 180") << 3 << 14 << QStringList{"180", "90", "60"};
        QTest::newRow("variant 0 整箱8片, seed 1000") << 3 << 17 << QStringList{"1000", "500", "333"};
        QTest::newRow("variant 1 first row, seed 200") << 1 << 12 << QStringList{"200", "100", "67"};
        // Trade 1 has its prices on the first row of a goods only.
        QTest::newRow("variant 1 continuation: no prices") << 1 << 13 << QStringList{"", "", ""};
    }
    void pricesUnderTheirLevels() {
        QFETCH(int, trade);
        QFETCH(int, row);
        QFETCH(QStringList, prices);
        Firm::data.tradeId = trade;
        const XlsxSheet s = sheetOf(ExcelModel::goodsTemplateRows(packages()));
        const QStringList header = s.row(11);
        const QStringList cells = s.row(row);
        // Finds the first price column through the header, because it moves with the number of
        // fixed columns.
        const int first = int(header.indexOf(QStringLiteral("零售价")));
        // A row that is read back may end before the price columns. Blanks fill it up to three
        // cells: a row of one cell gives an empty mid(), and three blanks are added to match the
        // expected list.
        QCOMPARE(cells.mid(first, 3) + QStringList(3 - qMin<qsizetype>(3, cells.mid(first, 3).size()), QString()), prices);
        // nothing under the attribute titles on continuation rows
        if (cells.value(0).isEmpty())
            QVERIFY(cells.size() <= first + 3);
    }

    void continuationRowsBlankBeforeTheirSpec() {
        Firm::data.tradeId = 8;
        const XlsxSheet s = sheetOf(ExcelModel::goodsTemplateRows(packages()));
        // Row 13 is the second sample row, the first one that continues the goods above it.
        const QStringList r = s.row(13);
        // Eight blanks reach up to the spec at index 8; the stock follows at index 9.
        QCOMPARE(r.mid(0, 8), QStringList(8, QString()));
        QCOMPARE(r.value(8), QStringLiteral("200g"));
        QCOMPARE(r.value(9), QStringLiteral("1"));
    }

    void attributeSamples() {
        Firm::data.tradeId = 3;
        const XlsxSheet s = sheetOf(ExcelModel::goodsTemplateRows(packages()));
        const QString brand = cell(s, "L", 12), origin = cell(s, "M", 12);
        // The sample may hold the first value alone or both joined by a comma, and either is
        // accepted.
        QVERIFY2(brand == QStringLiteral("甲") || brand == QStringLiteral("甲,乙"), qPrintable(brand));
        QCOMPARE(origin, QString());
    }

    void withoutLevelsOrAttributes() {
        // Overrides the lists from init(), so that the header has to end at the stock column.
        useLevels({});
        useAttrTypes({});
        Firm::data.tradeId = 3;
        QCOMPARE(ExcelModel::getPriceCols(200), QList<int>());
        const XlsxSheet s = sheetOf(ExcelModel::goodsTemplateRows({}));
        QCOMPARE(s.row(11).last(), QStringLiteral("库存数"));
        // Sample rows must stop at the eighth cell as well, on a first row and on a continuation
        // row.
        QCOMPARE(s.row(12).size(), 8);
        QCOMPARE(s.row(14).size(), 8);
    }

    // The header is row 7 in both layouts; two sample customers make 9 rows, one sample supplier
    // makes 8.
    void partnerTemplates_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("note3");
        QTest::newRow("customers") << "客户" << QStringList{"名称(必填)", "电话", "期初欠款", "报价类型", "享受折扣", "收货地址", "联系人", "备注"} << 9
                                   << "3、报价类型主要用于给客户分类，设置不同报价类型，例如零售，批发，老客，新客，1级批发商，2级批发商等，输入名称即可";
        QTest::newRow("suppliers") << "供应商" << QStringList{"名称(必填)", "电话", "期初应付", "备注"} << 8
                                   << "3、期初应付指当前你欠供货商的钱";
        // The title picks only the layout here; it still goes into the heading and the notes as it
        // was given.
        QTest::newRow("any other title: the supplier layout") << "厂家" << QStringList{"名称(必填)", "电话", "期初应付", "备注"} << 8
                                                              << "3、期初应付指当前你欠供货商的钱";
    }
    void partnerTemplates() {
        QFETCH(QString, title);
        QFETCH(QStringList, header);
        QFETCH(int, rows);
        QFETCH(QString, note3);
        const XlsxSheet s = sheetOf(ExcelModel::tpTemplateRows(title), ExcelModel::tpTemplateStyle());
        QCOMPARE(s.rowCount, rows);
        QCOMPARE(cell(s, "A", 1), title + QStringLiteral("导入模板"));
        QVERIFY(cell(s, "A", 3).contains(QStringLiteral("几个示例") + title));
        QCOMPARE(cell(s, "A", 5), note3);
        QCOMPARE(s.row(7), header);
        QVERIFY(s.fontAt("A7").bold);
        QCOMPARE(s.fontAt("A5").color, QStringLiteral("FF1094E2"));
        QCOMPARE(s.at("B8")->kind, QStringLiteral("s")); // the telephone number as text
        // The opening amount has to be a number, unlike the telephone beside it.
        QCOMPARE(s.at("C8")->kind, QStringLiteral("n"));
    }

    // Through the download button's operation: the template reaches the save
    // dialog under the trade's name, with the firm's attribute values from the service.
    void downloadGoodsTemplateOverHttp() {
        TestSandbox sb;
        billtest::signInAdmin(sb);
        billtest::setUser();
        // Set after the sign-in and setUser(), so neither of them can replace the trade.
        Firm::data.tradeId = 1;
        Firm::data.tradeName = QStringLiteral("服装鞋帽");
        UiRecorder ui;
        ui.savePath = tmpPath(QStringLiteral("goods_template.xlsx"));
        QCoro::waitFor(ExcelModel::shareExcelGoods());
        // The trade's name is put in front of the fixed part of the file name.
        QCOMPARE(ui.suggested, QStringList{"服装鞋帽行业货品导入模板.xlsx"});
        const XlsxSheet s = XlsxSheet::read(*ui.savePath);
        QVERIFY(s.ok);
        // Reads the saved file itself: the marker in it must belong to trade 1, the trade set
        // above.
        QCOMPARE(cell(s, "B", 9), QStringLiteral("1-1"));
        QCOMPARE(cell(s, "A", 12), QStringLiteral("1001"));
        QVERIFY(ui.notices.last().startsWith(QStringLiteral("导出成功，文件存放到：\n")));
    }
};

KELVO_TEST_CLASS(TestExcelTemplates);
#include "tst_excel_templates.moc"
