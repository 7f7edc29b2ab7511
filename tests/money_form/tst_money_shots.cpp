/*
 * Puts three bill forms into a half-finished state and saves a picture of each, once per look. The
 * checks only make sure that the forms opened and the allocation finished; how the pictures look
 * is left to people. Each data row builds a new host, and the look is part of the file name, so
 * the rows do not overwrite each other.
 */
#include "money_fixture.h"
#include "support/gallery.h"
#include "forms/bill/expense_bill_form.h"
#include "support/test_registry.h"

using namespace moneyform;

// A receipt in the middle of a write-off, a payment and an expense bill in
// the light and the dark look, under /tmp/shots/money/ for people to look at.
class TestMoneyShots : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each data row, even a failed one, so a dark row cannot pass its look
    // on to later tests.
    void cleanup() { gallery::useLook(false); }

    void shots_data() {
        gallery::addLooks();
    }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        const QString dir = QStringLiteral("/tmp/shots/money");
        // Set before the host is built, so that the window and forms are created under the right
        // look.
        gallery::useLook(dark);
        MoneyHost h;
        h.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));

        MoneyBillForm *receipt = h.openForm(14, {.tpId = h.partnerWithOpen({60, 30, 50, -20})});
        QVERIFY(receipt);
        editCell(receipt->moneyGrid(), QStringLiteral("money"), accountRow(receipt, "1001"), QStringLiteral("80"));
        editCell(receipt->moneyGrid(), QStringLiteral("money"), accountRow(receipt, "1002"), QStringLiteral("20"));
        clickButton(receipt->autoButton());
        // The total must reach 80 + 20 = 100, the sum of both accounts, before the picture is
        // taken.
        QTRY_COMPARE(receipt->writeTotal, 100.0);
        clickCell(receipt->billGrid(), QStringLiteral("code"), 2);
        saveShot(h, dir, "receipt_write_off_" + look);

        MoneyBillForm *payment = h.openForm(13, {.tpId = h.partnerWithOpen({400, 125.5}, false)});
        QVERIFY(payment);
        clickCell(payment->billGrid(), QStringLiteral("select"), 0);
        saveShot(h, dir, "payment_" + look);

        auto *expense = h.openForm<ExpenseBillForm>(15);
        QVERIFY(expense);
        editCell(expense->subjectGrid(), QStringLiteral("money"), 0, QStringLiteral("120"));
        editCell(expense->subjectGrid(), QStringLiteral("money"), 1, QStringLiteral("35.8"));
        clickCell(expense->accountGrid(), QStringLiteral("is_select"), 0);
        clickCell(expense->subjectGrid(), QStringLiteral("name"), 1);
        saveShot(h, dir, "expense_" + look);
    }
};

KELVO_TEST_CLASS(TestMoneyShots);
#include "tst_money_shots.moc"
