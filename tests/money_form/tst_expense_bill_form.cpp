/*
 * Drives ExpenseBillForm for expense (15) and income (16) bills through MoneyHost, with a sandbox
 * server behind it. Amounts typed into the subject grid and the account grid feed the sums in bm,
 * and the form's buttons save a draft or post the bill by a POST to "bill/info". What was saved is
 * then judged from outside the form: by the recorded requests, the account balance and the
 * partner's debt. A posted bill is opened again by its id to turn it back into a draft.
 */
#include "money_fixture.h"
#include "forms/bill/common/bill_save_ok_widget.h"
#include "forms/bill/expense_bill_form.h"
#include "support/test_registry.h"

using namespace moneyform;

namespace {

// Returns null if the page opened is not an ExpenseBillForm or goes away while loading, so callers
// check the result before using it.
ExpenseBillForm *openExpense(MoneyHost &h, int typeId, GoBillArgs args = {}) {
    return h.openForm<ExpenseBillForm>(typeId, std::move(args));
}
// The accounts are in the second grid here, while the fixture's accountRow() searches the first
// grid of a MoneyBillForm. An unknown code gives -1, for which cellAt() returns an empty value.
int accountAt(ExpenseBillForm *f, const char *code) {
    for (int i = 0; i < f->gridController2->rows().size(); ++i)
        if (cellAt(f->gridController2, i, "code").toString() == QLatin1String(code))
            return i;
    return -1;
}
// Counts since the last clearRequests(), drafts and posted bills alike, as both go to the same
// path.
int savePosts(MoneyHost &h) {
    int n = 0;
    for (const SandboxRequest &r : h.sb.server().requests())
        n += r.method == QLatin1String("POST") && r.path == QLatin1String("bill/info");
    return n;
}
// Keeps what the user can see: system columns, hidden ones and fields starting with an underscore
// are left out.
QStringList titles(FormGridController *c) {
    QStringList out;
    for (const MosraColumnPtr &col : c->columns())
        if (!col->sys && !col->field.startsWith(u'_') && !col->hide)
            out << col->title;
    return out;
}
// Leaves the saved bill's question through "leave" once it shows.
void leaveSaved() {
    // A check that fails here by default returns from this helper and not from the test, so
    // callers go on to verify the bill's id themselves.
    QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<BillSaveOkWidget *>());
    clickButton(ModalRoute::top()->findChild<BillSaveOkWidget *>()->button(BillSaveOkWidget::leave));
    QTRY_VERIFY(!ModalRoute::top());
}

} // namespace

class TestExpenseBillForm : public QObject {
    Q_OBJECT
private slots:
    void lists_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QStringList>("subjectTitles");
        QTest::addColumn<QStringList>("accountTitles");
        // Both types have the same columns with different wording. The parent is the prefix that
        // each subject code in the first grid must carry.
        QTest::newRow("expense") << 15 << "6403" << QStringList{"科目编号", "费用名称", "金额"}
                                 << QStringList{"图", "付款账户", "付款金额", "填充"};
        QTest::newRow("income") << 16 << "6003" << QStringList{"科目编号", "收入名称", "金额"}
                                << QStringList{"图", "收款账户", "收款金额", "填充"};
    }
    void lists() {
        QFETCH(int, typeId);
        QFETCH(QString, parent);
        QFETCH(QStringList, subjectTitles);
        QFETCH(QStringList, accountTitles);
        MoneyHost h;
        ExpenseBillForm *f = openExpense(h, typeId);
        QVERIFY(f);
        QVERIFY(f->gridController->rows().size() > 0);
        // One row for each item of the model, in both grids; a row lost or added on either side
        // would show here.
        QCOMPARE(f->gridController->rows().size(), f->bm.expenses.items.size());
        for (int i = 0; i < f->gridController->rows().size(); ++i)
            QVERIFY(cellAt(f->gridController, i, "code").toString().startsWith(parent));
        QCOMPARE(f->gridController2->rows().size(), f->bm.cash.items.size());
        // Only the presence of the titles is required, so further columns do not break the test.
        for (const QString &t : subjectTitles)
            QVERIFY2(titles(f->gridController).contains(t), qPrintable(t));
        for (const QString &t : accountTitles)
            QVERIFY2(titles(f->gridController2).contains(t), qPrintable(t));
    }

    // The save's question by the two totals and the partner.
    void saveQuestion_data() {
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<bool>("partner");
        QTest::addColumn<QString>("kind");
        // The expense is 100 in each row. Accounts of 100 lead to a plain question; with 80 the
        // missing 20 blocks posting unless a partner is there to carry it.
        QTest::newRow("equal, no partner") << "100" << false << "plain";
        QTest::newRow("80, no partner") << "80" << false << "tips";
        QTest::newRow("80 with a partner") << "80" << true << "partner";
    }
    void saveQuestion() {
        QFETCH(QString, accounts);
        QFETCH(bool, partner);
        QFETCH(QString, kind);
        MoneyHost h;
        // The question is answered with no, so its text can be checked and no bill may be saved
        // after it.
        h.dialogs.answer = false;
        ExpenseBillForm *f = openExpense(h, 15);
        QVERIFY(f);
        editCell(f->subjectGrid(), QStringLiteral("money"), 0, QStringLiteral("100"));
        editCell(f->accountGrid(), QStringLiteral("money"), accountAt(f, "1001"), accounts);
        QCOMPARE(f->bm.expenses.sum, 100.0);
        QCOMPARE(f->bm.cash.sum, accounts.toDouble());
        // The partner is written straight into the model, past the form's own selection. Only the
        // id and the name are filled, and the question quotes the name.
        if (partner) {
            TpData tp;
            tp.id = 2;
            tp.name = QStringLiteral("杭州四季青服饰批发部");
            f->bm.tp = tp;
        }
        // Both records are cleared after the editing, so that what is found below comes from the
        // press alone.
        h.sb.server().clearRequests();
        h.dialogs.shown.clear();
        const QString a = f->bm.getActionName(1);
        clickButton(button(f, a));
        QTRY_VERIFY(!h.dialogs.shown.isEmpty());
        if (kind == QLatin1String("plain"))
            QCOMPARE(h.dialogs.shown.first(), "ask:" + a + "后，将更新财务收支信息\n\n确认" + a + "吗?");
        else if (kind == QLatin1String("tips"))
            QCOMPARE(h.dialogs.shown.first(),
                     QStringLiteral("tips:合计【费用金额】和合计【付款金额】不相等，不能入账！\n\n如果该笔费用针对往来单位的，作为欠款挂应收账，请选择往来单位。"));
        else
            QCOMPARE(h.dialogs.shown.first(), "ask:" + a + "后，将更新财务收支信息，差额将计入【杭州四季青服饰批发部】往来账款，\n\n确认" +
                                                  a + "吗?");
        // Gives a save sent by mistake the time to reach the server before the requests are
        // counted.
        QTest::qWait(50);
        QCOMPARE(savePosts(h), 0);
    }

    void emptyEntries_data() {
        QTest::addColumn<bool>("expense");
        QTest::addColumn<QString>("toast");
        // In the first row both grids are empty and the toast speaks of the expenses, so that
        // check comes before the one for the accounts. The second row enters 30 as an expense to
        // get past it.
        QTest::newRow("no expense") << false << "没有录入任何费用项目的金额，无法保存";
        QTest::newRow("no account") << true << "没有录入付款金额，无法保存";
    }
    void emptyEntries() {
        QFETCH(bool, expense);
        QFETCH(QString, toast);
        MoneyHost h;
        ExpenseBillForm *f = openExpense(h, 15);
        QVERIFY(f);
        if (expense)
            editCell(f->subjectGrid(), QStringLiteral("money"), 0, QStringLiteral("30"));
        // Action 0 is the draft, so a bill without amounts is refused even when it is not to be
        // posted.
        clickButton(button(f, f->bm.getActionName(0)));
        QTRY_VERIFY(h.toasts.texts().contains(toast));
        QCOMPARE(savePosts(h), 0);
    }

    // A fill after typing expenses takes exactly their total; a second
    // account after the first covers it stays empty and unmarked.
    void fillTakesTheTotal() {
        MoneyHost h;
        ExpenseBillForm *f = openExpense(h, 15);
        QVERIFY(f);
        QVERIFY(f->gridController->rows().size() >= 2);
        editCell(f->subjectGrid(), QStringLiteral("money"), 0, QStringLiteral("100"));
        editCell(f->subjectGrid(), QStringLiteral("money"), 1, QStringLiteral("23.5"));
        const int cash = accountAt(f, "1001"), bank = accountAt(f, "1002");
        clickCell(f->accountGrid(), QStringLiteral("is_select"), cash);
        // 100 + 23.5 = 123.5 goes to the first account. That leaves 123.5 - 123.5 = 0 for the next
        // one, so the press on the bank row enters nothing and its mark stays off.
        QCOMPARE(cellAt(f->gridController2, cash, "money").toDouble(), 123.5);
        QVERIFY(cellAt(f->gridController2, cash, "is_select").toBool());
        clickCell(f->accountGrid(), QStringLiteral("is_select"), bank);
        QCOMPARE(cellAt(f->gridController2, bank, "money").toDouble(), 0.0);
        QVERIFY(!cellAt(f->gridController2, bank, "is_select").toBool());
    }

    // Posted: the account moves by the bill; "改为草稿" needs the right.
    void postAndRollBack() {
        MoneyHost h;
        // Read before the bill is made, because the sandbox's balance is compared by its change
        // and not by a fixed amount.
        const double before = h.money().balance(QStringLiteral("1001"));
        ExpenseBillForm *f = openExpense(h, 15);
        QVERIFY(f);
        editCell(f->subjectGrid(), QStringLiteral("money"), 0, QStringLiteral("100"));
        clickCell(f->accountGrid(), QStringLiteral("is_select"), accountAt(f, "1001"));
        clickButton(button(f, f->bm.getActionName(1)));
        leaveSaved();
        // The id comes from the save, so 0 here means that nothing was stored. The same id opens
        // the posted bill below.
        const int id = f->bm.effectBill.id.value_or(0);
        QVERIFY(id > 0);
        QCOMPARE(h.money().balance(QStringLiteral("1001")), before - 100);

        ExpenseBillForm *posted = openExpense(h, 15, {.billId = id});
        QVERIFY(posted);
        // The exact list matters: a posted bill offers printing and the way back to a draft, but
        // no save buttons.
        QCOMPARE(captions(posted->buttonRow()), (QStringList{QStringLiteral("打印"), QStringLiteral("改为草稿")}));
        // Without the right the press ends in a toast and the status stays 1. The right is then
        // given and the same button pressed again.
        Firm::data.modifyBill = false;
        clickButton(button(posted, QStringLiteral("改为草稿")));
        QTRY_VERIFY(h.toasts.texts().contains(QStringLiteral("你没有权限修改为草稿")));
        QCOMPARE(posted->bm.status, 1);
        Firm::data.modifyBill = true;
        clickButton(button(posted, QStringLiteral("改为草稿")));
        QTRY_COMPARE(posted->bm.status, 0);
        // The button row changes with the status, so the posting action is back once the bill is a
        // draft.
        QTRY_VERIFY(captions(posted->buttonRow()).contains(posted->bm.getActionName(1)));
        QCOMPARE(h.money().balance(QStringLiteral("1001")), before);
    }

    // With a partner the difference between subjects and accounts goes onto the
    // partner's account when posted, and leaves it again on "改为草稿".
    void differenceOnThePartner_data() {
        QTest::addColumn<int>("typeId");
        QTest::newRow("expense") << 15;
        QTest::newRow("income") << 16;
    }
    void differenceOnThePartner() {
        QFETCH(int, typeId);
        MoneyHost h;
        // Partner 2 may already owe something, so the debt is compared with this starting value.
        const double debt = h.debtOf(2);
        ExpenseBillForm *f = openExpense(h, typeId);
        QVERIFY(f);
        editCell(f->subjectGrid(), QStringLiteral("money"), 0, QStringLiteral("100"));
        editCell(f->accountGrid(), QStringLiteral("money"), accountAt(f, "1001"), QStringLiteral("60"));
        TpData tp;
        tp.id = 2;
        tp.name = QStringLiteral("杭州四季青服饰批发部");
        f->bm.tp = tp;
        clickButton(button(f, f->bm.getActionName(1)));
        leaveSaved();
        const int id = f->bm.effectBill.id.value_or(0);
        QVERIFY(id > 0);
        // Subjects of 100 less accounts of 60 leave 40, and the debt rises by 40 for the expense
        // and the income bill alike.
        QCOMPARE(h.debtOf(2), debt + 40);

        ExpenseBillForm *posted = openExpense(h, typeId, {.billId = id});
        QVERIFY(posted);
        Firm::data.modifyBill = true;
        clickButton(button(posted, QStringLiteral("改为草稿")));
        // The status is waited for first; once it is 0 the server has taken the bill back and the
        // debt can be compared at once.
        QTRY_COMPARE(posted->bm.status, 0);
        QCOMPARE(h.debtOf(2), debt);
    }

    void secondPressIgnored() {
        MoneyHost h;
        ExpenseBillForm *f = openExpense(h, 15);
        QVERIFY(f);
        editCell(f->subjectGrid(), QStringLiteral("money"), 0, QStringLiteral("40"));
        clickCell(f->accountGrid(), QStringLiteral("is_select"), accountAt(f, "1001"));
        h.sb.server().clearRequests();
        // The hold must be in place before the first press. It keeps the answer back, so the form
        // is still saving when the second press comes; with an immediate answer the two presses
        // might not overlap.
        h.sb.server().holdNext(QStringLiteral("POST"), QStringLiteral("bill/info"));
        ExIconButton *draft = button(f, f->bm.getActionName(0));
        clickButton(draft);
        QTRY_VERIFY(f->isSaving());
        clickButton(draft);
        h.sb.server().releaseHeld(); // the first save answers only now
        leaveSaved();
        // Counted after the first save has finished, so a second request that was merely delayed
        // until then would be included.
        QCOMPARE(savePosts(h), 1);
    }
};

KELVO_TEST_CLASS(TestExpenseBillForm);
#include "tst_expense_bill_form.moc"
