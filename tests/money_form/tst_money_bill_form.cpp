/*
 * Drives the money bill form through its grids and buttons against a sandbox server, then checks
 * both what the form shows and what that server has stored. Every test builds its own MoneyHost,
 * and nearly all then open a form of type 14 (receipt) or 13 (payment) for a partner with chosen
 * open amounts. In the form, gridController holds the account rows and gridController2 the open
 * bills. The first class covers write-off amounts before a save, the second saving, reading back
 * and starting the next bill. Effects that may arrive late are awaited with the QTRY macros, and
 * plain QCOMPARE lines after them lean on that wait.
 */
#include "money_fixture.h"
#include "clock/clock.h"
#include "forms/bill/common/bill_save_ok_widget.h"
#include "support/test_registry.h"
#include "util/pub_function.h"

using namespace moneyform;

namespace {

// Builds the whole expected summary line, so a test checks count and total in one comparison. The
// count is of rows with a write-off other than 0, not of ticked rows: 50 spread over 60, 30 and 50
// gives a count of 1 with no tick set.
QString writeLine(int count, double total) {
    return QStringLiteral("本次核销 ┋%1┋ 笔 ┋%2┋ 元").arg(count).arg(roundToTotal(total));
}

// The money typed into the account row of this code.
void typeMoney(MoneyBillForm *f, const char *code, const QString &amount) {
    // The row is looked up by account code, so callers do not depend on the order of the accounts.
    // The edit must reach bm.cash.sum, the figure that the automatic allocation spreads.
    editCell(f->moneyGrid(), QStringLiteral("money"), accountRow(f, code), amount);
}

} // namespace

// The write-off of a receipt or payment: listing, spreading, filling and ticking.
class TestMoneyWriteOff : public QObject {
    Q_OBJECT
private slots:
    // Uses a partner the fixture already holds, so the expected count and sum are taken from
    // openAmounts instead of being written out here.
    void listsOpenBills() {
        MoneyHost h;
        const QList<double> open = h.openAmounts(2);
        // With an empty list the size and sum comparisons below would hold without any bill having
        // been loaded.
        QVERIFY(!open.isEmpty());
        MoneyBillForm *f = h.openForm(14, {.tpId = 2});
        QVERIFY(f);
        QCOMPARE(f->bm.tp.name, QStringLiteral("杭州四季青服饰批发部"));
        QCOMPARE(f->gridController2->rows().size(), open.size());
        double sum = 0;
        for (double a : open)
            sum += a;
        // The sum goes through roundToTotal once, inside the expected text, and not after each
        // addition.
        QCOMPARE(f->needText()->text(),
                 QStringLiteral("待核销 ┋%1┋ 笔 ┋%2┋ 元").arg(open.size()).arg(roundToTotal(sum)));
        QVERIFY(f->needText()->isVisible());
        QVERIFY(f->autoButton()->isVisible());
        QCOMPARE(f->writeText()->text(), writeLine(0, 0));
    }

    // Each balance is the open amount less the write-off, a row is ticked when its balance is 0,
    // the count takes in each non-zero write-off, and the total is the sum of the write-offs.
    void autoAllocate_data() {
        QTest::addColumn<QList<double>>("open");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QList<double>>("writes");
        QTest::addColumn<QList<double>>("balances");
        QTest::addColumn<QList<bool>>("ticked");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("total");
        // Bills are settled in row order: 100 - 60 leaves 40, less 30 leaves 10, and that 10 goes
        // on the 50. The third bill keeps 40 open, so it is counted but not ticked.
        QTest::newRow("100 over 60 30 50") << QList<double>{60, 30, 50} << "100" << QList<double>{60, 30, 10}
                                           << QList<double>{0, 0, 40} << QList<bool>{true, true, false} << 3 << 100.0;
        // More money than bills: 90 is written off, the other 110 goes nowhere, and the total must
        // read 90 and not 200.
        QTest::newRow("200 over 60 30") << QList<double>{60, 30} << "200" << QList<double>{60, 30}
                                        << QList<double>{0, 0} << QList<bool>{true, true} << 2 << 90.0;
        // A negative open amount adds to the money at hand: 50 - (-20) = 70 goes on the 100 and
        // leaves 30. The write-offs still add up to the 50 typed, -20 + 70.
        QTest::newRow("50 over a return and 100") << QList<double>{-20, 100} << "50" << QList<double>{-20, 70}
                                                  << QList<double>{0, 30} << QList<bool>{true, false} << 2 << 50.0;
        // In binary doubles 0.3 - 0.1 falls just short of 0.2 and 0.1 + 0.2 lands just above 0.3.
        // An unrounded remainder would leave the second bill a sliver open and so unticked.
        QTest::newRow("0.3 over 0.1 and 0.2") << QList<double>{0.1, 0.2} << "0.3" << QList<double>{0.1, 0.2}
                                              << QList<double>{0, 0} << QList<bool>{true, true} << 2 << 0.3;
    }
    // Only the write_money column is waited for. Balances, ticks, summary and writeTotal are
    // compared straight after it, so the form has to bring them up to date together with the
    // amounts.
    void autoAllocate() {
        QFETCH(QList<double>, open);
        QFETCH(QString, money);
        QFETCH(QList<double>, writes);
        QFETCH(QList<double>, balances);
        QFETCH(QList<bool>, ticked);
        QFETCH(int, count);
        QFETCH(double, total);
        MoneyHost h;
        const int tp = h.partnerWithOpen(open);
        MoneyBillForm *f = h.openForm(14, {.tpId = tp});
        QVERIFY(f);
        QCOMPARE(f->gridController2->rows().size(), open.size());
        typeMoney(f, "1001", money);
        // The typed amount has to be in the bill before the click, or the allocation would run on
        // an older sum.
        QCOMPARE(f->bm.cash.sum, money.toDouble());
        clickButton(f->autoButton());
        QTRY_COMPARE(column(f->gridController2, "write_money"), writes);
        QCOMPARE(column(f->gridController2, "un_total"), balances);
        QCOMPARE(ticks(f->gridController2), ticked);
        QCOMPARE(f->writeText()->text(), writeLine(count, total));
        QCOMPARE(f->writeTotal, total); // exact: 0.1 + 0.2 gives 0.3
    }

    // A second allocation starts again from the full open amounts instead of adding to the first.
    // With 50 the first bill gets 50 and keeps 10 open, and the 30 and 10 given to the others
    // before are taken back.
    void secondAllocationResets() {
        MoneyHost h;
        MoneyBillForm *f = h.openForm(14, {.tpId = h.partnerWithOpen({60, 30, 50})});
        QVERIFY(f);
        typeMoney(f, "1001", "100");
        clickButton(f->autoButton());
        QTRY_COMPARE(column(f->gridController2, "write_money"), (QList<double>{60, 30, 10}));
        typeMoney(f, "1001", "50");
        QCOMPARE(f->bm.cash.sum, 50.0);
        clickButton(f->autoButton());
        QTRY_COMPARE(column(f->gridController2, "write_money"), (QList<double>{50, 0, 0}));
        QCOMPARE(column(f->gridController2, "un_total"), (QList<double>{10, 30, 50}));
        // The first round had settled and ticked rows 0 and 1. Now no balance is 0, so both ticks
        // have to go again.
        QCOMPARE(ticks(f->gridController2), (QList<bool>{false, false, false}));
        QCOMPARE(f->writeText()->text(), writeLine(1, 50));
    }

    // No account amount is typed here, so there is nothing to spread and the form answers with a
    // dialog. The recorded tip joins title and message with a bar.
    void autoAllocateRefused() {
        MoneyHost h;
        MoneyBillForm *f = h.openForm(14, {.tpId = h.partnerWithOpen({60})});
        QVERIFY(f);
        clickButton(f->autoButton());
        QTRY_VERIFY(!h.dialogs.tips.isEmpty());
        QCOMPARE(h.dialogs.tips.last(), QStringLiteral("提示|请先输入收款金额，再自动核销"));
        // The refusal must come before any change to the grid, so the amount is still 0.
        QCOMPARE(column(f->gridController2, "write_money"), (QList<double>{0}));
    }

    // The fill without write-off amounts takes the debt and spreads it on the
    // grid at once; with amounts it takes their sum; clearing clears them.
    void fillAccount() {
        MoneyHost h;
        const int tp = h.partnerWithOpen({60, 30, 50});
        MoneyBillForm *f = h.openForm(14, {.tpId = tp});
        QVERIFY(f);
        // The debt equals the open bills, 60 + 30 + 50 = 140, which is why filling by debt settles
        // every row with nothing left over.
        QCOMPARE(f->bm.tpAccount->debt.value_or(0), 140.0);
        const int cash = accountRow(f, "1001");
        clickCell(f->moneyGrid(), QStringLiteral("is_select"), cash);
        QCOMPARE(cellAt(f->gridController, cash, "money").toDouble(), 140.0);
        QVERIFY(cellAt(f->gridController, cash, "is_select").toBool());
        QTRY_COMPARE(column(f->gridController2, "write_money"), (QList<double>{60, 30, 50}));
        QCOMPARE(column(f->gridController2, "un_total"), (QList<double>{0, 0, 0}));
        QCOMPARE(f->writeText()->text(), writeLine(3, 140));

        // A second click on the same cell takes the fill back. The account sum is 0 at once, while
        // the bill grid is given time to follow.
        clickCell(f->moneyGrid(), QStringLiteral("is_select"), cash);
        QCOMPARE(f->bm.cash.sum, 0.0);
        QTRY_COMPARE(column(f->gridController2, "write_money"), (QList<double>{0, 0, 0}));
        QCOMPARE(column(f->gridController2, "un_total"), (QList<double>{60, 30, 50}));
        QCOMPARE(f->writeText()->text(), writeLine(0, 0));
    }

    // With write-offs typed, the account takes their sum, 20 + 5.5 = 25.5, and they stay where
    // they were typed. Spreading that sum in row order would have put all 25.5 on the first bill.
    void fillKeepsTypedWriteOffs() {
        MoneyHost h;
        MoneyBillForm *f = h.openForm(14, {.tpId = h.partnerWithOpen({60, 30, 50})});
        QVERIFY(f);
        editCell(f->billGrid(), QStringLiteral("write_money"), 0, QStringLiteral("20"));
        editCell(f->billGrid(), QStringLiteral("write_money"), 2, QStringLiteral("5.5"));
        // Each edit moves only its own row: 60 - 20 = 40 and 50 - 5.5 = 44.5, with the untouched
        // middle bill still at 30.
        QCOMPARE(column(f->gridController2, "un_total"), (QList<double>{40, 30, 44.5}));
        const int bank = accountRow(f, "1002");
        clickCell(f->moneyGrid(), QStringLiteral("is_select"), bank);
        QCOMPARE(cellAt(f->gridController, bank, "money").toDouble(), 25.5);
        QCOMPARE(column(f->gridController2, "write_money"), (QList<double>{20, 0, 5.5}));
        QCOMPARE(f->writeText()->text(), writeLine(2, 25.5));
    }

    // Any typed amount is taken, above the open amount or below 0.
    void typedWriteOff_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("balance");
        // 60 - 80 = -20: the balance goes below 0 instead of stopping there.
        QTest::newRow("above the open amount") << "80" << -20.0;
        // 60 - (-10) = 70, so a negative write-off raises the balance above the open amount.
        QTest::newRow("below 0") << "-10" << 70.0;
    }
    void typedWriteOff() {
        QFETCH(QString, typed);
        QFETCH(double, balance);
        MoneyHost h;
        MoneyBillForm *f = h.openForm(14, {.tpId = h.partnerWithOpen({60})});
        QVERIFY(f);
        editCell(f->billGrid(), QStringLiteral("write_money"), 0, typed);
        QCOMPARE(cellAt(f->gridController2, 0, "write_money").toDouble(), typed.toDouble());
        QCOMPARE(cellAt(f->gridController2, 0, "un_total").toDouble(), balance);
        QCOMPARE(f->writeTotal, typed.toDouble());
    }

    // A tick writes off the row's whole open amount, so ticking row 1 gives it 30 and a balance of
    // 0. Select-all is then switched on and off by calling toggleSelectAll directly.
    void tickAndSelectAll() {
        MoneyHost h;
        MoneyBillForm *f = h.openForm(14, {.tpId = h.partnerWithOpen({60, 30})});
        QVERIFY(f);
        clickCell(f->billGrid(), QStringLiteral("select"), 1);
        QCOMPARE(column(f->gridController2, "write_money"), (QList<double>{0, 30}));
        QCOMPARE(column(f->gridController2, "un_total"), (QList<double>{60, 0}));
        QCOMPARE(f->writeText()->text(), writeLine(1, 30));
        // Row 1 is already ticked, so this has to add row 0 and keep the 30. Flipping each row
        // would have cleared it.
        f->toggleSelectAll();
        QVERIFY(f->selectAll);
        QTRY_COMPARE(column(f->gridController2, "write_money"), (QList<double>{60, 30}));
        QCOMPARE(ticks(f->gridController2), (QList<bool>{true, true}));
        // Switching off clears the amounts too, including the one that had been ticked by hand
        // before select-all.
        f->toggleSelectAll();
        QTRY_COMPARE(column(f->gridController2, "write_money"), (QList<double>{0, 0}));
        QCOMPARE(f->writeText()->text(), writeLine(0, 0));
    }

    void rangeWithoutOpenBills() {
        MoneyHost h;
        MoneyBillForm *f = h.openForm(14, {.tpId = h.partnerWithOpen({60, 30})});
        QVERIFY(f);
        // Thirty days some twenty years back, a range meant to hold none of the open bills just
        // made.
        const QDate far = Clock::today().addYears(-20);
        QCoro::waitFor(f->chooseRange({far, far.addDays(30)}));
        // waitFor returns once the range has been loaded, so the toast, rows and summary can be
        // compared without retries.
        QVERIFY(h.toasts.texts().contains(QStringLiteral("无时段内待核销单据！")));
        QCOMPARE(f->gridController2->rows().size(), 0);
        QCOMPARE(f->needText()->text(), QStringLiteral("待核销 ┋0┋ 笔 ┋%1┋ 元").arg(roundToTotal(0)));
        // An empty result keeps the chosen range in the selector; it does not fall back to the
        // earlier dates.
        QCOMPARE(f->rangeSelector()->startText(), far.toString(QStringLiteral("yyyy-MM-dd")));
        auto *empty = f->billGrid()->findChild<QWidget *>(QStringLiteral("noWriteOff"));
        QVERIFY(empty);
        QTRY_VERIFY(empty->isVisible());
    }

    void noOpenBills() {
        MoneyHost h;
        MoneyBillForm *f = h.openForm(14, {.tpId = h.partnerWithOpen({})});
        QVERIFY(f);
        QCOMPARE(f->gridController2->rows().size(), 0);
        auto *empty = f->billGrid()->findChild<QWidget *>(QStringLiteral("noWriteOff"));
        QVERIFY(empty && empty->isVisible());
        // The named widget may be the text itself or a parent of it, so the text is read from a
        // SuperRichText child if there is one and from the widget otherwise.
        QCOMPARE(empty->findChild<SuperRichText *>() ? empty->findChild<SuperRichText *>()->text()
                                                     : qobject_cast<SuperRichText *>(empty)->text(),
                 QStringLiteral("没有需要核销的单据"));
        QCOMPARE(f->writeText()->text(), writeLine(0, 0));
        // Neither money nor bills are present here. The message about missing bills must appear
        // even though no amount was typed.
        clickButton(f->autoButton());
        QVERIFY(h.toasts.texts().contains(QStringLiteral("没有需要核销的单据")));
    }

    // The false argument makes the partner a supplier, whose bills are the ones a payment settles.
    // Changing the partner must replace the rows: 40 and 25 give way to 12 alone.
    void paymentListsSupplierBills() {
        MoneyHost h;
        const int supplier = h.partnerWithOpen({40, 25}, false);
        MoneyBillForm *f = h.openForm(13, {.tpId = supplier});
        QVERIFY(f);
        QCOMPARE(f->cashTypeName, QStringLiteral("付款"));
        QCOMPARE(column(f->gridController2, "final_total"), (QList<double>{40, 25}));
        // Another supplier chosen: its own bills.
        const int other = h.partnerWithOpen({12}, false);
        TpData next;
        next.id = other;
        next.name = QStringLiteral("另一家");
        QCoro::waitFor(f->changePartner(next));
        QTRY_COMPARE(column(f->gridController2, "final_total"), (QList<double>{12}));
    }

    // A slow reply for an earlier partner must not put its bills on the receipt.
    void supersededReplyDropped() {
        MoneyHost h;
        const int first = h.partnerWithOpen({60, 30});
        const int second = h.partnerWithOpen({11});
        MoneyBillForm *f = h.openForm(14, {.tpId = h.partnerWithOpen({5})});
        QVERIFY(f);
        // The form has already loaded bills for the partner it opened with. Clearing the log keeps
        // that request from satisfying the wait below.
        h.sb.server().clearRequests();
        // Holds back only the next bill listing, by 600 ms. That has to be the one for the first
        // partner, so that the second partner's reply overtakes it.
        h.sb.server().delayNext(QStringLiteral("GET"), QStringLiteral("report/account/bill"), 600);
        TpData a;
        a.id = first;
        a.name = QStringLiteral("甲");
        TpData b;
        b.id = second;
        b.name = QStringLiteral("乙");
        // Kept but not awaited, so this load is still under way when the partner changes again.
        auto slow = f->changePartner(a);
        // The delay must be used up by the first partner's request before the second change
        // starts. Otherwise the second listing could be the delayed one and the replies would come
        // in order.
        QVERIFY(waitUntil([&] {
            for (const SandboxRequest &r : h.sb.server().requests())
                if (r.path == QLatin1String("report/account/bill"))
                    return true;
            return false;
        }));
        QCoro::waitFor(f->changePartner(b));
        QCOMPARE(column(f->gridController2, "final_total"), (QList<double>{11}));
        // 900 ms outlasts the 600 ms delay, so the late reply has had time to arrive before the
        // same checks are made again.
        QTest::qWait(900);
        QTRY_COMPARE(f->bm.tp.id, std::optional<int>(second));
        QCOMPARE(column(f->gridController2, "final_total"), (QList<double>{11}));
        // The bill's own list is checked next to the grid, because a stale row there need not show
        // on screen. The second partner has one open bill, the 11.
        QCOMPARE(f->bm.writeOffBillList.size(), 1);
    }
};

// Saving, posting and what a posted receipt shows.
class TestMoneySave : public QObject {
    Q_OBJECT
private slots:
    void noMoney_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("draft") << 0 << "没有录入收款金额，无法保存";
        QTest::newRow("post") << 1 << "没有录入收款金额，无法下单";
    }
    void noMoney() {
        QFETCH(int, status);
        QFETCH(QString, toast);
        MoneyHost h;
        MoneyBillForm *f = h.openForm(14, {.tpId = h.partnerWithOpen({60})});
        QVERIFY(f);
        // Leaves in the log only what the click below causes, which the loop over the requests
        // depends on.
        h.sb.server().clearRequests();
        clickButton(button(f, f->bm.getActionName(status)));
        QTRY_VERIFY(h.toasts.texts().contains(toast));
        // A refusal is complete only if nothing was sent: a request to bill/info would mean the
        // bill went out in spite of the toast.
        for (const SandboxRequest &r : h.sb.server().requests())
            QVERIFY(r.path != QLatin1String("bill/info"));
    }

    // The posted receipt (payment) moves the customer's (supplier's) debt, the
    // open bills and the account by exactly itself.
    void postMovesLedger_data() {
        // The sign is the direction of the account: a receipt adds 100 to 1001 and a payment takes
        // 100 from it. The partner's debt falls by 100 in both cases, so it carries no sign below.
        QTest::addColumn<int>("typeId");
        QTest::addColumn<double>("sign");
        QTest::newRow("receipt") << 14 << 1.0;
        QTest::newRow("payment") << 13 << -1.0;
    }
    void postMovesLedger() {
        QFETCH(int, typeId);
        QFETCH(double, sign);
        MoneyHost h;
        const int tp = h.partnerWithOpen({60, 30, 50}, typeId == 14);
        const double cashBefore = h.money().balance(QStringLiteral("1001"));
        const double debtBefore = h.debtOf(tp);
        MoneyBillForm *f = h.openForm(typeId, {.tpId = tp});
        QVERIFY(f);
        typeMoney(f, "1001", "100");
        // 100 over 60, 30 and 50 gives 60, 30 and 10. The figures further down follow from this:
        // three write-offs stored and 40 still open.
        clickButton(f->autoButton());
        QTRY_COMPARE(f->writeTotal, 100.0);
        const QString caption = f->bm.getActionName(1);
        // Drops earlier dialogs, so that first() below is the confirmation raised by this click.
        h.dialogs.shown.clear();
        clickButton(button(f, caption));
        // The result widget on the top modal marks the end of the post. The ledger is read only
        // after it, or the old balances might still be found.
        QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<BillSaveOkWidget *>());
        QCOMPARE(h.dialogs.shown.first(), QStringLiteral("ask:确认") + caption + QStringLiteral("吗？"));
        QCOMPARE(h.openAmounts(tp), (QList<double>{40}));
        QCOMPARE(h.debtOf(tp), debtBefore - 100);
        QCOMPARE(h.money().balance(QStringLiteral("1001")), cashBefore + sign * 100);
        const int id = f->bm.effectBill.id.value_or(0);
        QVERIFY(id > 0);
        const Json stored = h.bills().find(id);
        QCOMPARE(stored["write_off"].size(), size_t(3));
        ExIconButton *leave = ModalRoute::top()->findChild<BillSaveOkWidget *>()->button(BillSaveOkWidget::leave);
        QVERIFY(leave);
        // The result modal has to be gone before the next form is opened and worked with.
        clickButton(leave);
        QTRY_VERIFY(!ModalRoute::top());

        // The next receipt lists what is left.
        MoneyBillForm *next = h.openForm(typeId, {.tpId = tp});
        QVERIFY(next);
        // A partly settled bill comes back with its full amount of 50 and the 10 already written
        // off beside it; the difference is the 40 found open above. The two settled bills are no
        // longer listed.
        QCOMPARE(column(next->gridController2, "final_total"), (QList<double>{50}));
        QCOMPARE(column(next->gridController2, "cash_money"), (QList<double>{10}));
        FormRoutes::closeTab(next);

        // The posted receipt read back.
        MoneyBillForm *posted = h.openForm(typeId, {.billId = id});
        QVERIFY(posted);
        QCOMPARE(posted->bm.status, 1);
        // A posted bill is read-only: the columns and controls for changing the write-off are
        // hidden, and of the buttons only printing is left.
        QVERIFY(!columnShown(posted->gridController2, QStringLiteral("select")));
        QVERIFY(!columnShown(posted->gridController2, QStringLiteral("un_total")));
        QVERIFY(!columnShown(posted->gridController, QStringLiteral("is_select")));
        QVERIFY(!posted->needText()->isVisible());
        QVERIFY(!posted->autoButton()->isVisible());
        QCOMPARE(captions(posted->buttonRow()), QStringList{QStringLiteral("打印")});
        QCOMPARE(column(posted->gridController2, "write_money"), (QList<double>{60, 30, 10}));
        QCOMPARE(posted->writeText()->text(), writeLine(3, 100));
    }

    // Enter after the amount leaves the next account's editor open; the
    // new bill after the save must not stumble over it.
    void continueWithAnEditorOpen() {
        MoneyHost h;
        const int tp = h.partnerWithOpen({60, 30}, true);
        MoneyBillForm *f = h.openForm(14, {.tpId = tp});
        QVERIFY(f);
        typeMoney(f, "1001", "50");
        // The key goes to whatever has the focus, as from a keyboard. It ends the edit on 1001 and
        // must leave another cell editor open, which the next line waits for.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(f->moneyGrid()->grid()->cellLineEdit() && f->moneyGrid()->grid()->cellLineEdit()->isVisible());
        // The 50 all goes on the first bill, leaving 10 and 30 open for the second round below.
        clickButton(f->autoButton());
        QTRY_COMPARE(f->writeTotal, 50.0);
        clickButton(button(f, f->bm.getActionName(1)));
        QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<BillSaveOkWidget *>());
        clickButton(ModalRoute::top()->findChild<BillSaveOkWidget *>()->button(BillSaveOkWidget::next));
        QTRY_VERIFY(!ModalRoute::top());
        // the same tab starts the next bill
        QPointer<MoneyBillForm> fresh(f);
        QTRY_VERIFY(!fresh->bm.tp.id);
        // The expected list is as many zeros as there are account rows, so the test does not fix
        // how many accounts exist.
        QTRY_COMPARE(column(fresh->gridController, "money"), QList<double>(fresh->gridController->rows().size(), 0.0));
        // the new bill takes typing as the first did
        typeMoney(fresh, "1001", "20");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(cellAt(fresh->gridController, accountRow(fresh, "1001"), "money").toDouble(), 20.0);

        // The first bill's select-all (set by 自动分摊) is not the new one's:
        // one press on the mark ticks every open bill of the partner.
        TpData again;
        again.id = tp;
        QCoro::waitFor(fresh->changePartner(again));
        QTRY_COMPARE(column(fresh->gridController2, "final_total").size(), 2); // 10 of the 60 and the 30 left
        // Both marks start empty. Had the select-all state been carried over, the press below
        // would switch it off and leave them empty.
        QCOMPARE(ticks(fresh->gridController2), (QList<bool>{false, false}));
        MosraGrid *grid = fresh->billGrid()->grid();
        const auto mark = grid->titleRect(*grid->stateManager()->columnAtPosition(columnAt(fresh->billGrid(), "select")));
        QVERIFY(mark);
        // Clicks the middle of the column's title with a real mouse event, so the header's own
        // handling is tested and not just toggleSelectAll.
        QTest::mouseClick(grid, Qt::LeftButton, {}, mark->center().toPoint());
        QTRY_COMPARE(ticks(fresh->gridController2), (QList<bool>{true, true}));
    }

    // Opens a bill by an id the server is not expected to know. The form reports the failure and
    // its tab goes away, which brings the count back to what it was before.
    void failedLoadClosesTab() {
        MoneyHost h;
        const int before = h.tabs->count();
        QCoro::waitFor(FormRoutes::goBillForm(14, {.billId = 987654}));
        QTRY_VERIFY(h.toasts.texts().contains(QStringLiteral("单据加载失败")));
        QTRY_COMPARE(h.tabs->count(), before);
    }

    void dragKeepsBounds() {
        MoneyHost h;
        MoneyBillForm *f = h.openForm(14, {.tpId = h.partnerWithOpen({})});
        QVERIFY(f);
        // Far beyond the lower limit, so the panel stops at 200, both in the stored width and in
        // the widget itself.
        f->dragPanel(-500);
        QCOMPARE(f->leftWidth, 200.0);
        QCOMPARE(f->leftPanel()->width(), 200);
        // At the other end the panel must leave at least 560 of the body's width to the right of
        // it. The limit is worked out from the real width, so it holds for whatever window size
        // the host has.
        f->dragPanel(5000);
        QVERIFY(f->leftWidth <= f->findChild<QWidget *>(QStringLiteral("billBody"))->width() - 560);
    }
};

KELVO_TEST_CLASS(TestMoneyWriteOff);
KELVO_TEST_CLASS(TestMoneySave);
#include "tst_money_bill_form.moc"
