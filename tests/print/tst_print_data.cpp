/*
 * Checks the JSON data that PrintModel builds from a bill and the text lines it lays out from that
 * data. A bill is either posted to the sandbox and loaded back, or filled in memory;
 * buildPrintData then fills moduleData and keeps the lines under the bill's id, while costMasking
 * calls _getPrtModuleData directly because it needs no lines. Key lists are compared in order, so
 * a key added or moved in the model needs the same change here. A template has to be made current
 * before lines are built, since making one current drops the lines kept so far.
 */
#include "print_fixture.h"
#include "clock/clock.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"
#include "support/ui_recorder.h"

#include <QRegularExpression>
#include <QTest>

using namespace printtest;
using namespace billtest;

namespace {

// A sale to 杭州四季青服饰批发部 (delivered to their market stall, paid 120 in
// cash) posted in the sandbox; its id.
int postedSale() {
    BM bm;
    QCoro::waitFor(bm.newBillData(4, 2));
    bm.custAddress = CustomerAddressData();
    // The address is given by its id alone; its text is expected in the customer data once the
    // bill is loaded back.
    bm.custAddress.id = 11;
    // 10 pieces at 12 make 120, so the cash below pays the sale in full.
    addSocks(bm, 10, 12);
    payCash(bm, 120);
    // 0 stands for a failed save and for a bill without an id, so the caller needs to check just
    // for a positive number.
    return QCoro::waitFor(bm.saveBill(1)) ? bm.effectBill.id.value_or(0) : 0;
}

// Splits at single spaces. Where a list below runs over several literals, each but the last must
// end with a space, or two keys would merge into one.
QStringList words(const char *spaced) { return QString::fromUtf8(spaced).split(u' '); }

QStringList keys(const Json &map) { return kelvo::test::keysOf(map); }

// A purchase-like bill of one goods line with two SKUs, in memory.
void fillGoods(BM &bm, int typeId) {
    bm.typeId = typeId;
    // Bills of different types get different ids, such as 904 and 905 in linesPerBill, where two
    // are kept side by side.
    bm.id = 900 + typeId;
    bm.warehouse = warehouse(1, QStringLiteral("总仓"));
    CartGoods &line = addGoods(bm, 2051, QStringLiteral("男士纯棉圆领T恤"), QStringLiteral("T2401"), 3, QStringLiteral("件"));
    // Two SKUs under one line give costMasking three maps with prices: the line itself and both
    // entries of its item_list.
    addSku(line, 2, 38);
    addSku(line, 1, 38, 30.0, 0, 32);
    // The head's sums come from the lines, so they are refreshed after the last SKU is in.
    bm.refreshTotal();
}

} // namespace

class TestPrintData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // The reset comes first so that it cannot undo the shop and firm set after it. The firm's
        // name and telephone return literally in the "firm" map.
        resetEngine();
        setGarmentShop();
        Firm::data.firmName = QStringLiteral("四季青服饰");
        Firm::data.tel = QStringLiteral("0571-88886666");
    }
    void cleanup() { resetEngine(); }

    void moduleDataOfAPostedSale() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        const int id = postedSale();
        QVERIFY(id > 0);
        // A second BM loads the stored bill, so the printed data has been through the server and
        // is not what postedSale filled in.
        BM bm;
        QCoro::waitFor(bm.newBillData(4));
        QVERIFY(QCoro::waitFor(bm.loadBillInfo(id, 4)));
        QCoro::waitFor(bm.loadBillExtraInfo());
        QCoro::waitFor(bm.expenses.loadSubjectList(QStringLiteral("6403")));
        // More than one cash account has to be loaded for the cash_list check to mean something:
        // it expects just the account that was paid into. expenses_list, in contrast, keeps every
        // subject, with 0 as its money.
        QVERIFY(bm.cash.items.size() > 1);
        QVERIFY(!bm.expenses.items.isEmpty());

        PrintModel &m = PrintModel::instance();
        // The template has a text row, a table with titles and a table without. It has no
        // "page_type", so the 58 mm roll is found from its width.
        auto t = PrtTemplateData::fromJson(Json::parse(R"({"page_width": 58, "row": [{"row_type": "text",
            "field": [{"type": "field", "style": "普通文本", "entity": "customer", "key": "name", "ex_value": "客户："}]},
            {"row_type": "table", "row_table_hide_title": false, "field": [
              {"type": "field", "style": "一级明细", "entity": "goods", "key": "name", "title": "货品"},
              {"type": "field", "style": "一级明细", "entity": "goods", "key": "qty", "title": "数量"}]},
            {"row_type": "table", "row_table_hide_title": true, "field": [
              {"type": "field", "style": "一级明细", "entity": "cash_list", "key": "name"},
              {"type": "field", "style": "一级明细", "entity": "cash_list", "key": "money"}]}]})"));
        m.initTemplate(t);
        // print_time holds whole seconds, so a bill built at 12:00:05.7 prints 12:00:05, earlier
        // than the true start. Going back one second keeps the comparison valid.
        const QDateTime before = Clock::now().addSecs(-1);
        m.buildPrintData(bm);
        const Json &d = m.moduleData;
        QCOMPARE(keys(d), words("bill firm customer warehouse warehouse_ex expenses expenses_list cash cash_list goods example"));

        const Json &bill = d["bill"];
        QCOMPARE(keys(bill), words("date code type_name discount round sum_total sum_qty discount_tips discount_total "
                                   "sum_final_total debt comment bill_debt fore_debt total_debt delivery_name courier_no "
                                   "promote_tips owner_name maker_name create_time account_time count print_time"));
        QCOMPARE(text(bill["code"]), text(Json(bm.code.toStdString())));
        // Compared as JSON text, where 120.0 and 120 differ, so the kind of the number is checked
        // along with its value.
        QCOMPARE(text(bill["sum_total"]), text(Json(120.0)));
        const QString printed = QString::fromStdString(bill["print_time"].get<std::string>());
        QVERIFY2(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(printed).hasMatch(), qPrintable(printed));
        const QDateTime at = QDateTime::fromString(printed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(at >= before && at <= Clock::now());

        QCOMPARE(text(d["firm"]), QStringLiteral(R"({"name":"四季青服饰","tel":"0571-88886666"})"));
        QCOMPARE(keys(d["customer"]), words("birthday comment create_time debt discount id img level_id name owner_id "
                                            "status sys tel type address"));
        QCOMPARE(text(d["customer"]["name"]), text(Json("杭州四季青服饰批发部")));
        // Contact, telephone and address are run together without separators.
        QCOMPARE(text(d["customer"]["address"]), text(Json("陈老板13588886666浙江省杭州市上城区四季青服装市场三楼318")));
        QCOMPARE(keys(d["warehouse"]), words("address create_time firm_id id name status sys tel"));
        QCOMPARE(text(d["warehouse"]["name"]), text(Json("总仓")));
        // With nothing to fill in, the key stays and holds an empty map, not null.
        QCOMPARE(text(d["warehouse_ex"]), QStringLiteral("{}"));

        QCOMPARE(keys(d["cash"]), words("sum_money tips item_list"));
        // The link_id is not known beforehand, so the actual one is put in place of null and the
        // rest is compared literally.
        QCOMPARE(text(d["cash_list"]), QStringLiteral(R"([{"name":"现金","code":"1001","money":120.0,"link_id":null,"is_select":true}])").replace("null", QString::fromStdString(d["cash_list"][0]["link_id"].dump())));
        QCOMPARE(keys(d["expenses"]), words("sum_money tips item_list"));
        QCOMPARE(int(d["expenses_list"].size()), int(bm.expenses.items.size()));
        for (const Json &e : d["expenses_list"]) {
            QCOMPARE(keys(e), words("name code money link_id is_select"));
            QCOMPARE(text(e["money"]), text(Json(0.0)));
        }

        QCOMPARE(int(d["goods"].size()), 1);
        const Json &goods = d["goods"][0];
        QCOMPARE(keys(goods), words("auto_id id name code barcode unit_type unit_id unit_name spec_count size_count "
                                    "color_count qty diff_qty price cart_price round total discount cart_total comment "
                                    "whse_id whse_ex_id item_list batch_state exp_state exp_days sn_state expand level_id "
                                    "promote_limit_id promote_special_id promote_reach_id cart_state"));
        QCOMPARE(keys(goods["item_list"][0]), words("auto_id spec_id size_id color_id spec_name size_name color_name qty "
                                                    "price cart_price round total discount cart_total unit_rate batchs "
                                                    "batch_code batch_qty batch_date sn_list diff_qty stock_qty cart_state"));
        QCOMPARE(text(goods["item_list"][0]["price"]), text(Json(12.0))); // a sale is never masked
        QCOMPARE(int(d["example"].size()), 2);

        // The bill's lines are kept under its id.
        // 24 columns of the 58 mm roll; the name that does not fit goes on below, never cut
        QCOMPARE(linesOf(m.billRows(id)), (QStringList{"客户：杭州四季青服饰批发", "部" + sp(22), "货品" + sp(8) + "数量" + sp(8),
                                                       "精梳棉船袜" + sp(2) + "10" + sp(10), "现金" + sp(8) + "120" + sp(9)}));
        // printRowList holds the lines of the latest build, here the same bill.
        QCOMPARE(linesOf(m.printRowList), linesOf(m.billRows(id)));
    }

    // Cost prices of purchase and stock bills are hidden from users without
    // the right, in the lines and in the head's sums.
    void costMasking_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("viewCost");
        QTest::addColumn<bool>("masked");
        QTest::newRow("purchase without the right") << 1 << false << true;
        QTest::newRow("purchase with the right") << 1 << true << false;
        QTest::newRow("stock check without the right") << 10 << false << true;
        QTest::newRow("transfer without the right") << 7 << false << true;
        QTest::newRow("sale without the right") << 4 << false << false;
        // The viewCost value of this row is not used; the test unsets the right when it sees the
        // row's name.
        QTest::newRow("purchase, right not loaded") << 1 << false << true;
    }
    void costMasking() {
        QFETCH(int, typeId);
        QFETCH(bool, viewCost);
        QFETCH(bool, masked);
        // A bool column cannot express a right that was never loaded, so the row's name selects
        // that case. Renaming the row would turn it into a second "without the right".
        if (QByteArray(QTest::currentDataTag()).contains("not loaded"))
            Firm::data.viewCostPrice.reset();
        else
            Firm::data.viewCostPrice = viewCost;
        BM bm;
        fillGoods(bm, typeId);
        PrintModel &m = PrintModel::instance();
        m._getPrtModuleData(bm);
        const Json &goods = m.moduleData["goods"][0];
        const QStringList priced = words("price cart_price total cart_total");
        // The pointers lead into moduleData, which must not be rebuilt while they are in use.
        QList<const Json *> maps{&goods};
        for (const Json &sku : goods["item_list"])
            maps << &sku;
        QCOMPARE(maps.size(), 3);
        for (const Json *map : maps)
            for (const QString &k : priced) {
                const Json &v = (*map)[k.toStdString()];
                // An unmasked price must be a real value: null fails just as "**" does.
                QVERIFY2(masked ? v == Json("**") : v != Json("**") && !v.is_null(),
                         qPrintable(k + ": " + QString::fromStdString(v.dump())));
            }
        // The head's sums would tell the line's cost: hidden too.
        for (const QString &k : words("sum_total discount_total sum_final_total bill_debt total_debt")) {
            const Json &v = m.moduleData["bill"][k.toStdString()];
            QVERIFY2(masked ? v == Json("**") : v.is_number(), qPrintable(k + ": " + QString::fromStdString(v.dump())));
        }
        // Quantities stay numbers in every row, masked or not.
        QVERIFY(m.moduleData["bill"]["sum_qty"].is_number());
        QVERIFY(goods["qty"].is_number());
    }

    // Each bill's lines are kept under its id until a template is made current
    // or the kept lines are cleared.
    void linesPerBill() {
        PrintModel &m = PrintModel::instance();
        m.initTemplate(PrtTemplateData::fromJson(Json::parse(R"({"page_type": 0, "row": [{"row_type": "text",
            "field": [{"type": "field", "style": "普通文本", "entity": "bill", "key": "code"}]}]})")));
        BM first, second;
        fillGoods(first, 4);
        first.code = QStringLiteral("XS0001");
        fillGoods(second, 5);
        second.code = QStringLiteral("XT0002");
        m.buildPrintData(first);
        m.buildPrintData(second);
        // The 58 mm roll has 24 columns, so the six characters of the code are followed by 18
        // spaces. The first bill's lines must survive the build of the second.
        QCOMPARE(linesOf(m.billRows(first.id)), QStringList{"XS0001" + QString(18, u' ')});
        QCOMPARE(linesOf(m.billRows(second.id)), QStringList{"XT0002" + QString(18, u' ')});
        m.clearBillPrintData();
        QVERIFY(m.billPrintRows.isEmpty());
        QVERIFY(m.billRows(first.id).isEmpty());
        QVERIFY(m.printRowList.isEmpty());
        // Builds again so that there are kept lines to drop; initTemplate drops them even when it
        // is given no template.
        m.buildPrintData(first);
        m.initTemplate(std::nullopt);
        QVERIFY(m.billPrintRows.isEmpty());
    }

    // The example goods keep the kinds a bill's table writes, and each call
    // gives a list of its own.
    void exampleGoods() {
        Json a = PrintModel::initExampleData();
        // The kind decides how a value is written: the quantity is an integer, the price a float
        // that still prints as "10" without decimals.
        QVERIFY(a[0]["qty"].is_number_integer());
        QVERIFY(a[0]["price"].is_number_float());
        QCOMPARE(PrintModel::valueText(a[0]["price"]), QStringLiteral("10"));
        QCOMPARE(int(a[0]["item_list"].size()), 4);
        QCOMPARE(int(a[1]["item_list"].size()), 2);
        a[0]["name"] = "changed";
        QCOMPARE(text(PrintModel::initExampleData()[0]["name"]), text(Json("货品名称（打印示例）特别长的测试123")));
    }
};

KELVO_TEST_CLASS(TestPrintData);
#include "tst_print_data.moc"
