/*
 * Feeds barcodes to the inputs under the goods and product grids and checks sounds, rows and
 * focus. scan sends a code to one of the two inputs, the product grid's when its last argument is
 * true, and SoundLog records the sound files played. A scan is handled through the event loop, so
 * the tests wait for its sound or toast before they read the rows.
 */
#include "grid_entry_fixture.h"
#include "support/test_registry.h"

using namespace gridentry;

// The barcode inputs under the grids.
class TestGridEntryScan : public QObject {
    Q_OBJECT
private slots:
    void threeScansOfOneGoodsMakeOneRowOfThree() {
        BillFormHost h;
        SoundLog sounds;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        const Json g = goodsByCode(h.sb, "W2402");
        const QString barcode = QString::fromStdString(g["barcode"].get<std::string>());
        for (int i = 1; i <= 3; ++i) {
            scan(f, barcode);
            // Each scan is awaited before the next: the i-th sound marks the i-th scan as done.
            QVERIFY(waitUntil([&] { return sounds.played.size() == i; }));
            QVERIFY(f->barcodeInput(false)->text().isEmpty());
        }
        QCOMPARE(sounds.played, (QStringList{"ok.wav", "ok.wav", "ok.wav"}));
        QCOMPARE(rowsOf(ctl(f)).size(), 2);
        QCOMPARE(cell(ctl(f), 0, "id").toInt(), idOf(g));
        QCOMPARE(cell(ctl(f), 0, "sku_qty").toDouble(), 3.0);
        QCOMPARE(f->bm.qty, 3.0);
        QCOMPARE(focused(), f->barcodeInput(false)->field());
        QVERIFY(f->searchGoodsList().isEmpty()); // scans are not picks
    }

    void anUnknownBarcodeChangesNothing() {
        BillFormHost h;
        SoundLog sounds;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        scan(f, "6999999999994");
        QVERIFY(waitUntil([&] { return h.toasts.texts().contains("无条码【6999999999994】的货品！"); }));
        settle();
        QCOMPARE(sounds.played, QStringList{"error.wav"});
        // Without a match this loop would check nothing; the wait above has already proved that
        // the toast is there.
        for (const auto &t : h.toasts.shown)
            if (t.text == "无条码【6999999999994】的货品！")
                QCOMPARE(t.durationMs, 4000);
        QCOMPARE(rowsOf(ctl(f)).size(), 1);
        QVERIFY(f->bm.cartGoodsList.isEmpty());
        QVERIFY(f->barcodeInput(false)->text().isEmpty());
    }

    // On an assembly the product grid's input adds a product line and keeps the focus.
    void theProductGridsInput() {
        BillFormHost h;
        SoundLog sounds;
        GoodsBillForm *f = h.open(11);
        QVERIFY(f);
        QVERIFY(f->productGrid());
        const Json g = goodsByCode(h.sb, "W2402");
        scan(f, QString::fromStdString(g["barcode"].get<std::string>()), true);
        QVERIFY(waitUntil([&] { return sounds.played.size() == 1; }));
        QCOMPARE(rowsOf(ctl(f, true)).size(), 2);
        QCOMPARE(cell(ctl(f, true), 0, "id").toInt(), idOf(g));
        QCOMPARE(rowsOf(ctl(f)).size(), 1);
        // Product lines sit in the same cartGoodsList as goods lines, and expand is what sets this
        // one apart.
        QVERIFY(f->bm.cartGoodsList.first()->expand);
        QCOMPARE(focused(), f->barcodeInput(true)->field());
    }
};

KELVO_TEST_CLASS(TestGridEntryScan);
#include "tst_grid_entry_scan.moc"
