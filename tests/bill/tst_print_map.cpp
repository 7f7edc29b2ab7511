/*
 * Builds bills in memory and checks three things derived from them: the JSON map of toJson, the
 * number of different goods, and whether the bill counts as changed. The map is also the yardstick
 * for changes, since a cleared bill holds the same text in originJson as toJson gives at that
 * moment. The first two tests share one hand-filled sale, while changeCheck goes through a
 * signed-in sandbox because it saves, loads and picks a customer. Firm settings are static state,
 * set up again before each test.
 */
#include "bill_save_fixture.h"
#include "json/compact_json.h"
#include "model/tp_model.h"
#include "support/test_registry.h"
#include "support/ui_recorder.h"

#include <QTest>

using namespace billtest;

namespace {


// A sale on 4 March: T-shirts sold and one given, socks, 0.5 rounded off.
void sale(BM &bm) {
    // The lines come to 2 × 60 + 1 × 0 + 3 × 9.5 = 148.5 at the prices paid and to 208.5 at list
    // price, as the gift still lists at 60. Taking off the rounding of 0.5 leaves 148.
    bm.typeId = 4;
    bm.warehouse = *Firm::defaultWarehouse;
    bm.date = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    bm.code = QStringLiteral("XS030400012");
    bm.comment = QStringLiteral("老客户");
    bm.createTime = QStringLiteral("2026-03-04 09:30");
    bm.owner = *Firm::defaultOwner;
    bm.foreDebt = 100;
    addSku(addGoods(bm, 2051, QStringLiteral("男士纯棉圆领T恤"), QStringLiteral("T2401"), 3, QStringLiteral("件")), 2, 60);
    CartGoods &gift = addGoods(bm, 2051, QStringLiteral("男士纯棉圆领T恤"), QStringLiteral("T2401"), 3, QStringLiteral("件"));
    gift.setCartState(1);
    addSku(gift, 1, 60, 0.0, 1);
    addSocks(bm, 3, 9.5);
    bm.refreshTotal();
    bm.setBillRound(0.5);
    bm.refreshTotal();
}

} // namespace

class TestPrintMap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and each data row, so a test may alter the
    // firm's static settings.
    void init() { setGarmentShop(); }

    void mapOfASale() {
        BM bm;
        QCOMPARE(text(bm.toJson()), QString("{}")); // no bill type yet
        sale(bm);
        // The text is compared whole, so order of keys and number format count too. The discount
        // of 60.5 is the gift's 60 plus the 0.5 rounded off, and total_debt 248 is the earlier
        // debt of 100 plus this bill's 148.
        QCOMPARE(text(bm.toJson()),
                 QString(R"({"date":"2026-03-04","code":"XS030400012","type_name":"销售单","discount":1.0,)"
                         R"("round":0.5,"sum_total":208.5,"sum_qty":6.0,"discount_tips":"合计：60.5",)"
                         R"("discount_total":-60.5,"sum_final_total":148.0,"debt":0.5,"comment":"老客户",)"
                         R"("bill_debt":148.0,"fore_debt":100.0,"total_debt":248.0,"delivery_name":"",)"
                         R"("courier_no":"","promote_tips":"","owner_name":"王老板","maker_name":"王老板",)"
                         R"("create_time":"2026-03-04 09:30","account_time":"","count":2})"));
        // The type name is looked up at each call and not kept in the bill: without the
        // configuration list the key stays in the map, with null as its value.
        Firm::billConfigList.clear();
        QVERIFY(bm.toJson()["type_name"].is_null());
    }

    // Goods count once however many lines they take; products of an assembly not at all.
    void countsGoods() {
        BM bm;
        sale(bm);
        QCOMPARE(bm.getCartGoodsCount(), 2);
        bm.typeId = 11;
        // The expanded jeans line leaves the count at 2; the plain jeans line added next raises it
        // to 3. The T-shirts sit on two lines, sold and given, and count once.
        addJeans(bm).expand = true;
        QCOMPARE(bm.getCartGoodsCount(), 2);
        addJeans(bm);
        QCOMPARE(bm.getCartGoodsCount(), 3);
    }

    void changeCheck_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("changed");
        QTest::newRow("new bill") << "" << false;
        QTest::newRow("warehouse chosen") << "warehouse" << false;
        QTest::newRow("customer chosen") << "customer" << false;
        QTest::newRow("remark typed") << "remark" << true;
        QTest::newRow("goods added") << "goods" << true;
        QTest::newRow("picture on a new bill") << "picture" << true;
        QTest::newRow("loaded bill") << "load" << false;
        // The edit text holds two instructions: its start has the bill saved and loaded again, its
        // end adds the picture afterwards.
        QTest::newRow("picture on a loaded bill") << "load picture" << true;
    }
    void changeCheck() {
        QFETCH(QString, edit);
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        BM bm;
        QCoro::waitFor(bm.newBillData(4));
        if (edit.startsWith("load")) {
            bm.tp = *QCoro::waitFor(TpModel::loadTp(2));
            addSocks(bm, 10, 12);
            payCash(bm, 120);
            QVERIFY(QCoro::waitFor(bm.saveBill(0)));
            // Loading into the same object replaces the state left by saving, so the check starts
            // from what the service returned.
            QVERIFY(QCoro::waitFor(bm.loadBillInfo(*bm.effectBill.id, 4)));
            QCoro::waitFor(bm.loadBillExtraInfo());
        }
        if (edit == "warehouse") {
            bm.warehouse = warehouse(2, QStringLiteral("中山路门店仓"));
        } else if (edit == "customer") {
            QCoro::waitFor(bm.changeTp(*QCoro::waitFor(TpModel::loadTp(2))));
            // The customer's debt has really arrived in the bill, yet the row expects it to count
            // as unchanged.
            QCOMPARE(bm.foreDebt, 12860.5);
        } else if (edit == "remark") {
            bm.comment = QStringLiteral("月底结清");
        } else if (edit == "goods") {
            addSocks(bm, 1, 12);
            bm.refreshTotal();
        } else if (edit.endsWith("picture")) {
            bm.attachList << newPicture();
        }
        QTEST(bm.isChanged(), "changed");
    }

    // A cleared bill is a fresh one: its sums follow its emptied money lines,
    // and it counts as unchanged.
    void clearDataRetakesTheReference() {
        BM bm;
        bm.typeId = 15;
        auto rent = std::make_shared<SubjectItem>();
        rent->code = QStringLiteral("640301");
        rent->name = QStringLiteral("店铺房租");
        bm.expenses.items = {rent};
        // An expense lowers the bill's total, so 3000 of rent gives -3000 below.
        bm.expenses.setMoney(0, 3000);
        bm.comment = QStringLiteral("三月房租");
        bm.attachList << newPicture();
        bm.refreshTotal();
        QCOMPARE(bm.total, -3000.0);
        bm.clearData();
        QCOMPARE(bm.expenses.sum, 0.0);
        QCOMPARE(bm.total, 0.0);
        QCOMPARE(bm.finalTotal, 0.0);
        QVERIFY(bm.attachList.isEmpty());
        // Clearing must take the reference anew from the emptied bill; with the old one kept, the
        // bill would differ from it and count as changed.
        QCOMPARE(text(bm.originJson), text(bm.toJson()));
        QVERIFY(!bm.isChanged());
        // A fresh edit must still be noticed, which shows that the check works on after clearing.
        bm.comment = QStringLiteral("四月房租");
        QVERIFY(bm.isChanged());
    }
};

KELVO_TEST_CLASS(TestPrintMap);
#include "tst_print_map.moc"
