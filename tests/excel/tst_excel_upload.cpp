/*
 * Sends workbooks to the sandbox service and checks which requests went out, what the user was
 * told and what reached the catalogue. The upload tests sign in to a sandbox of their own, put the
 * file to be picked into UiRecorder::chosen and wait for the coroutine to end before they look at
 * the records. The cases differ in where the upload stops: no content, a declined question, a
 * whole import refused, or single rows refused. Refused rows come back as a workbook, which the
 * outcome's onSave writes to disk.
 */
#include "bill/bill_save_fixture.h"
#include "excel_fixture.h"
#include "sandbox_goods.h"
#include "sandbox_partners.h"
#include "sandbox_world.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/firm.h"

#include <QRegularExpression>
#include <QTest>

using namespace exceltest;
using Json = nlohmann::ordered_json;

namespace {

// A missing key gives an empty string; a value that is not a string makes value() throw, so use
// this for text fields only.
QString textOf(const Json &j, const char *key) { return QString::fromStdString(j.value(key, std::string())); }

// The firm's price levels as the client holds them after its load.
void levelsOf(TestSandbox &sb) {
    // Takes the levels from the service itself, so the price titles in the template match what it
    // knows. Without attribute types the template ends at the prices.
    Firm::priceLevelList.clear();
    for (const Json &l : SandboxWorld::of(sb.server()).priceLevels)
        Firm::priceLevelList.append(PriceLevelData::fromJson(l));
    Firm::attrTypeList.clear();
}

// The goods template of trade 1 filled with five rows: three new goods, one
// the catalogue holds already and one without code and name.
QString filledGoodsTemplate(TestSandbox &sb) {
    // The trade has to be set before the rows are built, since it decides the columns.
    Firm::data.tradeId = 1;
    // Keeps the 11 rows down to the header and drops the samples, which would otherwise be
    // imported too.
    ExcelModel::Rows rows = ExcelModel::goodsTemplateRows({}).mid(0, 11);
    // Any goods already in the catalogue will do; repeating its code is what gets the row refused.
    const Json &known = SandboxGoods::of(sb.server()).all().front();
    // Cells follow the layout of trade 1: code, name, barcode, class, unit, colour, size, stock,
    // then one price for each level. A short row just leaves its last cells out.
    rows << QVariantList{"EX-001", "导入连衣裙", "6901000000011", "女装", "件", "", "", 3, 199, 150}
         << QVariantList{"EX-002", "导入衬衫", "", "女装", "件", "", "", 1, 99}
         << QVariantList{textOf(known, "code"), textOf(known, "name"), "", "", "件", "", "", 1}
         << QVariantList{"", "", "6901000000099", "", "件"}
         << QVariantList{"EX-003", "导入围巾", "", "", "条", "", "", 0, 39.5};
    return writeFile(QStringLiteral("goods_filled.xlsx"), ExcelModel::workbookBytes(rows, ExcelModel::goodsTemplateStyle()));
}

// Returns null when no goods has the code, so callers check the result before they use it.
const Json *goodsCoded(TestSandbox &sb, const QString &code) {
    for (const Json &g : SandboxGoods::of(sb.server()).all())
        if (textOf(g, "code") == code)
            return &g;
    return nullptr;
}

} // namespace

class TestExcelUpload : public QObject {
    Q_OBJECT
private slots:
    void init() { billtest::setUser(); }

    void goodsWithRefusedRows() {
        TestSandbox sb;
        billtest::signInAdmin(sb);
        billtest::setUser();
        Firm::data.ownerId = 1;
        // Comes before the template is filled, because the header takes its price titles from this
        // list.
        levelsOf(sb);
        UiRecorder ui;
        ToastRecorder toasts;
        ui.chosen = {filledGoodsTemplate(sb)};
        // The result is true although two rows were refused: it tells that the file was sent, not
        // that each row was accepted.
        QVERIFY(QCoro::waitFor(ExcelModel::uploadExcelGoods()));
        QCOMPARE(billtest::requestsTo(sb, "POST", "other/upload/goods_excel"), 1);
        QCOMPARE(ui.loading, QStringList{"正在导入数据，请稍后"});
        QCOMPARE(ui.closedLoading, 1);
        QCOMPARE(ui.outcomes.size(), 1);
        const UploadOutcomeArgs outcome = ui.outcomes.first();
        // Of the five rows, EX-001 to EX-003 are accepted; the known goods and the row without
        // code and name are the two refused.
        QCOMPARE(outcome.summary, QStringLiteral("已完成导入，成功导入3个货品，请到货品资料模块中查看导入的货品"));
        QVERIFY(outcome.failure.startsWith(QStringLiteral("有2个货品导入失败，\n系统已为你生成了excel文件及失败原因")));
        QCOMPARE(outcome.saveText, QStringLiteral("查看未导入货品列表"));
        QCOMPARE(outcome.backText, QStringLiteral("返回"));
        // the accepted goods are in the catalogue with their prices under the levels
        const Json *dress = goodsCoded(sb, QStringLiteral("EX-001"));
        QVERIFY(dress);
        QCOMPARE(textOf(*dress, "name"), QStringLiteral("导入连衣裙"));
        // The row carried 199 and 150, one for each of the first two levels.
        QCOMPARE((*dress)["specs"][0]["prices"].size(), size_t(2));
        QVERIFY(goodsCoded(sb, QStringLiteral("EX-003")));

        // saved twice: two workbooks under different six-digit names, each
        // with the refused rows and their reasons
        const QRegularExpression named(QStringLiteral("^未导入货品列表\\d{6}\\.xlsx$"));
        for (int i = 0; i < 2; ++i) {
            ui.savePath = tmpPath(QStringLiteral("refused%1.xlsx").arg(i));
            outcome.onSave();
            // onSave returns before the save is through, so the suggested name is polled for.
            QTRY_COMPARE(ui.suggested.size(), i + 1);
            QVERIFY2(named.match(ui.suggested[i]).hasMatch(), qPrintable(ui.suggested[i]));
            const XlsxSheet refused = XlsxSheet::read(*ui.savePath);
            QVERIFY(refused.ok);
            // The header and the two refused rows; the reason is added as the last column.
            QCOMPARE(refused.rowCount, 3);
            QCOMPARE(refused.row(1).last(), QStringLiteral("失败原因"));
            QVERIFY(refused.row(2).last().contains(QStringLiteral("已存在")));
            QCOMPARE(refused.row(3).last(), QStringLiteral("编号和名称不能都为空"));
        }
        QVERIFY(ui.suggested[0] != ui.suggested[1]);
        QCOMPARE(ui.saveAsked[0].title, QStringLiteral("未导入货品列表"));
        QCOMPARE(ui.saveAsked[0].mimeType, QString::fromLatin1(ExcelModel::kMimeType));
    }

    // The question starts at exactly 80000 bytes, so the first two rows stand on either side of
    // the limit.
    void sizes_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("question");
        QTest::newRow("79999: no question") << 79999 << "";
        QTest::newRow("80000: 0 to 1 minutes") << 80000 << "上传商品大约需要0~1分钟，确认继续吗？";
        QTest::newRow("200000: 1 to 2 minutes") << 200000 << "上传商品大约需要1~2分钟，确认继续吗？";
    }
    void sizes() {
        QFETCH(int, bytes);
        QFETCH(QString, question);
        TestSandbox sb;
        billtest::signInAdmin(sb);
        billtest::setUser();
        Firm::data.ownerId = 1;
        UiRecorder ui(false); // every question declined
        // Only the size counts for the question, so plain filler bytes do.
        ui.chosen = {writeFile(QStringLiteral("big.bin"), QByteArray(bytes, 'x'))};
        const bool sent = QCoro::waitFor(ExcelModel::uploadExcelGoods());
        QCOMPARE(ui.questions, question.isEmpty() ? QStringList() : QStringList{question});
        // A file that is sent counts as true even though the service then refuses its content;
        // only the declined question gives false.
        QCOMPARE(sent, question.isEmpty());
        QCOMPARE(billtest::requestsTo(sb, "POST", "other/upload/goods_excel"), question.isEmpty() ? 1 : 0);
        if (question.isEmpty()) // not a workbook: the service refuses the whole import
            QCOMPARE(ui.tips, QStringList{"提示|货品导入失败！\nexcel文件解析失败"});
    }

    // A cancelled picker and a file of zero bytes end the same way: one notice, no request.
    void nothingToSend_data() {
        QTest::addColumn<bool>("pick");
        QTest::newRow("picker cancelled") << false;
        QTest::newRow("empty file") << true;
    }
    void nothingToSend() {
        QFETCH(bool, pick);
        TestSandbox sb;
        billtest::signInAdmin(sb);
        UiRecorder ui;
        if (pick)
            ui.chosen = {writeFile(QStringLiteral("empty.xlsx"), QByteArray())};
        QVERIFY(!QCoro::waitFor(ExcelModel::uploadExcelGoods()));
        QCOMPARE(ui.notices, QStringList{"文件为空，无法导入"});
        QCOMPARE(billtest::requestsTo(sb, "POST", "other/upload/goods_excel"), 0);
        // The content is checked before the loading box opens, so the box must not have appeared.
        QVERIFY(ui.loading.isEmpty());
    }

    void partners_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("names");
        // The names are the template's own sample rows, which are uploaded just as they are.
        QTest::newRow("customers") << "客户" << 1 << QStringList{"示例客户", "某分销商"};
        QTest::newRow("suppliers") << "供应商" << 2 << QStringList{"成都供货商"};
    }
    void partners() {
        QFETCH(QString, title);
        QFETCH(int, type);
        QFETCH(QStringList, names);
        TestSandbox sb;
        billtest::signInAdmin(sb);
        UiRecorder ui;
        ExcelModel::Rows rows = ExcelModel::tpTemplateRows(title);
        // Adds exactly one refused row to the samples, so the failure text must count 1.
        rows << QVariantList{"", "13800000000"}; // no name: refused
        ui.chosen = {writeFile(QStringLiteral("tp.xlsx"), ExcelModel::workbookBytes(rows))};
        QCoro::waitFor(ExcelModel::uploadExcelTp(title));
        const QString path = type == 1 ? QStringLiteral("other/upload/customer_excel") : QStringLiteral("other/upload/supplier_excel");
        QCOMPARE(billtest::requestsTo(sb, "POST", path), 1);
        QCOMPARE(ui.outcomes.size(), 1);
        // The title stands in the text twice; arg() fills both places marked %2 at once.
        QCOMPARE(ui.outcomes[0].summary, QStringLiteral("已完成导入，成功导入%1个%2。请到%2资料模块中查看导入的货品").arg(names.size()).arg(title));
        QVERIFY(ui.outcomes[0].failure.startsWith(QStringLiteral("有1个往来单位导入失败")));
        QCOMPARE(ui.outcomes[0].saveText, QStringLiteral("查看未导入往来单位列表"));
        // Unlike the goods upload, the partner upload passes no text for the back button.
        QVERIFY(ui.outcomes[0].backText.isEmpty());
        for (const QString &name : names) {
            const auto &all = SandboxPartners::of(sb.server()).all();
            // Name and type must match on the same entry, so a customer stored as a supplier would
            // not pass.
            QVERIFY2(std::any_of(all.begin(), all.end(), [&](const Json &p) {
                         return textOf(p, "name") == name && p.value("type", 0) == type;
                     }), qPrintable(name));
        }
        ui.savePath = tmpPath(QStringLiteral("tp_refused.xlsx"));
        ui.outcomes[0].onSave();
        QTRY_COMPARE(ui.suggested.size(), 1);
        QVERIFY(ui.suggested[0].startsWith(QStringLiteral("未导入") + title + QStringLiteral("列表")));
        QVERIFY(XlsxSheet::read(*ui.savePath).ok);
    }

    // The partner upload without a file shows the brief loading box and sends nothing.
    void partnerPickerCancelled() {
        TestSandbox sb;
        billtest::signInAdmin(sb);
        UiRecorder ui;
        QCoro::waitFor(ExcelModel::uploadExcelTp(QStringLiteral("客户")));
        // The order counts: the box opens before the picker's result is known and closes again,
        // and no notice follows, unlike with goods.
        QCOMPARE(ui.shown, (QStringList{"loading:正在导入数据，请稍后", "close"}));
        QCOMPARE(billtest::requestsTo(sb, "POST", "other/upload/customer_excel"), 0);
    }

    void refusedWholeImport() {
        TestSandbox sb;
        billtest::signInAdmin(sb);
        UiRecorder ui;
        // A readable workbook with a single cell: the file parses, but it is not the supplier
        // template, so the service refuses it as a whole.
        ui.chosen = {writeFile(QStringLiteral("not_tp.xlsx"), ExcelModel::workbookBytes({{QString("名称")}}))};
        QCoro::waitFor(ExcelModel::uploadExcelTp(QStringLiteral("供应商")));
        // The recorder joins the tip's title and text with a bar.
        QCOMPARE(ui.tips, QStringList{"提示|供应商导入失败！\n不是供应商导入模板，请重新下载模板"});
        QVERIFY(ui.outcomes.isEmpty());
    }

    // A "data" that is not Base64 says so instead of doing nothing.
    void refusedRowsNotBase64() {
        UiRecorder ui;
        ToastRecorder toasts;
        ui.savePath = tmpPath(QStringLiteral("never.xlsx"));
        // The star and the percent signs are outside the Base64 alphabet, so decoding has to fail.
        QCoro::waitFor(ExcelModel::saveRefusedRows("UEsDB*%%", QStringLiteral("未导入货品列表")));
        // The data is decoded before the save dialog opens, so the user is not asked for a place
        // for a file that cannot be made.
        QVERIFY(ui.saveAsked.isEmpty());
        QCOMPARE(toasts.texts(), QStringList{"文件生成失败：服务器返回的不是有效的excel数据"});
    }
};

KELVO_TEST_CLASS(TestExcelUpload);
#include "tst_excel_upload.moc"
