/*
 * Deletes bills in two ways: by a bare DELETE request to bill/info, where the return code and
 * message are read from the call record, and through BillListModel::deleteBill, which turns the
 * answer into true or false. Both then look in the host's bills to see whether the bill is still
 * there.
 */
#include "bill_form_fixture.h"
#include "model/bill_list_model.h"
#include "support/test_registry.h"

using namespace billform;

namespace {

// Goes round the model, because its bool does not tell the code and message that deleteBill
// compares.
nettest::CallRecord sendDelete(int id) {
    return nettest::call({.method = Method::DELETE, .url = "bill/info", .postParam = nlohmann::ordered_json{{"id", id}}});
}

} // namespace

// The sandbox's answer to deleting a bill, and the model's call.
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
        // Here kept is false because the bill never existed, not because the call removed it.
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
        // The message is compared for refusals only; the empty text of the draft case is not
        // looked at.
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
        // The bill is named in the body, not in the query.
        const SandboxRequest sent = h.sb.server().requests().last();
        // The request was copied before the second delete, after which last() would no longer be
        // this one.
        QCOMPARE(sent.method, QString("DELETE"));
        // Compares the body as text, so an additional key would fail too: for draft 7 it must read
        // {"id":7}.
        QCOMPARE(sent.jsonBody().dump(), std::string(R"({"id":)") + std::to_string(draft) + "}");
        QVERIFY(!sent.hasQuery("id"));
        QVERIFY(!QCoro::waitFor(BillListModel::deleteBill(posted)));
        QVERIFY(h.bills().contains(posted));
    }

};

KELVO_TEST_CLASS(TestBillFormRoutes);
#include "tst_bill_form_routes.moc"
