#include "bill_form_fixture.h"
#include "model/tp_model.h"
#include "support/test_registry.h"

using namespace billform;

// The grids kept in step with the bill: a whole-bill discount, another
// partner, the optional columns and the assembly's product column.
class TestBillGridSync : public QObject {
    Q_OBJECT
private slots:
    // Every row shows its SKU's or its batch's figures after the discount.
    void discountRewritesEveryRow() {
        BillFormHost h;
        const int id = purchaseDraft(h.sb);
        GoodsBillForm *f = h.open(1, {.billId = id});
        QVERIFY(f);
        f->changeBillDiscount(0.8, 1);
        const QList<Json> rows = rowsOf(f->gridController);
        int i = 0;
        for (const auto &line : f->bm.cartGoodsList)
            for (const auto &sku : line->skuList)
                for (const auto &batch : sku->batchs) {
                    const Json &r = rows[i++];
                    QCOMPARE(r["batch_code"].get<std::string>(), batch->code.toStdString());
                    QCOMPARE(r["sku_qty"].get<double>(), batch->qty());
                    QCOMPARE(r["sku_discount"].get<double>(), sku->discount());
                    QCOMPARE(r["sku_cart_total"].get<double>(), batch->cartTotal());
                }
        QCOMPARE(i, 4);
        QCOMPARE(f->bm.discount, 0.8);
    }

    void partnerChange() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        addColourLine(h.sb, f->bm);
        showLines(f);
        const QList<Json> before = rowsOf(f->gridController);
        // The same partner again changes nothing.
        QCoro::waitFor(f->changePartner(f->bm.tp, true));
        QVERIFY(rowsOf(f->gridController) == before);

        const std::optional<TpData> wholesale = QCoro::waitFor(TpModel::loadTp(2));
        QVERIFY(wholesale);
        QCoro::waitFor(f->changePartner(*wholesale, true));
        QCOMPARE(f->bm.tp.id, std::optional<int>(2));
        const QList<Json> after = rowsOf(f->gridController);
        for (int i = 0; i < 2; ++i) {
            const GoodsSku *sku = f->bm.findSkuFromId(after[i]["auto_id"].get<int>(), after[i]["sku_auto_id"].get<int>());
            QVERIFY(sku);
            QCOMPARE(after[i]["sku_cart_price"].get<double>(), sku->cartPrice());
            QCOMPARE(after[i]["sku_cart_total"].get<double>(), sku->cartTotal);
        }
    }

    // A batch-tracked line shows the batch columns at the next reload of the rows.
    void optionalColumnsFollowTheLines() {
        BillFormHost h;
        GoodsBillForm *f = h.open(1);
        QVERIFY(f);
        QVERIFY(!columnShown(f->gridController, "batch_code"));
        QVERIFY(!columnShown(f->gridController, "color_name"));
        addBatchLine(h.sb, f->bm);
        QCoro::waitFor(f->gridController->buildGridData());
        QVERIFY(columnShown(f->gridController, "batch_code"));
        QVERIFY(columnShown(f->gridController, "prod_date"));
        QVERIFY(columnShown(f->gridController, "exp_date"));
        QVERIFY(!columnShown(f->gridController, "size_name"));
        QVERIFY(!columnShown(f->gridController, "sku_sn_list"));
    }

    // The typed remark of a row is its line's, and is saved.
    void rowRemarkIsTheLines() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        addColourLine(h.sb, f->bm);
        QCoro::waitFor(f->gridController->buildGridData());
        MosraGridStateManager *sm = f->gridController->stateManager();
        MosraRowPtr row = f->gridController->rows().first();
        sm->changeCellValue(row->cell("comment"), QStringLiteral("袖口有线头"));
        QCOMPARE(f->bm.cartGoodsList.first()->comment, QString("袖口有线头"));
    }

    // The assembly's product column starts 600 wide and stays between 200
    // and the body's width less 200.
    void productColumnWidth() {
        BillFormHost h;
        GoodsBillForm *f = h.open(11);
        QVERIFY(f);
        QVERIFY(f->productColumn());
        QCOMPARE(f->productColumn()->width(), 600);
        const int body = f->findChild<QWidget *>("billBody")->width();
        f->dragExpand(-5000);
        QCOMPARE(f->expandWidth(), double(body - 200));
        f->dragExpand(5000);
        QCOMPARE(f->expandWidth(), 200.0);
        QTest::qWait(20);
        QTRY_COMPARE(f->productColumn()->width(), 200);
        QCOMPARE(rowsOf(f->gridController2).size(), 1); // its own entry row
    }
};

KELVO_TEST_CLASS(TestBillGridSync);
#include "tst_bill_grid_sync.moc"
