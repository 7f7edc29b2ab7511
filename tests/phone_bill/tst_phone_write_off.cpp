#include "phone_bill/phone_bill_fixture.h"
#include "phone/signed_in_phone.h"

#include "model/bill/write_off.h"
#include "sandbox_partners.h"
#include "clock/clock.h"
#include "util/num_util.h"

using namespace phonebill;
using Action = BillActions::Action;

namespace {

// What the sandbox still has the customer owe on a bill.
double owedOn(TestSandbox &sb, int billId) {
    const Json *open = SandboxPartners::of(sb.server()).openBill(billId);
    return open ? NumUtil::subtract(open->value("final_total", 0.0), open->value("cash_money", 0.0)) : 0;
}

// Everything the customer's open bills have been paid so far.
double paidOnOpenBills(TestSandbox &sb, int tpId) {
    double paid = 0;
    for (const Json &b : SandboxPartners::of(sb.server()).openBills())
        if (b.value("tp_id", 0) == tpId)
            paid = NumUtil::add(paid, b.value("cash_money", 0.0));
    return paid;
}

// A customer of the shop's own with no bills yet, found by its name.
int newCustomer(TestSandbox &sb, const QString &name) {
    SandboxPartners &partners = SandboxPartners::of(sb.server());
    Json c = *partners.partner(kCustomer);
    int id = 0;
    for (const Json &p : partners.all())
        id = std::max(id, p.value("id", 0));
    c["id"] = ++id;
    c["name"] = name.toStdString();
    partners.add(std::move(c), 0);
    return id;
}

// Scrolls the bill page until `w` (in its head) stands whole in sight.
bool scrollTo(BillInfoPage *page, QWidget *w) {
    LazyList *list = page->lineList();
    const int y = w->mapTo(list->header(), QPoint(0, 0)).y();
    list->verticalScrollBar()->setValue(std::max(0, y - 120));
    return waitFor([&] {
        const QRect r(w->mapTo(list->viewport(), QPoint(0, 0)), w->size());
        return w->isVisible() && list->viewport()->rect().contains(r);
    });
}

void typeInto(BillInfoPage *page, TextEditor *editor, const QString &text) {
    scrollTo(page, editor);
    drive::click(editor->field());
    editor->field()->selectAll();
    drive::typeText(editor->field(), text);
}

} // namespace

// A receipt on the phone that writes off the customer's open bills: tapped
// whole, typed in part, all at once or spread by 自动分摊, posted, and the sale's debt in
// the sandbox falls by what was written off.
class TestPhoneWriteOff : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

    // A new receipt from the home's icon, for the customer, with its open bills shown.
    BillInfoPage *openReceipt(int customer = kCustomer, const QString &typed = QStringLiteral("四季青"),
                              const QString &name = QStringLiteral("杭州四季青服饰批发部")) {
        if (!pressModule(*app, 4, QStringLiteral("收款单")))
            return nullptr;
        BillInfoPage *page = waitForBillPage(*app);
        if (!page || page->typeId() != 14)
            return nullptr;
        if (!choosePartner(partnerOf(page), typed, name))
            return nullptr;
        if (!waitFor([&] {
                return page->bm().tp.id == customer && !page->writeOffFields().isEmpty() &&
                       page->writeOffFields().size() == page->bm().writeOffBillList.size();
            }))
            return nullptr;
        return page;
    }

    static int rowOf(BillInfoPage *page, int billId) {
        const auto &rows = page->bm().writeOffBillList;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].id.value_or(0) == billId)
                return i;
        return -1;
    }

    // Posts the page's bill, answering yes to its questions; the receipt's id.
    int post(BillInfoPage *page) {
        if (!pressAction(page, Action::first))
            return 0;
        if (!confirmUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<BillSaveOkWidget *>(); }))
            return 0;
        const int id = BM::inst().effectBill.id.value_or(0);
        return answerSavePanel(BillSaveOkWidget::leave) ? id : 0;
    }

private Q_SLOTS:
    void init() { QVERIFY(start({.billType = 14})); }
    void cleanup() { stop(); }

    // The sale written off whole by its check, or in part by a typed amount;
    // opened again, the receipt shows what it wrote off and lets nothing change.
    void saleWrittenOff_data() {
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole by its check") << true;
        QTest::newRow("part typed") << false;
    }
    void saleWrittenOff() {
        QFETCH(bool, whole);
        const int sale = postBill(*sb, 4);
        QVERIFY(sale > 0);
        const double owed = owedOn(*sb, sale);
        QVERIFY(owed > 50);

        BillInfoPage *page = openReceipt();
        QVERIFY(page);
        const int at = rowOf(page, sale);
        QVERIFY(at >= 0);
        QCOMPARE(page->writeOffFields()[at]->controller()->text(), QString());
        const double written = whole ? owed : 50;
        if (whole) {
            RoundCheckBox *check = page->writeOffChecks()[at];
            QVERIFY(check && scrollTo(page, check));
            drive::press(check);
            QTRY_VERIFY(check->value());
            QCOMPARE(page->writeOffFields()[at]->controller()->text(), roundToTotal(owed));
        } else {
            typeInto(page, page->writeOffFields()[at], QStringLiteral("50"));
            QTRY_COMPARE(page->bm().writeOffBillList[at].writeMoney, 50.0);
            QVERIFY(!page->writeOffChecks()[at]->value());
        }
        QTRY_VERIFY2(page->writeOffSummary()->text().endsWith(
                         QStringLiteral("本次核销 1 笔 %1 元").arg(roundToTotal(written))),
                     qPrintable(page->writeOffSummary()->text()));
        typeInto(page, page->cashFields().first(), roundToTotal(written));
        QTRY_COMPARE(page->finalTotal()->text(), QStringLiteral("¥") + roundToTotal(written));

        const int receipt = post(page);
        QVERIFY(receipt > 0);
        QCOMPARE(owedOn(*sb, sale), NumUtil::subtract(owed, written));
        const Json stored = *storedBill(*sb, receipt);
        QCOMPARE(stored["write_off"].size(), size_t(1));
        QCOMPARE(stored["write_off"][0].value("write_bill_id", 0), sale);

        auto opening = Routes::inst().toNamed(QStringLiteral("BillInfoPage"), Json{{"typeId", 14}, {"billId", receipt}});
        BillInfoPage *opened = waitForBillPage(*app);
        QVERIFY(opened && opened->billId() == std::optional<int>(receipt));
        QTRY_COMPARE(opened->writeOffFields().size(), 1);
        QCOMPARE(opened->writeOffFields()[0]->controller()->text(), roundToTotal(written));
        QVERIFY(!opened->writeOffFields()[0]->field()->isEnabled());
        QCOMPARE(opened->writeOffChecks(), QList<RoundCheckBox *>{nullptr});
        QVERIFY(!opened->autoWriteOffButton());
        QCOMPARE(opened->writeOffSummary()->text(), QStringLiteral("本次核销 1 笔 %1 元").arg(roundToTotal(written)));
    }

    // 全选 writes every open bill off whole and clears them again; 自动分摊
    // spreads the typed money over them in the service's order, and before any
    // money only says what to do.
    void allAndAutoWriteOff() {
        // A customer whose only open bills are two sales of this test.
        const int customer = newCustomer(*sb, QStringLiteral("核销测试服饰"));
        QVERIFY(postBill(*sb, 4, customer) > 0 && postBill(*sb, 4, customer) > 0);
        BillInfoPage *page = openReceipt(customer, QStringLiteral("核销测试"), QStringLiteral("核销测试服饰"));
        QVERIFY(page);
        QCOMPARE(page->bm().writeOffBillList.size(), 2);
        QVERIFY(page->autoWriteOffButton());
        {
            UiRecorder tips;
            QVERIFY(scrollTo(page, page->autoWriteOffButton()));
            drive::press(page->autoWriteOffButton());
            QTRY_COMPARE(tips.notices, QStringList{QStringLiteral("请先输入收款金额，再自动核销")});
        }
        ExCheckBox *all = page->writeOffAllBox();
        QVERIFY(all && scrollTo(page, all));
        drive::press(all->button());
        const int rows = int(page->bm().writeOffBillList.size());
        const WriteOff::Totals open = WriteOff::totals(page->bm().writeOffBillList, Clock::now());
        QTRY_VERIFY2(page->writeOffSummary()->text().endsWith(
                         QStringLiteral("本次核销 %1 笔 %2 元").arg(rows).arg(roundToTotal(open.need))),
                     qPrintable(page->writeOffSummary()->text()));
        for (int i = 0; i < rows; ++i)
            QVERIFY(page->writeOffChecks()[i]->value() && !page->writeOffFields()[i]->controller()->text().isEmpty());
        drive::press(all->button());
        QTRY_VERIFY(page->writeOffSummary()->text().endsWith(QStringLiteral("本次核销 0 笔 %1 元").arg(roundToTotal(0))));
        QVERIFY(!page->writeOffChecks().last()->value());

        const double firstOpen = WriteOff::openOf(page->bm().writeOffBillList.first()).toDouble();
        // All of the first bill and 10 of the next.
        const double money = NumUtil::add(firstOpen, 10);
        const double paidBefore = paidOnOpenBills(*sb, customer);
        typeInto(page, page->cashFields().first(), roundToTotal(money));
        QTRY_COMPARE(page->bm().cash.sum, money);
        QVERIFY(scrollTo(page, page->autoWriteOffButton()));
        drive::press(page->autoWriteOffButton());
        QTRY_VERIFY(page->writeOffChecks()[0]->value());
        QCOMPARE(page->writeOffFields()[0]->controller()->text(), roundToTotal(firstOpen));
        QCOMPARE(page->writeOffFields()[1]->controller()->text(), roundToTotal(10));
        QVERIFY(!page->writeOffChecks()[1]->value());
        QVERIFY(page->writeOffAllBox()->value());
        QVERIFY(page->writeOffSummary()->text().endsWith(QStringLiteral("本次核销 2 笔 %1 元").arg(roundToTotal(money))));

        QVERIFY(post(page) > 0);
        QCOMPARE(paidOnOpenBills(*sb, customer), NumUtil::add(paidBefore, money));
    }
};

KELVO_TEST_CLASS(TestPhoneWriteOff);
#include "tst_phone_write_off.moc"
