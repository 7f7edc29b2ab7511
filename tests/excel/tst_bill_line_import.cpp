/*
 * Runs the goods import of a bill form from a workbook file to the resulting bill lines. Each case
 * opens a form on a sandbox host, hands a file to the host's dialogs, presses the import button
 * and waits for the summary or message, then checks the cart lines. Rows hold, in order, code,
 * name, spec, colour, size, quantity and price; the price cell may be left out.
 */
#include "bill_form/bill_form_fixture.h"
#include "excel_fixture.h"
#include "sandbox_world.h"
#include "support/drive.h"
#include "support/test_registry.h"

#include <QTest>

using namespace billform;
using namespace exceltest;

namespace {

// A goods of the test's own: code "10086" (a number in a sheet), one spec
// "件" at 100 under every level, no colours or sizes.
int addPricedGoods(TestSandbox &sb) {
    SandboxGoods &store = SandboxGoods::of(sb.server());
    // Borrows the first unit of the sandbox world, so the goods' spec is that unit's default one.
    const Json &unit = SandboxWorld::of(sb.server()).units.at(0);
    const int id = store.newId();
    const int spec = unit.value("default_spec_id", 0);
    // Prices are keyed first by spec id as text, then by level 1 to 4, each 100, so the expected
    // price is the same whichever of these levels a bill uses.
    store.addCreated(Json{{"id", id},
                          {"code", "10086"},
                          {"name", "百元测试品"},
                          {"unit_id", unit.value("id", 0)},
                          {"price_list", Json{{std::to_string(spec), {{"1", 100}, {"2", 100}, {"3", 100}, {"4", 100}}}}}});
    return id;
}

QString codeOf(const Json &g) { return QString::fromStdString(g.value("code", std::string())); }

} // namespace

class TestBillLineImport : public QObject {
    Q_OBJECT

    // Presses the form's import button with this sheet chosen; the summary shown.
    std::optional<ImportSummaryArgs> import(BillFormHost &host, GoodsBillForm *f, const ExcelModel::Rows &rows) {
        host.dialogs.chosen = {writeFile(QStringLiteral("lines.xlsx"), ExcelModel::workbookBytes(rows))};
        // Counted before the click so that the wait ends on a new summary and not on one from an
        // earlier import.
        const int before = int(host.dialogs.summaries.size());
        ExIconButton *b = button(f, QStringLiteral("excel导入"));
        if (!b)
            return std::nullopt;
        clickButton(b);
        // No summary in time gives an empty result, which the caller's QVERIFY turns into a
        // failure; a missing button gives the same result.
        if (!waitUntil([&] { return host.dialogs.summaries.size() > before; }))
            return std::nullopt;
        return host.dialogs.summaries.last();
    }

private slots:
    // The five-row case: rows 2 (no code, no name) and 4 (unknown goods) refused.
    void fiveRowSheet() {
        BillFormHost host;
        GoodsBillForm *f = host.open(4);
        QVERIFY(f);
        const Json &plain = plainGoods(host.sb);
        const Json &colour = colourGoods(host.sb);
        const int rowsBefore = int(f->gridController->rows().size());
        // Rows 1 and 3 name the same goods with quantities 2 and 1, and row 5 gives a colour and a
        // size; with two refusals this makes 3 of 5 accepted.
        const auto summary = import(host, f,
                                    {{codeOf(plain), nameOf(plain), "", "", "", "2", ""},
                                     {"", "", "件", "", "", "1", "9"},
                                     {codeOf(plain), nameOf(plain), "", "", "", "1", ""},
                                     {"NOPE-1", "没有的货品", "", "", "", "1", ""},
                                     {codeOf(colour), nameOf(colour), "", nameOf(colour["color"][0]),
                                      nameOf(colour["size"][0]), "3", ""}});
        QVERIFY(summary);
        QCOMPARE(summary->title, QStringLiteral("单据货品excel导入"));
        QCOMPARE(summary->text, QStringLiteral("导入完成，一共 5 行，导入成功 ┋3┋ 行，失败 ┋2┋ 行。"));
        QCOMPARE(summary->failures,
                 (QStringList{"第2行 货号和名称为空，不能导入",
                              "第4行 货号:NOPE-1，名称:没有的货品, 在货品资料中不存在，不能导入"}));
        // the progress ran row by row in the blocking box and closed
        QVERIFY(host.dialogs.shown.contains(QStringLiteral("progress:0/5:开始导入...")));
        QVERIFY(host.dialogs.shown.contains(QStringLiteral("progress:5/5:正在导入第 5 行数据...")));
        QVERIFY(host.dialogs.closedLoading >= 1);
        // one line per accepted row, the same goods twice included
        QCOMPARE(f->bm.cartGoodsList.size(), 3);
        // Quantities 2 and 1 stay on separate lines; merging would give a single line of 3.
        QCOMPARE(f->bm.cartGoodsList[0]->skuList[0]->qty(), 2.0);
        QCOMPARE(f->bm.cartGoodsList[1]->skuList[0]->qty(), 1.0);
        QCOMPARE(int(f->gridController->rows().size()), rowsBefore + 3);
        QVERIFY(columnShown(f->gridController, QStringLiteral("color_name")));
        QVERIFY(columnShown(f->gridController, QStringLiteral("size_name")));
        QCOMPARE(currentField(f->gridController), QStringLiteral("sku_qty"));

        // the bill is then saved over HTTP with those lines
        QVERIFY(QCoro::waitFor(f->bm.saveBill(0)));
        const Json saved = host.bills().find(f->bm.effectBill.id.value_or(0));
        QVERIFY(saved.is_object());
        QCOMPARE(saved.value("rows", Json::array()).size(), size_t(3)); // one row per SKU
    }

    // The kind column selects which faulty row refusedRows builds; the message column is the full
    // expected failure text, row number included.
    void refusedRows_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("colour missing") << "colour" << "第1行 商品没有填写颜色名称，导入失败";
        // A size the goods lack is reported with the wording for a size not filled in.
        QTest::newRow("size unknown") << "size" << "第1行 商品没有填写尺码名称，导入失败";
        QTest::newRow("spec unknown") << "spec" << "第1行 商品没有规格“不存在的规格”，导入失败";
        QTest::newRow("quantity not a number") << "qty" << "第1行 数量或价格不是数字，不能导入";
        QTest::newRow("price not a number") << "price" << "第1行 数量或价格不是数字，不能导入";
    }
    // Each refusal adds nothing to the bill and the import goes on to its summary.
    void refusedRows() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        BillFormHost host;
        GoodsBillForm *f = host.open(4);
        QVERIFY(f);
        const Json &colour = colourGoods(host.sb);
        const Json &plain = plainGoods(host.sb);
        QVariantList row;
        // Each branch spoils one cell and keeps the others acceptable, so the refusal points to
        // that cell. Only the price case needs the seventh cell.
        if (kind == u"colour")
            row = {codeOf(colour), nameOf(colour), "", "", nameOf(colour["size"][0]), "1"};
        else if (kind == u"size")
            row = {codeOf(colour), nameOf(colour), "", nameOf(colour["color"][0]), "没有的尺码", "1"};
        else if (kind == u"spec")
            row = {codeOf(plain), nameOf(plain), "不存在的规格", "", "", "1"};
        else if (kind == u"qty")
            row = {codeOf(plain), nameOf(plain), "", "", "", "两件"};
        else
            row = {codeOf(plain), nameOf(plain), "", "", "", "1", "九十"};
        // The faulty row comes first and a valid one with quantity 4 second, so the single line in
        // the cart shows that the import did not stop at the refusal.
        const auto summary = import(host, f, {row, {codeOf(plain), nameOf(plain), "", "", "", "4"}});
        QVERIFY(summary);
        QCOMPARE(summary->failures, QStringList{message});
        QCOMPARE(summary->text, QStringLiteral("导入完成，一共 2 行，导入成功 ┋1┋ 行，失败 ┋1┋ 行。"));
        QCOMPARE(f->bm.cartGoodsList.size(), 1);
        QCOMPARE(f->bm.cartGoodsList[0]->skuList[0]->qty(), 4.0);
    }

    // A price of 90 on a SKU of 100 gives the rate 0.9; the code cell is a number.
    void priceAndNumericCode() {
        BillFormHost host;
        const int id = addPricedGoods(host.sb);
        GoodsBillForm *f = host.open(4);
        QVERIFY(f);
        // The numeric cell 10086 must match the goods' text code "10086"; the empty variants leave
        // spec, colour and size blank.
        const auto summary = import(host, f, {{qlonglong(10086), "百元测试品", QVariant(), QVariant(), QVariant(), 3, 90}});
        QVERIFY(summary);
        QCOMPARE(summary->failures, QStringList());
        QCOMPARE(f->bm.cartGoodsList.size(), 1);
        const GoodsSku &sku = *f->bm.cartGoodsList[0]->skuList[0];
        QCOMPARE(f->bm.cartGoodsList[0]->id, id);
        QCOMPARE(sku.price, 100.0);
        // The SKU's own price stays 100 and the rate carries the change: 90 / 100 = 0.9.
        QCOMPARE(sku.cartPrice(), 90.0);
        QCOMPARE(sku.discount(), 0.9);
        QCOMPARE(sku.qty(), 3.0);
        QCOMPARE(sku.diffQty, 3.0 - sku.stockQty);
    }

    // An unreadable file keeps the dialog for another try; giving up adds nothing.
    void unreadableFile() {
        BillFormHost host;
        GoodsBillForm *f = host.open(4);
        QVERIFY(f);
        host.dialogs.chosen = {writeFile(QStringLiteral("lines.csv"), "货号,名称\n1,2\n")};
        clickButton(button(f, QStringLiteral("excel导入")));
        // The message may appear some time after the click, so it is polled for; the checks for no
        // summary and no lines follow only then.
        QTRY_COMPARE(host.toasts.texts(), QStringList{"excel文件读取失败！"});
        QVERIFY(host.dialogs.summaries.isEmpty());
        QVERIFY(f->bm.cartGoodsList.isEmpty());
    }
};

KELVO_TEST_CLASS(TestBillLineImport);
#include "tst_bill_line_import.moc"
