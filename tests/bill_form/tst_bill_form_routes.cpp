#include "bill_form_fixture.h"
#include "model/bill_list_model.h"
#include "model/goods_list_model.h"
#include "support/test_registry.h"

using namespace billform;

namespace {

nettest::CallRecord sendDelete(int id) {
    return nettest::call({.method = Method::DELETE, .url = "bill/info", .getParam = QueryParams{{"id", id}}});
}

QList<int> powerOf(const QList<int> &ids) { return QCoro::waitFor(GoodsListModel::getPowerGoodsIdList(ids)); }

} // namespace

// The sandbox's answers to deleting a bill and to the goods a user may use.
class TestBillFormRoutes : public QObject {
    Q_OBJECT
private slots:
    void deleteBill_data() {
        QTest::addColumn<QString>("bill");
        QTest::addColumn<int>("retCode");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<bool>("kept");
        QTest::newRow("draft") << "draft" << 0 << "" << false;
        QTest::newRow("posted") << "posted" << -1 << "已过账的单据不能删除，请先改为草稿" << true;
        QTest::newRow("unknown") << "unknown" << -1 << "单据不存在" << false;
    }
    void deleteBill() {
        QFETCH(QString, bill);
        QFETCH(int, retCode);
        QFETCH(QString, msg);
        QFETCH(bool, kept);
        BillFormHost h;
        const int id = bill == "draft" ? purchaseDraft(h.sb) : bill == "posted" ? postedSale(h.sb) : 876543;
        const nettest::CallRecord r = sendDelete(id);
        QCOMPARE(r.code, std::optional<int>(retCode));
        if (retCode < 0)
            QCOMPARE(r.msg, std::optional<QString>(msg));
        QCOMPARE(h.bills().contains(id), kept);
    }

    void deleteThroughTheModel() {
        BillFormHost h;
        const int draft = purchaseDraft(h.sb);
        const int posted = postedSale(h.sb);
        QVERIFY(QCoro::waitFor(BillListModel::deleteBill(draft)));
        QCOMPARE(h.toasts.texts().last(), QString("单据删除成功！"));
        QVERIFY(!QCoro::waitFor(BillListModel::deleteBill(posted)));
        QVERIFY(h.bills().contains(posted));
    }

    // The salesperson does not use the appliances; the administrator uses all.
    void goodsPower_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("all");
        QTest::newRow("administrator") << "13800138000" << true;
        QTest::newRow("salesperson") << "13800138001" << false;
    }
    void goodsPower() {
        QFETCH(QString, account);
        QFETCH(bool, all);
        BillFormHost h(account);
        const Json scope = sandboxFind(sandboxData("firm/goods_scope.json").at("scopes"), "code", "13800138001");
        QList<int> ids;
        QList<int> notAppliances;
        for (const Json &g : SandboxGoods::of(h.sb.server()).all()) {
            ids << idOf(g);
            bool denied = false;
            for (const Json &c : scope["denied_class_ids"])
                denied = denied || c == g["class_id"];
            if (!denied)
                notAppliances << idOf(g);
        }
        QVERIFY(notAppliances.size() < ids.size());
        QCOMPARE(powerOf(ids + QList<int>{999999}), all ? ids : notAppliances);
        QCOMPARE(powerOf({}), QList<int>{});
    }
};

KELVO_TEST_CLASS(TestBillFormRoutes);
#include "tst_bill_form_routes.moc"
