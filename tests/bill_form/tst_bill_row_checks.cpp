/*
 * Fills the rows of a bill form and runs savePrepareData, which checks them before a save and
 * tells whether the save may go on. A plain fault, such as a missing quantity, ends in a toast
 * with the faulty cell made current. A doubtful one, such as a missing price, is put as a
 * question, and the answer queued in dialogs.answers decides. The later cases press the draft
 * button or answer the leave question, to see what reaches the bill and the sandbox.
 */
#include "bill_form_fixture.h"
#include "support/test_registry.h"

#include <QRegularExpression>

using namespace billform;

namespace {

// An index out of range gives a null row, so the row must exist before it is passed on to setCell.
MosraRowPtr rowAt(GoodsBillForm *f, int i) { return f->gridController->rows().value(i); }

// Writes into the cell only; that the value then reaches the bill's batches is what the batch
// cases below check.
void setCell(const MosraRowPtr &row, const char *field, const QVariant &v) {
    row->cell(QString::fromLatin1(field))->setValue(v);
}

} // namespace

// The checks of the rows before a save, and the save guard.
class TestBillRowChecks : public QObject {
    Q_OBJECT
private slots:
    void rowChecks_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("goods"); // plain, batch
        QTest::addColumn<double>("qty");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("field");
        QTest::newRow("sale without quantity") << 4 << "plain" << 0.0 << false << "本行货品没有输入数量" << "sku_qty";
        // A counted quantity of 0 is a valid result in a stock check, whereas the sale above is
        // refused for it.
        QTest::newRow("stock check counts zero") << 10 << "plain" << 0.0 << true << "" << "";
        QTest::newRow("purchase batch row without number")
            << 1 << "batch" << 2.0 << false << "本行货品开启了批次，请输入批次号" << "batch_code";
        // Neither batch row has a number. The purchase is refused because its number must be
        // typed, while the sale passes.
        QTest::newRow("sale batch row picks from stock") << 4 << "batch" << 2.0 << true << "" << "";
    }
    void rowChecks() {
        QFETCH(int, typeId);
        QFETCH(QString, goods);
        QFETCH(double, qty);
        QFETCH(bool, passes);
        QFETCH(QString, toast);
        QFETCH(QString, field);
        BillFormHost h;
        GoodsBillForm *f = h.open(typeId);
        QVERIFY(f);
        const Json &g = goods == "batch" ? batchGoods(h.sb) : plainGoods(h.sb);
        auto line = addLine(f->bm, idOf(g));
        addSku(*line, firstSpec(g), 0, 0, qty);
        showLines(f);
        // Drops what opening and filling the form may have shown, as the list of toasts is
        // compared as a whole below.
        h.toasts.shown.clear();
        const bool ok = QCoro::waitFor(f->savePrepareData());
        QCOMPARE(ok, passes);
        // The progress never stays after the checks.
        QCOMPARE(h.dialogs.shown.filter("loading:").size(), h.dialogs.shown.filter(QRegularExpression("^close$")).size());
        // With a single line of goods the total in the text is still 2; the first row is reported
        // as 0 done but named as row 1.
        QVERIFY(h.dialogs.shown.contains(QString("progress:0/2:正在检查第 1 行数据...")));
        if (!passes) {
            QCOMPARE(h.toasts.texts(), QStringList{toast});
            // The cell to correct is made current, so the user can type at once.
            QCOMPARE(currentField(f->gridController), field);
            QCOMPARE(currentRow(f->gridController), 0);
        }
    }

    void serialQuestion_data() {
        QTest::addColumn<double>("qty");
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<bool>("asks");
        // The question depends on the numbers being unequal: 2 pieces with one serial number ask,
        // as does 1 piece with none, while 1 piece with one number passes.
        QTest::newRow("two, one number") << 2.0 << QStringList{"SN001"} << true;
        QTest::newRow("one, none") << 1.0 << QStringList{} << true;
        QTest::newRow("one, one") << 1.0 << QStringList{"SN001"} << false;
    }
    void serialQuestion() {
        QFETCH(double, qty);
        QFETCH(QStringList, serials);
        QFETCH(bool, asks);
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        const Json &g = serialGoods(h.sb);
        auto line = addLine(f->bm, idOf(g));
        addSku(*line, firstSpec(g), 0, 0, qty)->snList = serials;
        showLines(f);
        // Queued before the checks run, because the question is asked and answered within them.
        // The "no" makes savePrepareData give false.
        if (asks)
            h.dialogs.answers = {false};
        const bool ok = QCoro::waitFor(f->savePrepareData());
        QCOMPARE(ok, !asks);
        QCOMPARE(h.dialogs.questions.contains("第1行序列号个数和货品数量不一致，确认继续吗？"), asks);
        if (asks)
            QCOMPARE(currentField(f->gridController), QString("sku_qty"));
    }

    // Rows without price: one question naming at most 20 rows; "no" goes to the first.
    void missingPrices_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("question");
        QString first20;
        // Builds "1,2,3" and so on up to 20, with a comma before each number but the first.
        for (int i = 1; i <= 20; ++i)
            first20 += (i > 1 ? "," : "") + QString::number(i);
        // With 25 rows the first 20 are named and 等25行 gives the full count. With exactly 20 each
        // row is named and that part is left out, so the two cases sit on both sides of the limit.
        QTest::newRow("25") << 25 << "第" + first20 + "行等25行没有输入单价，确认继续吗？";
        QTest::newRow("20") << 20 << "第" + first20 + "行没有输入单价，确认继续吗？";
    }
    void missingPrices() {
        QFETCH(int, rows);
        QFETCH(QString, question);
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        const Json &g = plainGoods(h.sb);
        for (int i = 0; i < rows; ++i) {
            auto line = addLine(f->bm, idOf(g));
            // The quantity of 1 gets the row past the quantity check, so the price is the only
            // thing missing.
            addSku(*line, firstSpec(g), 0, 0, 1)->setCartPrice(0);
        }
        showLines(f);
        h.dialogs.answers = {false};
        QVERIFY(!QCoro::waitFor(f->savePrepareData()));
        // Comparing the whole list proves that one question is asked for all the rows together,
        // not one for each row.
        QCOMPARE(h.dialogs.questions, QStringList{question});
        QCOMPARE(currentField(f->gridController), QString("sku_cart_price"));
        QCOMPARE(currentRow(f->gridController), 0);
    }

    // Pressing a save button twice sends the bill once.
    void doublePressSavesOnce() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        addColourLine(h.sb, f->bm);
        showLines(f);
        // Taken before the presses as the starting point: the first bill saved is expected at
        // before + 1, and a second one would show up at before + 2.
        const int before = h.bills().newBillId();
        ExIconButton *draft = button(f, "存草稿");
        clickButton(draft);
        // Follows without a wait, so that the second press comes before the test has seen any
        // result of the first.
        clickButton(draft);
        QVERIFY(waitUntil([] { return ModalRoute::top() != nullptr; }));
        // Leaves time for a second save to arrive; without it the missing before + 2 would prove
        // little.
        QTest::qWait(100);
        QTRY_VERIFY(h.bills().contains(before + 1));
        QVERIFY(!h.bills().contains(before + 2));
    }

    // A batch row whose number was changed renames its own batch: the SKU's
    // batches still add up to its quantity.
    void changedBatchNumberStaysOneBatch() {
        BillFormHost h;
        const int id = purchaseDraft(h.sb);
        GoodsBillForm *f = h.open(1, {.billId = id});
        QVERIFY(f);
        // The first SKU takes row 0 and the second rows 1 to 3, so row 2 is the middle one of the
        // second SKU's three batches.
        setCell(rowAt(f, 2), "batch_code", QStringLiteral("P9999"));
        setCell(rowAt(f, 2), "prod_date", QStringLiteral("2025-06-01"));
        QVERIFY(QCoro::waitFor(f->savePrepareData()));
        GoodsSku *sku = f->bm.cartGoodsList.first()->skuList.at(1).get();
        QStringList codes;
        for (const auto &b : sku->batchs)
            codes << b->code + "/" + b->prodDate;
        // The new number stands in the place of the old one, between its neighbours. Had it been
        // added as a new batch, there would be four entries here.
        QCOMPARE(codes, (QStringList{"P2502/2025-02-01", "P9999/2025-06-01", "P2504/2025-04-01"}));
        QCOMPARE(sku->sumBatchQty(), sku->qty());
        QCOMPARE(sku->qty(), 6.0);
    }

    // The leave question's draft runs the row checks, so a batch number typed
    // into a row reaches the saved batch.
    void leaveDraftTakesTypedBatches() {
        BillFormHost h;
        GoodsBillForm *f = h.open(1);
        QVERIFY(f);
        const Json &g = batchGoods(h.sb);
        auto line = addLine(f->bm, idOf(g));
        // The SKU gets a quantity of 4 but no batch; number and date exist only in the cells set
        // below.
        addSku(*line, firstSpec(g), 0, 0, 4);
        showLines(f);
        setCell(rowAt(f, 0), "batch_code", QStringLiteral("T0601"));
        setCell(rowAt(f, 0), "prod_date", QStringLiteral("2025-06-01"));
        auto leaving = f->isExit();
        QVERIFY(pressDialogButton("存为草稿"));
        QVERIFY(waitUntil([&] { return leaving.isReady(); }));
        QVERIFY(QCoro::waitFor(leaving));
        const int saved = f->bm.effectBill.id.value_or(0);
        // Reads the bill from the sandbox and not from the form, so the check covers what was
        // really sent.
        const Json stored = h.bills().find(saved);
        QVERIFY(!stored.is_null());
        const Json batch = stored["rows"][0]["details"][0]["batchs"][0];
        QCOMPARE(QString::fromStdString(batch["code"].get<std::string>()), QString("T0601"));
        QCOMPARE(QString::fromStdString(batch["prod_date"].get<std::string>()), QString("2025-06-01"));
        // The typed batch takes the whole quantity of its row, 4.
        QCOMPARE(batch["qty"].get<double>(), 4.0);
    }
};

KELVO_TEST_CLASS(TestBillRowChecks);
#include "tst_bill_row_checks.moc"
