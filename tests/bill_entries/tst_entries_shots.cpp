/*
 * Builds one sale with a customer, a goods line, a comment, courier data, a discount and a cash
 * account, and takes a picture after each step. The steps share that one form and run in a fixed
 * order: the head and footer, the two pickers, the expenses dialog, the cash dialog, the full
 * footer and last the rebuy page. A dialog must be gone before the next step, since the waits look
 * at the route on top.
 */
#include "entries_fixture.h"
#include "support/gallery.h"
#include "forms/bill/info/cash_list_form.h"
#include "forms/bill/info/expense_info_form.h"
#include "model/tp_model.h"
#include "pages/bill/cart/bill_rebuy_page.h"
#include "support/test_registry.h"


using namespace entries;

// The head and footer filled, the pickers open and the money-line dialogs,
// light and dark, as PNG files under /tmp/shots/headfoot/.
namespace {

// Fixes the folder, so that the steps below give only a picture's name.
void save(EntriesHost &h, const QString &name) { saveShot(h, QStringLiteral("/tmp/shots/headfoot"), name); }

} // namespace

class TestEntriesShots : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { gallery::useLook(false); }

    void shots_data() {
        gallery::addLooks();
    }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        // The look is set before the host is built, so its widgets start out with the right
        // colours.
        gallery::useLook(dark);
        EntriesHost h;
        h.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        (void)postedSale(h.sb);
        GoodsBillForm *sale = h.open(4);
        QVERIFY(sale);
        QCoro::waitFor(sale->bm.changeTp(*QCoro::waitFor(TpModel::loadTp(2))));
        addColourLine(h.sb, sale->bm);
        sale->bm.comment = QStringLiteral("月底统一结算");
        sale->bm.courierNo = QStringLiteral("SF1234567890");
        sale->bm.deliveryName = QStringLiteral("顺丰速运");
        showLines(sale);
        sale->bm.setBillDiscount(0.95);
        // The total is worked out again after the discount and before the cash account is
        // selected, so the account is marked on a bill whose total already has the 5 percent taken
        // off.
        sale->bm.refreshTotal();
        sale->bm.cash.setSelect(0, true, 0, sale->bm);
        // The fields above were written straight into the bill, so the head and the footer have to
        // be told to read it again.
        sale->headProvider.refresh();
        sale->footerProvider.refresh();
        save(h, "sale_head_footer_" + look);

        auto *customer = entry<ComboCustomer>(sale);
        openList(customer->selector());
        save(h, "customer_picker_open_" + look);
        // Closes the list so that the next picture shows only the warehouse list open.
        customer->selector()->closeList();
        auto *whse = entry<ComboWarehouse>(sale);
        openList(whse->selector());
        save(h, "warehouse_picker_open_" + look);
        whse->selector()->closeList();

        clickButton(entry<BillDebtWidget>(sale)->valueButton());
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<ExpensesInfoForm *>(); }));
        auto *expenses = ModalRoute::top()->findChild<ExpensesInfoForm *>();
        // The grid gets its rows after the dialog has opened, and row 0 must exist before its cell
        // can be set.
        QVERIFY(waitUntil([&] { return !expenses->expenseGrid()->rows().isEmpty(); }));
        expenses->expenseGrid()->rows().at(0)->cell("money")->setValue(30.0);
        expenses->incomeGrid()->rows().at(0)->cell("money")->setValue(20.0);
        QTest::qWait(100);
        save(h, "expense_dialog_" + look);
        expenses->save();
        // The save ends on a later turn. Waiting until no route is left keeps the cash dialog's
        // wait from finding the old dialog on top.
        QVERIFY(waitUntil([] { return !ModalRoute::top(); }));

        clickButton(entry<BillCashWidget>(sale)->valueButton());
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<CashListForm *>(); }));
        QTest::qWait(100);
        save(h, "cash_dialog_" + look);
        ModalRoute::closeOwn(ModalRoute::top()->findChild<CashListForm *>());
        QVERIFY(waitUntil([] { return !ModalRoute::top(); }));
        save(h, "sale_footer_full_" + look);

        clickButton(entry<ComboCustomer>(sale)->rebuyButton());
        BillRebuyPage *page = nullptr;
        // The page is found by its object name and then cast. It must have finished loading and
        // have rows, because dataList.first() is read right after.
        QVERIFY(waitUntil([&] {
            page = dynamic_cast<BillRebuyPage *>(h.win->findChild<QWidget *>(QStringLiteral("BillRebuyPage")));
            return page && !page->isLoading && page->rowCount() > 0;
        }));
        const int first = *page->dataList.first().billId;
        // Fills in the whole first bill, so that the picture shows the page with quantities
        // entered.
        QCoro::waitFor(page->fillWholeBill(first));
        QTest::qWait(150);
        save(h, "rebuy_page_" + look);
    }
};

KELVO_TEST_CLASS(TestEntriesShots);
#include "tst_entries_shots.moc"
