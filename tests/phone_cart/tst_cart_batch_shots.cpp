/*
 * Opens the batch editors and the batch entry page over bills filled with fixed batches and grabs
 * each screen to a PNG, once per look. The checks guard only against blank pictures, a wrong width
 * or a wrong row count.
 */
#include "phone_cart/cart_batch_fixture.h"

#include "widgets/shell/theme_provider.h"

using namespace cartbatch;

// The batch editors and the entry page at 390 wide in both looks, for people to look at.
class TestCartBatchShots : public QObject {
    Q_OBJECT

    static void save(SprayBill &b, const QString &name, bool dark) {
        // Runs the event loop for a moment so that layout and animation can settle before the
        // grab.
        QTest::qWait(200);
        const QImage img = b.app.app->grab().toImage();
        QVERIFY(gallery::notBlank(img));
        // The grab is in device pixels: 780 of them at a ratio of 2 make 390.
        QCOMPARE(img.width() / img.devicePixelRatio(), 390.0);
        QVERIFY(img.save(gallery::dir("phone_cart") + "/" + name + (dark ? "-dark" : "-light") + ".png"));
    }

private Q_SLOTS:
    // The theme belongs to the whole process, so it is put back even after a failed row.
    void cleanup() { ThemeProvider::inst().setTheme(ThemeMode::light); }

    void editors_data() { gallery::addLooks(); }
    void editors() {
        QFETCH(bool, dark);
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        // Pinned because the shelf-life texts count from today: HL240315, which expires
        // 2026-03-15, has two days left.
        TestClock clock(QDateTime(QDate(2026, 3, 13), QTime(10, 0)));
        {
            SprayBill b(1);
            QVERIFY(b.ok);
            b.withBatches(kBottle, {{"A240101", "2024-01-01", 5}, {"A240102", "2024-01-02", 3.5}});
            b.withBatches(kBox, {{"X240301", "2024-03-01", 2}});
            auto *editor = b.open<CartBatchIn>();
            QTRY_COMPARE(editor->batchRows().size(), 2);
            save(b, "batch-in-purchase", dark);
            drive::press(editor->moreButton());
            CartBatchInput *page = waitForPage<CartBatchInput>(b.app);
            QVERIFY(page);
            typeField(page->codeEditor(), "A240103");
            typeField(page->dateEditor(), "20240103");
            typeField(page->qtyEditor(), "6");
            save(b, "batch-entry", dark);
        }
        {
            SprayBill b(10);
            QVERIFY(b.ok);
            b.withBatches(kBottle, {{"HL240315", "2024-03-15", 30}, {"HL240820", "2024-08-20", 48},
                                    {"HL241201", "2024-12-01", 5}, {"HL240101", "2024-01-01", 0}});
            // The first batch is counted 6 short of its stock, the second exactly.
            b.sku()->batchs[0]->stockQty = 36;
            cart_batch::setBatchQty(*b.sku()->batchs[0], 30);
            b.sku()->batchs[1]->stockQty = 48;
            cart_batch::setBatchQty(*b.sku()->batchs[1], 48);
            b.open<CartBatchIn>();
            save(b, "batch-in-stock-check", dark);
        }
        {
            SprayBill b(4);
            QVERIFY(b.ok);
            b.withBatches(kBottle, {{"HL230101", "2023-01-01", 2}, {"HL240315", "2024-03-15", 36}, {"HL240820", "2024-08-20", 4}});
            auto *editor = b.open<CartBatchOut>();
            // HL230101 is not in the warehouse; the sale's own batch still makes a third row.
            QTRY_COMPARE(editor->rows().size(), 3);
            save(b, "batch-out-sale", dark);
        }
    }
};

KELVO_TEST_CLASS(TestCartBatchShots);
#include "tst_cart_batch_shots.moc"
