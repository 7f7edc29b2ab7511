/*
 * Takes one form through a new sale, its save result and the posted sale, then opens an assembly,
 * saving a picture at each stop under a name that ends in the look. The stops build on each other,
 * so a step that fails also ends the pictures after it.
 */
#include "bill_form_fixture.h"
#include "support/gallery.h"
#include "forms/bill/common/bill_save_ok_widget.h"
#include "support/test_registry.h"


using namespace billform;

// The bill tab in the light and the dark look, as PNG files under
// /tmp/shots/billform/ for people to look at.
namespace {

void save(BillFormHost &h, const QString &name) { saveShot(h, QStringLiteral("/tmp/shots/billform"), name); }

} // namespace

class TestBillFormShots : public QObject {
    Q_OBJECT
private slots:
    // Runs after each look, even when its case failed, so that the dark look does not carry over
    // into later tests.
    void cleanup() { gallery::useLook(false); }

    void shots_data() {
        gallery::addLooks();
    }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        // Set before the host and its palette are made, since both are to be built in this look.
        gallery::useLook(dark);
        BillFormHost h;
        h.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));

        GoodsBillForm *sale = h.open(4);
        QVERIFY(sale);
        save(h, "new_sale_" + look);

        addColourLine(h.sb, sale->bm);
        showLines(sale);
        clickButton(button(sale, "下单"));
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<BillSaveOkWidget *>(); }));
        save(h, "save_result_" + look);
        QVERIFY(pressDialogButton(" 查看单据"));
        // The count reaches 2 when the form has loaded again after 查看单据; without the wait the
        // picture could still show the form as it was before.
        QVERIFY(waitUntil([&] { return sale->loadCount() >= 2; }));
        save(h, "posted_sale_" + look);

        const int id = assembly(h.sb);
        GoodsBillForm *asm11 = h.open(11, {.billId = id});
        QVERIFY(asm11);
        QVERIFY(asm11->productGrid());
        QCOMPARE(rowsOf(asm11->gridController2).size(), 1);
        save(h, "assembly_" + look);
    }
};

KELVO_TEST_CLASS(TestBillFormShots);
#include "tst_bill_form_shots.moc"
