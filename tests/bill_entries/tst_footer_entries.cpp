/*
 * Tests the entries in a bill form's footer: discount, expenses, cash accounts, delivery address,
 * courier tracking and the line of other information. Most tests open a form on the sandbox, press
 * an entry's button, answer the dialog that comes up, and compare the bill with the text the entry
 * then shows. The dialogs open and answer on later turns of the event loop, so each step waits for
 * its result before the next one. Two tests work on a bare BM without a form.
 */
#include "entries_fixture.h"
#include "forms/bill/info/cash_list_form.h"
#include "forms/bill/info/expense_info_form.h"
#include "model/common_model.h"
#include "model/tp_model.h"
#include "pages/bill/info/courier_info_page.h"
#include "util/pub_function.h"
#include "support/test_registry.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/discount_dialog.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/list/data_list_sheet.h"

using namespace entries;

namespace footer_test {

// A bill of one plain line worth exactly `amount`.
void billOf(TestSandbox &sb, BM &bm, int typeId, double amount) {
    // The bill must exist before a line can be added. One piece is put in, so its price alone
    // makes the total, which is refreshed last, once both prices are set.
    QCoro::waitFor(bm.newBillData(typeId));
    auto line = addLine(bm, idOf(plainGoods(sb)));
    GoodsSku *sku = addSku(*line, firstSpec(plainGoods(sb)), 0, 0, 1);
    sku->price = amount;
    sku->setCartPrice(amount);
    bm.refreshTotal();
}

// Answers the input dialog on top with `text`.
bool answerInput(const QString &text) {
    // Returns false if no route with a text editor comes up in time, and nothing has been typed
    // then.
    if (!waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<TextEditor *>(); }))
        return false;
    auto *editor = ModalRoute::top()->findChild<TextEditor *>();
    editor->field()->setFocus();
    editor->field()->selectAll();
    // Removes the selected old text first, so that the field holds only what is typed next.
    QTest::keyClick(editor->field(), Qt::Key_Backspace);
    drive::typeText(editor->field(), text);
    QTest::keyClick(editor->field(), Qt::Key_Return);
    return true;
}

// The row must exist already, as at() does not accept an index past the end. Callers wait for the
// grid to fill.
void setMoney(FormGridController *grid, int row, double value) {
    grid->rows().at(row)->cell(QStringLiteral("money"))->setValue(value);
}

} // namespace footer_test

class TestFooterEntries : public QObject {
    Q_OBJECT
private slots:
    // A rate of 1 and a rounding of 0 each mean nothing to show. The rate is written in tenths, so
    // 0.85 becomes "8.5折". Each part brings its own comma, so the two can simply follow one
    // another.
    void discountText_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("round");
        QTest::addColumn<QString>("text");
        QTest::newRow("rate") << 0.85 << 0.0 << "整单8.5折，";
        QTest::newRow("rounding-off alone") << 1.0 << 10.0 << "优惠10，";
        QTest::newRow("both") << 0.95 << 10.0 << "整单9.5折，优惠10，";
        QTest::newRow("nothing") << 1.0 << 0.0 << "";
    }
    void discountText() {
        QFETCH(double, rate);
        QFETCH(double, round);
        QFETCH(QString, text);
        EntriesHost h;
        BM bm;
        bm.discount = rate;
        bm.round = round;
        BillFooterProvider footer;
        QWidget box(h.win.get());
        auto *w = new BillDiscountWidget(bm, footer, {}, &box);
        box.show();
        QCOMPARE(BillDiscountWidget::summary(bm), text);
        QCOMPARE(w->value(), text); // empty: the edit icon alone
        // On a bill that cannot be edited, an entry without text has neither a value nor an edit
        // icon to show and hides itself. One with a discount stays visible.
        bm.editable = false;
        w->refresh();
        QCOMPARE(w->isHidden(), text.isEmpty());
    }

    // Without the right to change sale prices the entry refuses on a sale, while a purchase still
    // opens the dialog.
    void discountRight_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("opens");
        QTest::newRow("sale") << 4 << false;
        QTest::newRow("purchase") << 1 << true;
    }
    void discountRight() {
        QFETCH(int, typeId);
        QFETCH(bool, opens);
        EntriesHost h;
        Firm::data.modifySalePrice = false;
        GoodsBillForm *f = h.open(typeId);
        QVERIFY(f);
        clickButton(entry<BillDiscountWidget>(f)->valueButton());
        const auto dialogOpen = [] { return ModalRoute::top() && ModalRoute::top()->findChild<DiscountDialog *>(); };
        const auto refused = [&h] { return h.toasts.texts().contains(QStringLiteral("你没有权限修改单价折扣！")); };
        // Either answer comes on a later turn; the other never does.
        QTRY_VERIFY(opens ? dialogOpen() : refused());
        // Leaves time for the other answer to turn up, so that the two checks below can catch a
        // dialog and a refusal coming together.
        QTest::qWait(50);
        QCOMPARE(dialogOpen(), opens);
        QCOMPARE(refused(), !opens);
    }

    // 30 of expenses and 20 of income, saved, are the bill's; "放弃" keeps them as they were.
    void expensesIntoTheBill() {
        EntriesHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        addColourLine(h.sb, f->bm);
        showLines(f);
        // Taken after the goods line is in, so that any later change of the total comes from the
        // expenses alone.
        const double before = f->bm.finalTotal;
        auto *debt = entry<BillDebtWidget>(f);
        clickButton(debt->valueButton());
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<ExpensesInfoForm *>(); }));
        auto *form = ModalRoute::top()->findChild<ExpensesInfoForm *>();
        QVERIFY(waitUntil([&] { return !form->expenseGrid()->rows().isEmpty() && !form->incomeGrid()->rows().isEmpty(); }));
        footer_test::setMoney(form->expenseGrid(), 0, 30);
        footer_test::setMoney(form->incomeGrid(), 0, 20);
        clickButton(ModalRoute::top()->findChild<SaveAndCancel *>()->saveButton());
        QVERIFY(waitUntil([&] { return f->bm.expenses.items.size() == 2; }));
        // Income counts as plus and expenses as minus: 20 - 30 = -10, and the bill's final total
        // falls by the same 10.
        QCOMPARE(f->bm.expenses.sum, -10.0);
        QCOMPARE(f->bm.finalTotal, before - 10);
        QVERIFY(f->bm.expenses.tips.contains("-30") && f->bm.expenses.tips.contains("+20"));
        QCOMPARE(debt->value(), f->bm.expenses.tips);

        // Typed and discarded: the bill keeps its amounts.
        clickButton(debt->valueButton());
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<ExpensesInfoForm *>(); }));
        form = ModalRoute::top()->findChild<ExpensesInfoForm *>();
        QVERIFY(waitUntil([&] { return !form->incomeGrid()->rows().isEmpty(); }));
        // The dialog is filled from the bill when it opens again, so the 20 saved before must be
        // there.
        QCOMPARE(form->incomeGrid()->rows().at(0)->cell("money")->value().toDouble(), 20.0);
        // Empties the amounts in the dialog only. The cancel button then drops that change, and
        // the bill's sum stays at -10.
        form->clearPanel(true);
        QCOMPARE(form->incomeGrid()->rows().at(0)->cell("money")->value().toDouble(), 0.0);
        clickButton(ModalRoute::top()->findChild<SaveAndCancel *>()->cancelButton());
        QVERIFY(waitUntil([] { return !ModalRoute::top(); }));
        QCOMPARE(f->bm.expenses.sum, -10.0);
    }

    // Each bill is worth 100. With 30 paid, a sale leaves 100 - 30 = 70 owed to the firm, and a
    // return leaves the same 70 owed by it, so the sign turns. A dash takes the payment away and
    // the full 100 is open again.
    void cashAccounts_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("debt");
        QTest::newRow("sale, 30 paid") << 4 << "30" << 70.0;
        QTest::newRow("sale return, 30 paid") << 5 << "30" << -70.0;
        QTest::newRow("a dash clears") << 4 << "-" << 100.0;
    }
    void cashAccounts() {
        QFETCH(int, typeId);
        QFETCH(QString, typed);
        QFETCH(double, debt);
        EntriesHost h;
        BM bm;
        footer_test::billOf(h.sb, bm, typeId, 100);
        // The steps below mark one account and then a second, so the firm needs at least two.
        QVERIFY(bm.cash.items.size() >= 2);
        auto *form = new CashListForm(bm, h.win.get());
        form->show();
        auto mark = [&](int i) { return form->accountRow(i)->findChild<ExIconButton *>("select"); };
        auto amount = [&](int i) { return form->accountRow(i)->findChild<ExIconButton *>("amount"); };
        // One account takes the whole bill; a second then stays empty.
        clickButton(mark(0));
        // The amount is positive for a return as well; only the debt carries the direction.
        QCOMPARE(bm.cash.items[0]->money.value_or(0), 100.0);
        QCOMPARE(bm.billDebt(), 0.0);
        // The first account has already covered the bill, so nothing is left for this one and it
        // does not stay selected.
        clickButton(mark(1));
        QCOMPARE(bm.cash.items[1]->money.value_or(0), 0.0);
        QVERIFY(!bm.cash.items[1]->isSelect);
        // A typed amount leaves the rest owed.
        clickButton(amount(0));
        QVERIFY(footer_test::answerInput(typed));
        // The answer is handled after the input dialog closes, so the debt changes on a later
        // turn.
        QVERIFY(waitUntil([&] { return bm.billDebt() == debt; }));
        QCOMPARE(bm.cash.items[0]->isSelect, typed != "-");
        QCOMPARE(form->directionWord(), typeId == 5 ? QString("付款") : QString("收款"));
        // The footer entry shows the accounts with the debt.
        BillFooterProvider footer;
        BillCashWidget cash(typeId, bm, footer);
        // The debt is added to the text only while an account is in use. After the dash no account
        // is selected and the ending is missing.
        QCOMPARE(cash.value().endsWith(QStringLiteral("，本单欠款：") + roundToTotal(debt)), typed != "-");
        // The form's parent is the host's window, which lives longer than `bm`: locals are
        // destroyed in reverse order, and `bm` was declared after `h`. Deleting the form here
        // keeps it from outliving the bill it was given.
        delete form;
    }

    // The delivery address: without a customer, without addresses, chosen, none.
    void addressFlows() {
        EntriesHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto *address = entry<CustomerAddressWidget>(f);
        // Takes away any customer the new form may have started with, so that the entry has to ask
        // for one.
        f->bm.clearTp();
        clickButton(address->valueButton());
        QVERIFY(waitUntil([&] { return h.toasts.texts().contains(QStringLiteral("请先选择客户")); }));

        // A customer without addresses is asked about adding one (declined here).
        TpData walkIn = *QCoro::waitFor(TpModel::loadTp(1));
        QCoro::waitFor(f->bm.changeTp(walkIn));
        QVERIFY(f->bm.custAddressList.isEmpty());
        // The answer has to be queued before the click, so that it is ready when the question
        // comes up.
        h.dialogs.answers.push_back(false);
        clickButton(address->valueButton());
        QVERIFY(waitUntil([&] { return h.dialogs.questions.contains(QStringLiteral("零售客户没有地址，是否立即添加一个？")); }));
        QVERIFY(!ModalRoute::top());

        // 杭州四季青服饰批发部's addresses: one chosen, then "清除" for none.
        QCoro::waitFor(f->bm.changeTp(*QCoro::waitFor(TpModel::loadTp(2))));
        QVERIFY(f->bm.custAddressList.size() >= 2);
        // Picks an address other than the current one. Choosing the same one again would let the
        // wait below pass without any change.
        const CustomerAddressData other = f->bm.custAddressList.first().id == f->bm.custAddress.id
                                              ? f->bm.custAddressList.last()
                                              : f->bm.custAddressList.first();
        clickButton(address->valueButton());
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<BottomDataSheet *>(); }));
        // The sheet names its cells by position, so the index in the customer's address list leads
        // to the cell to press.
        const int at = int(f->bm.custAddressList.indexOf(other));
        QWidget *cell = ModalRoute::top()->findChild<QWidget *>(QStringLiteral("sheetCell%1").arg(at));
        QVERIFY(cell);
        drive::press(cell);
        QVERIFY(waitUntil([&] { return f->bm.custAddress.id == other.id; }));
        QVERIFY(address->value().contains(other.address.value_or(QString())));
        clickButton(address->valueButton());
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<BottomDataSheet *>(); }));
        clickButton(ModalRoute::top()->findChild<ExIconButton *>(QStringLiteral("sheetClear")));
        // "清除" leaves an address without an id, and the entry's text becomes empty.
        QVERIFY(waitUntil([&] { return !f->bm.custAddress.id; }));
        QCOMPARE(address->value(), QString());
        // A draft keeps the choice in the bill alone.
        QVERIFY(h.requests("POST", "bill/modify_address").isEmpty());
    }

    // A shipped sale asks first, then sends the new address at once.
    void shippedSaleSendsTheAddress() {
        EntriesHost h;
        const int id = postedSale(h.sb, 2);
        GoodsBillForm *f = h.open(4, {.billId = id});
        QVERIFY(f);
        QCOMPARE(f->bm.status, 2);
        auto *address = entry<CustomerAddressWidget>(f);
        QVERIFY(address->isVisibleTo(f));
        // Opening the form has sent requests of its own. With the log emptied, the single request
        // expected below can only come from choosing the address.
        h.clearRequests();
        clickButton(address->valueButton());
        // No answer is queued here, and the address sheet must still follow the question, so the
        // test relies on h.dialogs agreeing by itself.
        QVERIFY(waitUntil([&] { return h.dialogs.questions.contains(QStringLiteral("已发货，确认修改收货地址码？")); }));
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<BottomDataSheet *>(); }));
        QVERIFY(!f->bm.custAddressList.isEmpty());
        const CustomerAddressData chosen = f->bm.custAddressList.last();
        drive::press(ModalRoute::top()->findChild<QWidget *>(
            QStringLiteral("sheetCell%1").arg(f->bm.custAddressList.size() - 1)));
        QVERIFY(waitUntil([&] { return h.requests("POST", "bill/modify_address").size() == 1; }));
        const Json body = h.requests("POST", "bill/modify_address").first().jsonBody();
        QCOMPARE(body.value("bill_id", 0), id);
        QCOMPARE(body.value("tp_addr_id", 0), *chosen.id);
        // Looks at the bill stored on the server as well, so that a request that was sent but had
        // no effect would fail.
        QCOMPARE(h.bills().find(id).value("tp_addr_id", 0), *chosen.id);
    }

    // Tracking a parcel fills "物流公司：" and opens the tracking page with its steps.
    void courierTracking() {
        EntriesHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto *courier = entry<BillCourierWidget>(f);
        // Without a courier number there is nothing to track, so the button stays out of sight
        // until one is entered.
        QVERIFY(!courier->trackButton()->isVisibleTo(f));
        clickButton(courier->valueButton());
        QVERIFY(footer_test::answerInput(QStringLiteral("ZT7700123456")));
        QVERIFY(waitUntil([&] { return f->bm.courierNo == QStringLiteral("ZT7700123456"); }));
        QVERIFY(courier->trackButton()->isVisibleTo(f));
        clickButton(courier->trackButton());
        // The company's name was not typed in. It arrives with the tracking result, which is why
        // it is waited for.
        QVERIFY(waitUntil([&] { return f->bm.deliveryName == QStringLiteral("中通快递"); }));
        QCOMPARE(entry<BillDeliveryWidget>(f)->value(), QString("中通快递"));
        CourierInfoPage *page = nullptr;
        QVERIFY(waitUntil([&] { return ModalRoute::top() && (page = ModalRoute::top()->findChild<CourierInfoPage *>()); }));
        // The tracking page shows the parcel's steps as the service gave them.
        const std::optional<LogisticsData> record = QCoro::waitFor(CommonModel::loadLogistics(QStringLiteral("ZT7700123456")));
        // The test loads the same record itself to compare with, and needs at least one step, or
        // the loop below would check nothing.
        QVERIFY(record && !record->list.isEmpty());
        QTRY_VERIFY(page->isVisible());
        for (const auto &step : record->list)
            QVERIFY2(drive::shows(page, step.status.value_or(QString())), qPrintable(step.status.value_or(QString())));
    }

    // The bill is new and has not been ordered, so no order time may appear. The time it was made
    // is shown exactly when the bill has one.
    void otherInfo() {
        EntriesHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        const QString text = entry<BillOtherInfoWidget>(f)->text();
        QVERIFY(text.startsWith(QStringLiteral("制单人：")));
        QVERIFY(!text.contains(QStringLiteral("下单时间：")));
        QCOMPARE(text.contains(QStringLiteral("制单时间：")), !f->bm.createTime.isEmpty());
    }
};

KELVO_TEST_CLASS(TestFooterEntries);
#include "tst_footer_entries.moc"
