/*
 * Checks the rows that bills and reports put into a spreadsheet, and the file names offered for
 * them. The row tests call ExcelModel::billRows or reportRows directly and read cells by fixed
 * position, so one more head row or exported column shifts the indexes in several tests. The two
 * export tests run the whole operation, while a UiRecorder answers the question and the save
 * dialog. The firm's settings are global state: init() lays them down, and a test changes a right
 * or the decimals before it builds its rows.
 */
#include "bill/bill_save_fixture.h"
#include "excel_fixture.h"
#include "model/bill/bill_model.h"
#include "support/test_registry.h"
#include "support/ui_recorder.h"
#include "util/firm.h"
#include "util/safe_name.h"

#include <QTest>

using namespace exceltest;
using Json = nlohmann::ordered_json;

namespace {

// Ten columns, of which the two system ones and the hidden remark are dropped. The seven left give
// the cell indexes used below: code 0, name 1, quantity 2, then the four price and amount columns
// 3 to 6.
const QList<ExcelGridColumn> kColumns{{.title = "", .field = "number", .sys = true},
                                      {.title = "货号", .field = "code"},
                                      {.title = "名称", .field = "name"},
                                      {.title = "备注", .field = "remark", .hide = true},
                                      {.title = "数量", .field = "sku_qty"},
                                      {.title = "单价", .field = "sku_price"},
                                      {.title = "折后价", .field = "sku_cart_price"},
                                      {.title = "金额", .field = "sku_total"},
                                      {.title = "折后金额", .field = "sku_cart_total"},
                                      {.title = "", .field = "action", .sys = true}};

// Two lines: T-shirts in three SKUs, socks in one.
void fill(BM &bm, int typeId) {
    bm.typeId = typeId;
    // The slashes matter to billFileName, where both turn into underscores.
    bm.code = QStringLiteral("XS/24/1");
    bm.date = QDateTime(QDate(2024, 6, 11), QTime(9, 0));
    bm.tp.name = QStringLiteral("杭州四季青服饰批发部");
    bm.warehouse.name = QStringLiteral("总仓");
    bm.owner.name = QStringLiteral("王老板");
    bm.shopName = QStringLiteral("四季青总店");
    bm.comment = QStringLiteral("月底结");
    CartGoods &shirts = billtest::addGoods(bm, 2051, QStringLiteral("男士纯棉圆领T恤"), QStringLiteral("T2401"), 3,
                                           QStringLiteral("件"));
    // Each SKU becomes an export row of its own: quantities 10, 5 and 4 land in rows 7 to 9, and
    // the socks follow in row 10.
    for (double qty : {10.0, 5.0, 4.0})
        billtest::addSku(shirts, qty, 38);
    billtest::addSocks(bm);
    // Comes after the last line is added, so that the totals can take in the socks too.
    bm.refreshTotal();
}

} // namespace

class TestExcelExports : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and again before every data row, so each case
    // starts from the same shop.
    void init() { billtest::setGarmentShop(); }

    void billRows() {
        BM bm;
        fill(bm, 4);
        const ExcelModel::Rows rows = ExcelModel::billRows(bm, kColumns);
        // Seven head rows with the column titles as the last, four SKU lines and one closing row
        // make 12.
        QCOMPARE(rows.size(), 7 + 4 + 1);
        QCOMPARE(rows[0], QVariantList{Firm::billConfigList.value(4).typeName.value_or(QString())});
        QCOMPARE(rows[1], QVariantList{"XS/24/1"});
        // Only the date of the bill is shown; the 9:00 that fill() sets is dropped.
        QCOMPARE(rows[4], (QVariantList{"2024-06-11", "杭州四季青服饰批发部", "总仓", "王老板", "四季青总店", "月底结"}));
        // hidden and system columns are left out
        QCOMPARE(rows[6], (QVariantList{"货号", "名称", "数量", "单价", "折后价", "金额", "折后金额"}));
        QCOMPARE(rows[7].value(0).toString(), QStringLiteral("T2401"));
        QCOMPARE(rows[7].value(2).toDouble(), 10.0);
        QCOMPARE(rows[9].value(2).toDouble(), 4.0);
        QCOMPARE(rows[10].value(0).toString(), QStringLiteral("W2402"));
        QCOMPARE(rows[10].value(3).toDouble(), 4.2); // numbers stay numbers
        // The closing row is one cell with an empty text, not an empty list.
        QCOMPARE(rows.last(), QVariantList{QString()});
    }

    // Only the purchase kinds 1 and 2 hide their prices; a sale shows them even without the right.
    void costMasking_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("mayView");
        QTest::addColumn<bool>("masked");
        QTest::newRow("purchase without the right") << 1 << false << true;
        QTest::newRow("purchase return without the right") << 2 << false << true;
        QTest::newRow("sale without the right") << 4 << false << false;
        QTest::newRow("purchase with the right") << 1 << true << false;
    }
    void costMasking() {
        QFETCH(int, typeId);
        QFETCH(bool, mayView);
        QFETCH(bool, masked);
        // Has to be set before billRows() runs, as the mask is already in the rows it returns.
        Firm::data.viewCostPrice = mayView;
        BM bm;
        fill(bm, typeId);
        const ExcelModel::Rows rows = ExcelModel::billRows(bm, kColumns);
        // Rows 7 to 10 are the four SKU lines. Comparing with masked checks both directions: the
        // stars must be there when expected and absent otherwise.
        for (int r = 7; r < 11; ++r) {
            QCOMPARE(rows[r].value(1).toString().isEmpty(), false); // names stay
            QCOMPARE(rows[r].value(2).toString() == u"***", false); // quantities stay
            for (int c = 3; c <= 6; ++c)
                QCOMPARE(rows[r].value(c).toString() == u"***", masked);
        }
    }

    // The type name and the whole code reach the save dialog as one safe name.
    void billFileName() {
        BM bm;
        fill(bm, 4);
        UiRecorder ui;
        ui.savePath = tmpPath(QStringLiteral("bill.xlsx"));
        // Waits for the coroutine to finish, so the file is complete when it is read back below.
        QCoro::waitFor(ExcelModel::exportExcelBill(bm, kColumns));
        const QString type = Firm::billConfigList.value(4).typeName.value_or(QString());
        QCOMPARE(ui.suggested, QStringList{type + QStringLiteral("XS_24_1.xlsx")});
        const XlsxSheet s = XlsxSheet::read(*ui.savePath);
        QCOMPARE(s.text("A2"), QStringLiteral("XS/24/1"));
        // One less than the 12 rows billRows() gives: the closing row with its empty text does not
        // count when the sheet is read back.
        QCOMPARE(s.rowCount, 11);
    }

    void safeNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        QTest::newRow("separators kept as part of the name") << "销售单XS/24\\1.xlsx" << "销售单XS_24_1.xlsx";
        // The colon, the star and the question mark become one underscore each, while the brackets
        // and hyphens stay.
        QTest::newRow("reserved characters") << "货品销售统计(2024-01-01至2024:06*30?).xlsx"
                                             << "货品销售统计(2024-01-01至2024_06_30_).xlsx";
        // Each slash becomes an underscore, which gives ".._.._.bashrc", and the dots at the start
        // are dropped.
        QTest::newRow("climbing out stays inside") << "../../.bashrc" << "_.._.bashrc";
        // The fallback name replaces the whole text, extension included.
        QTest::newRow("a device name") << "con.xlsx" << "export";
        // 115 characters and the five of ".xlsx" make 120; the cut is taken from the stem so that
        // the file keeps its type.
        QTest::newRow("long names keep start and extension")
            << QString(200, QChar(u'单')) + ".xlsx" << QString(115, QChar(u'单')) + ".xlsx";
    }
    void safeNames() {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QCOMPARE(safeFileName(text, QStringLiteral("export")), safe);
    }

    void reportRounding() {
        // The first argument is the quantity's single decimal; prices and amounts get two.
        billtest::setFirmDecimals(1, 2, 2, 2);
        const QList<Json> records{Json{{"code", "T2401"}, {"name", "T恤"}, {"qty", 1.25}, {"gift", 0.25}, {"price", 3.14159}, {"total", 10.005}},
                                  Json{{"code", "W2402"}, {"name", "船袜"}, {"qty", 2.5}, {"gift", 1}, {"total", 4}}};
        // A field may be a sum of fields, with spaces around the names. The letter after the comma
        // in a title picks the rounding and is cut from the title shown in row 3.
        const ExcelModel::Rows rows = ExcelModel::reportRows(records, QStringLiteral("(全部时间)"),
                                                             {"code", "name", "qty", " qty + gift ", "price", "total"},
                                                             {"货号", "名称", "数量,q", "合计数,q", "均价,p", "金额,t"});
        // Four head rows, two records, a blank row and the totals.
        QCOMPARE(rows.size(), 4 + 2 + 2);
        QCOMPARE(rows[0], QVariantList{"货品销售统计"});
        QCOMPARE(rows[1], QVariantList{"(全部时间)"});
        QCOMPARE(rows[3], (QVariantList{"货号", "名称", "数量", "合计数", "均价", "金额"}));
        QCOMPARE(rows[4].value(2).toDouble(), 1.3);
        // The parts are rounded before they are added: the raw sum 1.25 + 0.25 would show 1.5 and
        // disagree with the figures in the row.
        QCOMPARE(rows[4].value(3).toDouble(), 1.6); // 1.3 + 0.3
        QCOMPARE(rows[4].value(4).toDouble(), 3.14);
        QCOMPARE(rows[4].value(5).toDouble(), 10.01);
        QCOMPARE(rows[5].value(4).toDouble(), 0.0); // missing counts as 0
        QCOMPARE(rows[6], QVariantList{QString()});
        const QVariantList totals = rows[7];
        QCOMPARE(totals.value(0).toString(), QStringLiteral("合计："));
        QCOMPARE(totals.value(2).toDouble(), 3.8);
        // Adds the rounded rows, 1.6 + 3.5; the raw values would come to 5.0.
        QCOMPARE(totals.value(3).toDouble(), 5.1);
        // A price column gets no total, since a sum of average prices means nothing.
        QCOMPARE(totals.value(4).toString(), QString());
        QCOMPARE(totals.value(5).toDouble(), 14.01);
    }

    void emptyReport() {
        billtest::setFirmDecimals();
        const ExcelModel::Rows rows = ExcelModel::reportRows({}, QStringLiteral("(2024-01-01至2024-06-30)"),
                                                             {"code", "qty", "total"}, {"货号", "数量,q", "金额,t"});
        // The same frame as a filled report, 4 + 0 + 2 rows, and the totals are the number 0
        // rather than blanks.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[5], (QVariantList{"合计：", 0.0, 0.0}));
    }

    void reportQuestion_data() {
        QTest::addColumn<bool>("loadAll");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("written");
        // The answer is "no" here, so a question asked by mistake would also stop the file from
        // being written.
        QTest::newRow("all pages: no question") << true << false << true;
        QTest::newRow("pages missing, confirmed") << false << true << true;
        QTest::newRow("pages missing, declined") << false << false << false;
    }
    void reportQuestion() {
        QFETCH(bool, loadAll);
        QFETCH(bool, answer);
        QFETCH(bool, written);
        billtest::setFirmDecimals();
        UiRecorder ui(answer);
        ui.savePath = tmpPath(QStringLiteral("report.xlsx"));
        QCoro::waitFor(ExcelModel::exportReportExcel({Json{{"code", "T2401"}, {"qty", 2}}}, QStringLiteral("(全部时间)"),
                                                     {"code", "qty"}, {"货号", "数量,q"}, loadAll));
        QCOMPARE(ui.questions.size(), loadAll ? 0 : 1);
        // The date range is part of the suggested name, and a declined question ends the export
        // before the save dialog.
        QCOMPARE(ui.suggested, written ? QStringList{"货品销售统计(全部时间).xlsx"} : QStringList());
    }
};

// The .moc include has to stay below the class: a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled in here.
KELVO_TEST_CLASS(TestExcelExports);
#include "tst_excel_exports.moc"
