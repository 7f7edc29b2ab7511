#include "phone_cart/cart_batch_fixture.h"

using namespace cartbatch;

// The batch entry page as the batch-in editor opens it: new batches one after
// another, one batch edited, and the checks of number and date.
class TestCartBatchInput : public QObject {
    Q_OBJECT

    // "更多批次" on a purchase, and the page once it shows.
    static CartBatchInput *openNew(SprayBill &b, CartBatchIn *editor) {
        drive::press(editor->moreButton());
        return waitForPage<CartBatchInput>(b.app);
    }

private Q_SLOTS:
    // A1, its date and 5, add and continue, then A2 and 3, save: both batches
    // in order with the date kept; the expiry follows the date field.
    void newBatchesInARow() {
        SprayBill b(1);
        QVERIFY(b.ok);
        auto *editor = b.open<CartBatchIn>();
        CartBatchInput *page = openNew(b, editor);
        QVERIFY(page);
        QTRY_VERIFY(page->codeEditor()->field()->hasFocus());
        QCOMPARE(page->qtyEditor()->text(), QString("0"));
        QVERIFY(page->continueButton());
        QVERIFY(page->upperArea()); // the phone page dims the editor around its card

        typeField(page->codeEditor(), "A1");
        typeField(page->dateEditor(), "20240101");
        QCOMPARE(page->dateEditor()->text(), QString("2024-01-01"));
        typeField(page->qtyEditor(), "5"); // leaving the date shows its expiry
        QCOMPARE(page->expDateText(), QString("2025-12-31"));
        QVERIFY(page->expText()->shownText().contains("2025-12-31"));
        drive::press(page->continueButton());
        QCOMPARE(page->batchList().size(), 1);
        QCOMPARE(page->codeEditor()->text(), QString());
        QCOMPARE(page->qtyEditor()->text(), QString());
        QCOMPARE(page->dateEditor()->text(), QString("2024-01-01"));
        QTRY_VERIFY(page->codeEditor()->field()->hasFocus());

        typeField(page->codeEditor(), "A2");
        typeField(page->qtyEditor(), "3");
        drive::press(page->saveButton());
        GoodsSku *sku = b.sku();
        QVERIFY(sku);
        QTRY_COMPARE(batchQtys(sku), (QStringList{"A1:5", "A2:3"}));
        QVERIFY(!b.app.page<CartBatchInput>());
        QCOMPARE(sku->batchs[0]->prodDate, QString("2024-01-01"));
        QCOMPARE(sku->batchs[1]->prodDate, QString("2024-01-01"));
        QCOMPARE(sku->batchs[0]->sku, sku);
        QVERIFY(sku->batchs[0]->id != sku->batchs[1]->id);
        QCOMPARE(sku->qty(), 8.0);
    }

    // Clearing the date leaves the expiry shown; the submit key of the quantity
    // adds and goes on like "保存并继续".
    void clearedDateKeepsExpiry() {
        SprayBill b(1);
        QVERIFY(b.ok);
        CartBatchInput *page = openNew(b, b.open<CartBatchIn>());
        QVERIFY(page);
        typeField(page->dateEditor(), "20240101");
        typeField(page->codeEditor(), "A1");
        QCOMPARE(page->expDateText(), QString("2025-12-31"));
        typeField(page->dateEditor(), "");
        typeField(page->qtyEditor(), "2");
        QCOMPARE(page->expDateText(), QString("2025-12-31"));
        QTest::keyClick(page->qtyEditor()->field(), Qt::Key_Return);
        QCOMPARE(page->batchList().size(), 1);
        QCOMPARE(page->batchList().first()->prodDate, QString());
        QTRY_VERIFY(page->codeEditor()->field()->hasFocus());
    }

    // A quantity without a number and a date that is no day: the page stays
    // and says why; leaving without saving changes nothing.
    void refusals() {
        SprayBill b(1);
        QVERIFY(b.ok);
        CartBatchIn *editor = b.open<CartBatchIn>();
        CartBatchInput *page = openNew(b, editor);
        QVERIFY(page);
        ToastRecorder toasts;
        typeField(page->qtyEditor(), "4");
        drive::press(page->saveButton());
        QCOMPARE(toasts.texts(), QStringList{"批次号不能为空"});
        QCOMPARE(b.app.page<CartBatchInput>(), page);

        typeField(page->codeEditor(), "A1");
        typeField(page->dateEditor(), "20241345");
        typeField(page->qtyEditor(), "4"); // leaving the date checks it
        QCOMPARE(toasts.shown.last().text, QString("日期格式不正确，正确格式例如：2022-01-10"));
        QCOMPARE(toasts.shown.last().durationMs, 5000);
        toasts.shown.clear();
        drive::press(page->saveButton());
        QCOMPARE(toasts.texts(), QStringList{"日期格式不正确，正确格式例如：2022-01-10"});
        QCOMPARE(toasts.shown.last().durationMs, 5000);
        QCOMPARE(b.app.page<CartBatchInput>(), page);
        QVERIFY(page->batchList().isEmpty());

        // A tap above the card leaves without a result.
        drive::press(page->upperArea(), QPoint(20, 20));
        QTRY_VERIFY(!b.app.page<CartBatchInput>());
        QVERIFY(b.sku()->batchs.isEmpty());
        QCOMPARE(editor->batchRows().size(), 0);
    }

    // A tap on a batch row edits that batch: its values in the fields, no
    // "保存并继续", and the batch changed in place with its stock kept.
    void editOneBatch() {
        SprayBill b(10);
        QVERIFY(b.ok);
        GoodsSku *sku = b.withBatches(kBottle, {{"HL240315", "2024-03-15", 30}});
        sku->batchs.first()->stockQty = 36;
        auto *editor = b.open<CartBatchIn>();
        QCOMPARE(editor->batchRows().size(), 1);
        drive::press(editor->batchRows().first()->findChild<QWidget *>("batchInfo"));
        CartBatchInput *page = waitForPage<CartBatchInput>(b.app);
        QVERIFY(page);
        QCOMPARE(page->codeEditor()->text(), QString("HL240315"));
        QCOMPARE(page->dateEditor()->text(), QString("2024-03-15"));
        QCOMPARE(page->qtyEditor()->text(), QString("30"));
        QCOMPARE(page->expDateText(), QString("2026-03-15"));
        QVERIFY(!page->continueButton());
        typeField(page->codeEditor(), "HL240316");
        typeField(page->qtyEditor(), "40");
        drive::press(page->saveButton());
        QTRY_COMPARE(sku->batchs.first()->code, QString("HL240316"));
        QCOMPARE(sku->batchs.size(), 1);
        const GoodsBatch &batch = *sku->batchs.first();
        QCOMPARE(batch.qty(), 40.0);
        QCOMPARE(batch.stockQty, 36.0);
        QCOMPARE(batch.diffQty, 4.0);
        QCOMPARE(sku->qty(), 40.0);
    }

    // Goods without expiry tracking ask no date: new batches have none, an
    // edited batch keeps its own.
    void withoutExpiry() {
        SprayBill b(1);
        QVERIFY(b.ok);
        b.line->expState = false;
        GoodsSku *sku = b.withBatches(kBottle, {{"B1", "2024-05-01", 2}});
        auto *editor = b.open<CartBatchIn>();
        CartBatchInput *page = openNew(b, editor);
        QVERIFY(page);
        QVERIFY(!page->dateEditor());
        QVERIFY(!page->findChild<QWidget *>("batchDate"));
        typeField(page->codeEditor(), "B2");
        typeField(page->qtyEditor(), "1");
        drive::press(page->saveButton());
        QTRY_COMPARE(batchQtys(sku), (QStringList{"B1:2", "B2:1"}));
        QCOMPARE(sku->batchs[1]->prodDate, QString());

        drive::press(editor->batchRows().first()->findChild<QWidget *>("batchInfo"));
        page = waitForPage<CartBatchInput>(b.app);
        QVERIFY(page);
        typeField(page->qtyEditor(), "6");
        drive::press(page->saveButton());
        QTRY_COMPARE(sku->batchs[0]->qty(), 6.0);
        QCOMPARE(sku->batchs[0]->prodDate, QString("2024-05-01"));
    }
};

KELVO_TEST_CLASS(TestCartBatchInput);
#include "tst_cart_batch_input.moc"
