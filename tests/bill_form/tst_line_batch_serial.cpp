/*
 * Drives the batch dialog and the serial-number page from a bill's grid with clicks and keys, then
 * checks what they write back into the line, its cells and the bill total. Each form test builds
 * its own host and adds one line through showLine, so no stock or row carries over between tests.
 * Expected batches and serial numbers are read from the sandbox stock of the same host, and the
 * dialog must agree with them. Dialogs open and load asynchronously, so a test waits for the
 * dialog and its data before it reads rows or sends keys.
 */
#include "line_dialog_fixture.h"
#include "support/test_registry.h"
#include "util/date_utils.h"

using namespace linedialogs;

// The batch list of a batch row and the serial-number page of a serial row.
namespace {

const char *kSpray = "HL2401";  // 衣物护理喷雾: 瓶 and 箱, batches with expiry
const char *kSteamer = "GT2401"; // 手持蒸汽挂烫机: serial numbers

// A line of the goods with one SKU of a spec, shown in the goods grid.
std::shared_ptr<CartGoods> showLine(BillFormHost &h, GoodsBillForm *f, const char *code, int specId, double qty,
                                    bool expand = false) {
    // The expand flag has to pick the same side twice: it goes to lineOf for the line and chooses
    // the grid that is rebuilt. The rebuild is waited for, so the row is there to click when this
    // returns.
    auto line = lineOf(f, h.sb, code, expand);
    addSku(*line, specId, 0, 0, qty);
    f->bm.refreshTotal();
    QCoro::waitFor((expand ? f->gridController2 : f->gridController)->buildGridData());
    return line;
}

// Sends Return after the text, lets the page react and gives back the list as it then stands.
// Callers use it inside QCOMPARE, so those compares also change the page, and their order matters.
// Refused text can stay in the field, so a caller may have to clear it before the next call.
QStringList typedInto(CartSnInputPage *p, const QString &text) {
    drive::typeText(p->input()->field(), text);
    QTest::keyClick(p->input()->field(), Qt::Key_Return);
    settle();
    QTest::qWait(20);
    return p->snList();
}

} // namespace

class TestLineBatchSerial : public QObject {
    Q_OBJECT
private slots:
    // Only the batches of the row's unit, in the service's order, with their
    // expiry; a pick writes them into the row and moves to its quantity.
    void batches_data() {
        QTest::addColumn<int>("spec");
        QTest::newRow("瓶") << 51;
        QTest::newRow("箱") << 52;
    }
    void batches() {
        QFETCH(int, spec);
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        QCOMPARE(f->bm.warehouse.id, std::optional<int>(1));
        auto line = showLine(h, f, kSpray, spec, 2);
        doubleClickCell(f, "batch_code", 0);
        auto *d = waitDialog<BillSelectBatchForm>();
        QVERIFY(d);
        QTRY_VERIFY(d->isLoaded());
        // The stock is asked by warehouse and goods and holds both units, so the unit is filtered
        // here. The order is kept because the rows are compared index by index below.
        QList<SandboxStock::Batch> held;
        for (const SandboxStock::Batch &b : SandboxStock::of(h.sb.server()).batches(1, line->id))
            if (b.key.specId == spec)
                held << b;
        QVERIFY(!held.isEmpty());
        QCOMPARE(d->rows()->rowCount(), int(held.size()));
        const QString specName = spec == 51 ? "瓶" : "箱";
        for (int i = 0; i < held.size(); ++i) {
            const QStringList row = d->rows()->row(i);
            QCOMPARE(row[0], specName);
            QCOMPARE(row[1], held[i].code);
            QCOMPARE(row[2], held[i].prodDate);
            // The expected expiry is worked out here as production date plus the line's expDays,
            // without going through expiryOf.
            QCOMPARE(row[3], timeToStr(strToTime(held[i].prodDate)->addDays(line->expDays)));
        }
        // The keys below go to the list, so it must have the focus first.
        QTRY_VERIFY(d->rows()->hasFocus());
        // Picks the last batch, starting from the first row: with three batches pickAt is 2 and
        // Down is sent twice, with one batch not at all.
        const int pickAt = int(held.size()) - 1;
        for (int i = 0; i < pickAt; ++i)
            keyTo(d->rows(), Qt::Key_Down);
        keyTo(d->rows(), Qt::Key_Return);
        QVERIFY(noDialog());
        QCOMPARE(cell(ctl(f), 0, "batch_code").toString(), held[pickAt].code);
        QCOMPARE(cell(ctl(f), 0, "prod_date").toString(), held[pickAt].prodDate);
        QCOMPARE(cell(ctl(f), 0, "exp_date").toString(), d ? BillSelectBatchForm::expiryOf(held[pickAt].prodDate, line->expDays) : QString());
        QCOMPARE(currentField(ctl(f)), QString("sku_qty"));
        QCOMPARE(line->skuList[0]->qty(), 2.0); // the quantity is left as it was
    }

    void expiry_data() {
        QTest::addColumn<QString>("prod");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("exp");
        // 21 days lead from 10 January to the 31st, and the other 9 to 9 February.
        QTest::newRow("30 days") << "2024-01-10" << 30 << "2024-02-09";
        QTest::newRow("leap day") << "2024-02-28" << 1 << "2024-02-29";
        QTest::newRow("no date") << "" << 30 << "";
        // Month 13 does not exist, so this row covers text that has the shape of a date but cannot
        // be read as one.
        QTest::newRow("no date at all") << "2024-13-45" << 30 << "";
    }
    void expiry() {
        QFETCH(QString, prod);
        QFETCH(int, days);
        QFETCH(QString, exp);
        QCOMPARE(BillSelectBatchForm::expiryOf(prod, days), exp);
    }

    // Another warehouse in the stock bar: the same rows with that warehouse's
    // stock, 0 where it holds none; without a warehouse the dialog does not open.
    void otherWarehouse() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto line = showLine(h, f, kSpray, 51, 1);
        doubleClickCell(f, "prod_date", 0);
        auto *d = waitDialog<BillSelectBatchForm>();
        QVERIFY(d);
        QTRY_VERIFY(d->isLoaded() && d->head()->stockBar()->isLoaded());
        // A copy from before the warehouse changes; the wait below needs the old stock to tell
        // when the new one has arrived.
        const QList<BillGoodsItem> before = d->items();
        d->head()->stockBar()->tapChip(2);
        QList<SandboxStock::Batch> second = SandboxStock::of(h.sb.server()).batches(2, line->id);
        // The new stock comes in later, so this polls until one of the first two rows differs from
        // the copy. It needs two batches, and at least one of them with different stock in
        // warehouses 1 and 2.
        QTRY_VERIFY(d->items()[0].stockQty != before[0].stockQty || d->items()[1].stockQty != before[1].stockQty);
        QCOMPARE(d->items().size(), before.size());
        for (const BillGoodsItem &item : d->items()) {
            // Stays 0 when warehouse 2 has no batch with the same code, production date and unit,
            // which is what the row must then show.
            double held = 0;
            for (const auto &b : second)
                if (b.code == item.batchCode && b.prodDate == item.prodDate && b.key.specId == 51)
                    held = b.qty;
            QCOMPARE(item.stockQty, held);
        }
        // Leaving without a pick must not write a batch into the row.
        ModalRoute::top()->dismiss();
        QVERIFY(noDialog());
        QCOMPARE(cell(ctl(f), 0, "batch_code").toString(), QString());

        f->bm.warehouse.id.reset();
        doubleClickCell(f, "batch_code", 0);
        QVERIFY(h.toasts.texts().contains("必须先选择仓库"));
        QVERIFY(!waitDialog<BillSelectBatchForm>(300));
    }

    // A sale ticks the warehouse's numbers; one it does not hold is refused;
    // closing with three sets the quantity 3 and the row's numbers.
    void outgoing() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto line = showLine(h, f, kSteamer, 61, 0);
        // The key names warehouse 1 and spec 61; its two zeros are the ones showLine gives to
        // addSku.
        const QStringList held = SandboxStock::of(h.sb.server()).serials({1, line->id, 61, 0, 0});
        QCOMPARE(held.size(), 5);
        doubleClickCell(f, "sku_sn_list", 0);
        auto *p = waitDialog<CartSnInputPage>();
        QVERIFY(p);
        QVERIFY(p->isOutStock());
        QCOMPARE(p->tileTexts(), held);
        drive::click(p->tiles(), Qt::LeftButton, {}, p->tileRect(0).center());
        drive::click(p->tiles(), Qt::LeftButton, {}, p->tileRect(1).center());
        // Tiles 0 and 1 are ticked by mouse and number 3 by typing, so both ways feed one list.
        QCOMPARE(typedInto(p, held[3]), QStringList({held[0], held[1], held[3]}));
        QCOMPARE(typedInto(p, held[3]), QStringList({held[0], held[1]})); // typed again: unticked
        QCOMPARE(typedInto(p, "SN9"), QStringList({held[0], held[1]}));
        QCOMPARE(h.dialogs.notices.last(), QString("【SN9】\n库存无此序列号, 不能出库！"));
        // A number that is not in stock is cleared from the field, while a duplicate in incoming()
        // stays there.
        QCOMPARE(p->input()->text(), QString());
        drive::click(p->tiles(), Qt::LeftButton, {}, p->tileRect(2).center());
        drive::press(p->countButton());
        QVERIFY(noDialog());
        // The line started with quantity 0; the three ticked numbers, tiles 0, 1 and 2, make it 3.
        QCOMPARE(line->skuList[0]->qty(), 3.0);
        QCOMPARE(line->skuList[0]->snList, QStringList({held[0], held[1], held[2]}));
        QCOMPARE(cell(ctl(f), 0, "sku_sn_list").toString(), QStringList({held[0], held[1], held[2]}).join(','));
        QCOMPARE(cell(ctl(f), 0, "sku_qty").toDouble(), 3.0);
        // The bill has just this line, so its total must have followed to 3 as well.
        QCOMPARE(f->bm.qty, 3.0);
    }

    // A purchase takes new numbers once each; Alt+S takes the typed one first;
    // the close button leaves the typed one out.
    void incoming() {
        BillFormHost h;
        GoodsBillForm *f = h.open(1);
        QVERIFY(f);
        auto line = showLine(h, f, kSteamer, 61, 0);
        clickCell(f, "spec_name", 0);
        key(Qt::Key_Insert);
        auto *p = waitDialog<CartSnInputPage>();
        QVERIFY(p);
        QVERIFY(!p->isOutStock());
        QTRY_VERIFY(p->input()->field()->hasFocus()); // the page opens in its field
        QCOMPARE(typedInto(p, "SN1"), QStringList({"SN1"}));
        // Text of blanks alone is not taken as a number, while the blank inside "SN 2" below is
        // kept.
        QCOMPARE(typedInto(p, "   "), QStringList({"SN1"}));
        // Empties the field so that the next number does not start behind the blanks.
        p->input()->controller()->setText(QString());
        QCOMPARE(typedInto(p, "SN 2"), QStringList({"SN1", "SN 2"}));
        QCOMPARE(typedInto(p, "SN1"), QStringList({"SN1", "SN 2"}));
        QVERIFY(h.toasts.texts().contains("已经输入此序列号!, 不能重复添加"));
        QCOMPARE(p->input()->text(), QString("SN1")); // kept for correcting
        QCOMPARE(p->tileTexts(), QStringList({"SN1", "SN 2"}));
        // Replaces the refused SN1 with a number that is typed but not yet entered, which Alt+S
        // has to take: two in the list and this one make 3.
        p->input()->controller()->setText("SN4");
        QVERIFY(p->input()->field()->hasFocus());
        QTest::keyClick(p->input()->field(), Qt::Key_S, Qt::AltModifier);
        QVERIFY(noDialog());
        QCOMPARE(line->skuList[0]->snList, QStringList({"SN1", "SN 2", "SN4"}));
        QCOMPARE(line->skuList[0]->qty(), 3.0);

        clickCell(f, "spec_name", 0);
        key(Qt::Key_Insert);
        p = waitDialog<CartSnInputPage>();
        QVERIFY(p);
        QCOMPARE(p->snList(), QStringList({"SN1", "SN 2", "SN4"}));
        // a tile taps out; "清空" asks first
        drive::click(p->tiles(), Qt::LeftButton, {}, p->tileRect(1).center());
        // The question is answered with no, so clearAll must leave the two remaining numbers
        // alone.
        h.dialogs.answer = false;
        (void)QCoro::waitFor(p->clearAll());
        QCOMPARE(h.dialogs.questions.last(), QString("确认清空所有序列号吗?"));
        QCOMPARE(p->snList(), QStringList({"SN1", "SN4"}));
        p->input()->controller()->setText("SN5");
        drive::press(p->findChild<ExIconButton *>("snClose"));
        QVERIFY(noDialog());
        // The close button is no cancel: the tile tapped out is gone from the row and the quantity
        // falls from 3 to 2. Only the unentered SN5 is dropped.
        QCOMPARE(line->skuList[0]->snList, QStringList({"SN1", "SN4"}));
        QCOMPARE(line->skuList[0]->qty(), 2.0);
    }

    // An assembly's product line brings stock in: new numbers.
    void assemblyProduct() {
        BillFormHost h;
        GoodsBillForm *f = h.open(11);
        QVERIFY(f);
        showLine(h, f, kSteamer, 61, 0, true);
        const MosraRowPtr row = f->gridController2->rows().first();
        // The task is kept and not waited for yet, because it ends only after the page is closed.
        // Waiting here would block before anything could press the button.
        auto opening = f->onSelectSn(f->gridController2, row, true);
        auto *p = waitDialog<CartSnInputPage>();
        QVERIFY(p);
        QVERIFY(!p->isOutStock());
        QCOMPARE(typedInto(p, "NEW1"), QStringList({"NEW1"}));
        drive::press(p->countButton());
        QCoro::waitFor(opening);
        QCOMPARE(f->bm.cartGoodsList.first()->skuList[0]->qty(), 1.0);
    }

    // Insert on a goods without serial numbers leaves its quantity.
    void notSerialGoods() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto line = showLine(h, f, "W2403", 34, 4);
        clickCell(f, "spec_name", 0);
        key(Qt::Key_Insert);
        auto *p = waitDialog<CartSnInputPage>();
        QVERIFY(p);
        drive::press(p->countButton());
        QVERIFY(noDialog());
        // The page closes with no numbers, and that count of 0 must not replace the 4, unlike on a
        // serial row, where the count becomes the quantity.
        QCOMPARE(line->skuList[0]->qty(), 4.0);
        QVERIFY(line->skuList[0]->snList.isEmpty());
    }
};

KELVO_TEST_CLASS(TestLineBatchSerial);
#include "tst_line_batch_serial.moc"
