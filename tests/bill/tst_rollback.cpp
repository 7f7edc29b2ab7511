/*
 * Turns a posted sale back into a draft against the sandbox service and checks the request, the
 * model's new state, the messages and the customer's account. The test picks an unpaid sale from
 * the account list, fills a bill model by hand as posted and rolls it back twice. Account figures
 * are read before and after the first call, and the second call must fail with a tips dialog.
 */
#include "bill_fixture.h"
#include "model/tp_model.h"
#include "network/net_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/ui_service.h"

#include <QTest>

namespace {

// Stands in for the dialogs and remembers what they showed, in order.
class DialogRecorder : public UiPresenter {
public:
    // The recorder is the presenter for as long as it lives, so it has to exist before the first
    // call that shows a dialog.
    DialogRecorder() { UiService::setPresenter(this); }
    ~DialogRecorder() override { UiService::setPresenter(nullptr); }
    QCoro::Task<QStringList> openFiles(OpenFilesArgs) override { co_return QStringList(); }
    QCoro::Task<std::optional<QString>> saveFile(SaveFileArgs) override { co_return std::nullopt; }
    void showLoading(const QString &message) override { shown << "progress:" + message; }
    void closeLoading() override { shown << "close"; }
    // Answers no and records nothing, so a question would not appear in the list of shown dialogs.
    QCoro::Task<bool> confirm(QString) override { co_return false; }
    QCoro::Task<> showTips(QString, QString content) override {
        shown << "tips:" + content;
        co_return;
    }
    QStringList shown;
};

} // namespace

class TestRollback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        billtest::setFirmDecimals();
        billtest::setUser();
    }

    // A posted sale back to draft: the bill is editable again and its open
    // amount leaves the customer's account; a second try is refused.
    void rollbackPostedSale() {
        TestSandbox sb;
        nettest::signIn(sb);
        ToastRecorder toasts;
        DialogRecorder dialogs;
        const auto bills = QCoro::waitFor(TpModel::loadAccountBill(2, 0));
        // a sale nothing has been paid on yet (one that receipts wrote off stays posted)
        const auto unpaid = std::find_if(bills.begin(), bills.end(), [](const TpAcntBillData &b) {
            // With no cash against it, the whole final amount of the sale is open.
            return b.typeId == 4 && b.cashMoney == 0;
        });
        // A failed check leaves the test here, before the end iterator would be dereferenced.
        QVERIFY(unpaid != bills.end());
        const TpAcntBillData bill = *unpaid;
        const double debtBefore = *QCoro::waitFor(TpModel::loadAccountTotal(2))->debt;

        BM bm;
        bm.typeId = 4;
        bm.id = *bill.id;
        bm.code = *bill.code;
        // Status, settle and editable start at the opposite of what is expected after the
        // rollback, so each check below proves a change.
        bm.status = 1;
        bm.settle = 1;
        bm.editable = false;
        bm.finalTotal = bill.finalTotal;
        QVERIFY(QCoro::waitFor(bm.rollbackBill(*bill.id)));
        QCOMPARE(sb.server().requests().last().jsonBody()["id"].get<int>(), *bill.id);
        QCOMPARE(dialogs.shown, (QStringList{"progress:正在回溯单据数据，请稍后...", "close"}));
        QCOMPARE(toasts.texts(), QStringList{"单据改为草稿成功"});
        QCOMPARE(bm.status, 0);
        QCOMPARE(bm.settle, 0);
        QVERIFY(bm.editable);
        QVERIFY(bm.rolledBack);
        QCOMPARE(bm.effectBill.id, bill.id);
        QCOMPARE(bm.effectBill.code, bill.code);
        QCOMPARE(bm.effectBill.status, std::optional<int>(0));
        QCOMPARE(bm.effectBill.finalTotal, std::optional<double>(bill.finalTotal));

        const double debtAfter = *QCoro::waitFor(TpModel::loadAccountTotal(2))->debt;
        // The debt drops by the open part, final amount less cash; rounding to 2 decimals keeps
        // floating-point residue out of the comparison.
        QCOMPARE(debtAfter, BillMath::round(debtBefore - (bill.finalTotal - bill.cashMoney), 2));
        QCOMPARE(QCoro::waitFor(TpModel::loadAccountBill(2, 0)).size(), bills.size() - 1);

        // Both recorders keep adding to their lists, so they are emptied to show the second
        // attempt alone.
        dialogs.shown.clear();
        toasts.shown.clear();
        QVERIFY(!QCoro::waitFor(bm.rollbackBill(*bill.id)));
        // The loading box is closed before the tips appear, on failure as on success.
        QCOMPARE(dialogs.shown,
                 (QStringList{"progress:正在回溯单据数据，请稍后...", "close", "tips:单据回溯失败！\n单据已是草稿"}));
        QVERIFY(toasts.shown.isEmpty()); // the tips dialog instead of the five-second toast
    }
};

KELVO_TEST_CLASS(TestRollback);
#include "tst_rollback.moc"
