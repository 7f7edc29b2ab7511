#include "line_dialog_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>

using namespace linedialogs;

// The spec list of a goods line: opened from the search list or a double
// click, driven by keys, saved into the line or dismissed.
class TestLineSpecDialog : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ENV::fontScaleFactor = 1; }

    // 男士纯棉圆领T恤 has two specs, colours and sizes: the spec list, 1000 wide.
    void fromTheSearchList() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        pickInEntry(f, "T2401");
        auto *d = waitDialog<BillSelectSpecForm>();
        QVERIFY(d);
        QCOMPARE(windowOf(d)->windWidth, 1000.0);
        // 2 specs × 3 colours × 3 sizes, spec by spec, colour by colour
        QCOMPARE(d->rows()->rowCount(), 18);
        QCOMPARE(d->rows()->row(0).mid(0, 3), QStringList({"件", "黑色", "M"}));
        QCOMPARE(d->rows()->row(9).mid(0, 3), QStringList({"箱", "黑色", "M"}));
        QTRY_COMPARE(d->rows()->current(), 0);
        QTRY_VERIFY(d->rows()->hasFocus());
        // ↓ to 件 黑色 L, → twice, ↓, ← once; Enter on 件 黑色 XL at −1 keeps it
        keyTo(d->rows(), Qt::Key_Down);
        keyTo(d->rows(), Qt::Key_Right);
        keyTo(d->rows(), Qt::Key_Right);
        QCOMPARE(d->items()[1].qty, 2.0);
        QCOMPARE(d->rows()->row(1).last(), QString("2"));
        keyTo(d->rows(), Qt::Key_Down);
        keyTo(d->rows(), Qt::Key_Down); // 件 白色 M
        keyTo(d->rows(), Qt::Key_Return); // at 0: saved at 1
        QVERIFY(noDialog());
        QCOMPARE(f->bm.cartGoodsList.size(), 1);
        const auto &line = *f->bm.cartGoodsList.first();
        QCOMPARE(line.skuList.size(), 2);
        QCOMPARE(line.skuList[0]->qty(), 2.0);
        QCOMPARE(line.skuList[0]->names[SkuKey::size], QString("L"));
        QCOMPARE(line.skuList[1]->names[SkuKey::color], QString("白色"));
        QCOMPARE(line.skuList[1]->qty(), 1.0);
        // one row per SKU above the entry row, the cursor on the first quantity
        const QList<Json> rows = rowsOf(ctl(f));
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0]["size_name"] == "L");
        QVERIFY(rows[1]["color_name"] == "白色");
        QCOMPARE(currentField(ctl(f)), QString("sku_qty"));
        QCOMPARE(currentRow(ctl(f)), 0);
        QCOMPARE(f->bm.qty, 3.0);
    }

    // A double click on a line's row opens its SKUs; saving replaces its rows
    // in place, in sorted order, and the footer follows.
    void replacesRowsInPlace() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto tee = lineOf(f, h.sb, "T2401");
        addSku(*tee, 1, 23, 12, 1, "XL", "白色");
        auto plain = addLine(f->bm, idOf(plainGoods(h.sb)));
        addSku(*plain, firstSpec(plainGoods(h.sb)), 0, 0, 4);
        showLines(f);
        QCOMPARE(rowsOf(ctl(f)).size(), 3);
        doubleClickCell(f, "spec_name", 0);
        auto *d = waitDialog<BillSelectSpecForm>();
        QVERIFY(d);
        // the line's quantity is where it is; 件 黑色 M gets 5 by typing it in
        QCOMPARE(d->items()[5].qty, 1.0);
        QSignalSpy footer(&f->footerProvider, &BillNotifier::changed);
        d->addItemQty(5, 0);
        drive::press(d->findChild<ExIconButton *>("selectSave"));
        QVERIFY(noDialog());
        const QList<Json> rows = rowsOf(ctl(f));
        QCOMPARE(rows.size(), 4);
        QVERIFY(rows[0]["color_name"] == "黑色");
        QVERIFY(rows[0]["sku_qty"] == 5.0);
        QVERIFY(rows[1]["color_name"] == "白色");
        QVERIFY(rows[2]["id"] == idOf(plainGoods(h.sb)));
        QCOMPARE(f->bm.qty, 10.0);
        QVERIFY(footer.count() > 0);
    }

    // The close button, a click outside and Esc leave the line as it was; a
    // new line closed unsaved leaves no line and the entry row as it was.
    void dismissing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "close";
        QTest::newRow("outside") << "outside";
    }
    void dismissing() {
        QFETCH(QString, how);
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto close = [&](BillSelectSpecForm *d) {
            if (how == "close")
                drive::press(d->head()->closeButton());
            else
                drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(3, 3));
            QVERIFY(noDialog());
        };
        pickInEntry(f, "T2401");
        auto *d = waitDialog<BillSelectSpecForm>();
        QVERIFY(d);
        d->addItemQty(3, 0);
        close(d);
        QVERIFY(f->bm.cartGoodsList.isEmpty());
        QCOMPARE(rowsOf(ctl(f)).size(), 1);
        QVERIFY(cell(ctl(f), 0, "code").isNull());

        auto tee = lineOf(f, h.sb, "T2401");
        addSku(*tee, 1, 21, 11, 2, "M", "黑色");
        showLines(f);
        doubleClickCell(f, "name", 0);
        d = waitDialog<BillSelectSpecForm>();
        QVERIFY(d);
        d->addItemQty(7, 0);
        close(d);
        QCOMPARE(tee->skuList.size(), 1);
        QCOMPARE(tee->skuList[0]->qty(), 2.0);
        QCOMPARE(rowsOf(ctl(f)).size(), 2);
    }

    // ← goes below 0; a row set back to 0 leaves the line on save.
    void stepsAndZero() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto tee = lineOf(f, h.sb, "T2401");
        addSku(*tee, 1, 21, 11, 2, "M", "黑色");
        showLines(f);
        doubleClickCell(f, "spec_name", 0);
        auto *d = waitDialog<BillSelectSpecForm>();
        QVERIFY(d);
        QTRY_COMPARE(d->rows()->current(), 0);
        // "−" twice on the first row, "+" never: 0 removes it
        drive::click(d->rows()->viewport(), Qt::LeftButton, {}, d->rows()->minusRect(0).center());
        drive::click(d->rows()->viewport(), Qt::LeftButton, {}, d->rows()->minusRect(0).center());
        QCOMPARE(d->items()[0].qty, 0.0);
        QCOMPARE(d->rows()->row(0).last(), QString());
        d->rows()->setCurrent(1);
        keyTo(d->rows(), Qt::Key_Left);
        QCOMPARE(d->items()[1].qty, -1.0);
        drive::click(d->rows()->viewport(), Qt::LeftButton, {}, d->rows()->plusRect(2).center());
        // a tap on a quantity asks for it; unreadable text reads as 0
        h.dialogs.texts = {QStringLiteral("2.5"), QStringLiteral("abc")};
        drive::click(d->rows()->viewport(), Qt::LeftButton, {}, d->rows()->qtyRect(3).center());
        QTRY_COMPARE(d->items()[3].qty, 2.5);
        QCOMPARE(h.dialogs.textAsked.last().title, QString("输入数量"));
        QCOMPARE(h.dialogs.textAsked.last().iniValue, QString("0"));
        drive::click(d->rows()->viewport(), Qt::LeftButton, {}, d->rows()->qtyRect(3).center());
        QTRY_COMPARE(d->items()[3].qty, 0.0);
        QCOMPARE(h.dialogs.textAsked.last().iniValue, QString("2.5"));
        altS();
        QVERIFY(noDialog());
        QCOMPARE(tee->skuList.size(), 2);
        QCOMPARE(tee->skuList[0]->names[SkuKey::size], QString("L"));
        QCOMPARE(tee->skuList[0]->qty(), -1.0);
        QCOMPARE(tee->skuList[1]->qty(), 1.0);
    }

    // Without the cost right a purchase shows "***" for prices, a sale the price.
    void priceMask_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("masked");
        QTest::newRow("purchase") << 1 << true;
        QTest::newRow("sale") << 4 << false;
    }
    void priceMask() {
        QFETCH(int, type);
        QFETCH(bool, masked);
        BillFormHost h;
        GoodsBillForm *f = h.open(type);
        QVERIFY(f);
        Firm::data.viewCostPrice = false;
        auto tee = lineOf(f, h.sb, "T2401");
        BillSelectSpecForm d(*tee, f->bm);
        const QString price = d.rows()->row(0)[4];
        QCOMPARE(price == "***", masked);
    }

    // A warehouse picked in the stock bar fills the stock column from the
    // service; two quick picks show the last one's reply.
    void stockColumn() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto tee = lineOf(f, h.sb, "T2401");
        auto *d = new BillSelectSpecForm(*tee, f->bm);
        auto shown = showScaffoldDialog<bool>(d, {.width = 1000});
        QTRY_VERIFY(d->head()->stockBar()->isLoaded());
        const SandboxStock &stock = SandboxStock::of(h.sb.server());
        auto expected = [&](int whse, const BillGoodsItem &item) {
            return stock.qty({whse, tee->id, item.ids[SkuKey::spec], item.ids[SkuKey::size], item.ids[SkuKey::color]});
        };
        h.sb.server().delayNext("GET", "report/stock/goods_detail", 400);
        d->head()->stockBar()->tapChip(2);
        d->head()->stockBar()->tapChip(1);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0); // the late answer in too
        QCOMPARE(d->currWhseId(), 1);
        for (const BillGoodsItem &item : d->items())
            QCOMPARE(item.stockQty, expected(1, item));
        // un-picking leaves the column as it is
        d->head()->stockBar()->tapChip(1);
        QTest::qWait(100);
        QTRY_COMPARE(d->items()[0].stockQty, expected(1, d->items()[0]));
        ModalRoute::top()->dismiss();
        QVERIFY(!QCoro::waitFor(shown).has_value());
    }
};

KELVO_TEST_CLASS(TestLineSpecDialog);
#include "tst_line_spec_dialog.moc"
