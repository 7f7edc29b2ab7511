/*
 * Opens a bill form for each table row and compares the captions of its button row, in order, with
 * the expected list. A case marked as opened first saves a bill of that type and status with
 * saveBill and opens it by its id; the others open an empty form. The buttons found are then
 * walked once more for their size and hover text, so a new button has to fit both the list and
 * that loop.
 */
#include "bill_form_fixture.h"
#include "support/test_registry.h"

using namespace billform;

// The button row by bill type, status and whether the bill was opened from the service.
class TestBillButtons : public QObject {
    Q_OBJECT
private slots:
    void buttonsByState_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("new sale") << 4 << 0 << false << QStringList{"打印", "导出excel", "excel导入", "存草稿", "下单", "发货"};
        // The status is 0 here as in the new sale above, so the opened flag alone accounts for the
        // extra 删除单据.
        QTest::newRow("sale draft") << 4 << 0 << true << QStringList{"打印", "导出excel", "excel导入", "删除单据", "存草稿", "下单", "发货"};
        QTest::newRow("sale ordered") << 4 << 1 << true << QStringList{"打印", "导出excel", "改为草稿", "发货"};
        QTest::newRow("sale shipped") << 4 << 2 << true << QStringList{"打印", "导出excel", "改为草稿"};
        QTest::newRow("new sale return") << 5 << 0 << false << QStringList{"打印", "导出excel", "excel导入", "存草稿", "退货入库"};
        QTest::newRow("sale return posted") << 5 << 1 << true << QStringList{"打印", "导出excel", "改为草稿"};
        // Of the types in this table only the purchase has 打印标签, and it keeps it after posting.
        QTest::newRow("new purchase") << 1 << 0 << false << QStringList{"打印", "打印标签", "导出excel", "excel导入", "存草稿", "进货入库"};
        QTest::newRow("purchase posted") << 1 << 1 << true << QStringList{"打印", "打印标签", "导出excel", "改为草稿"};
        QTest::newRow("new transfer") << 7 << 0 << false << QStringList{"打印", "导出excel", "excel导入", "存草稿", "调拨"};
        QTest::newRow("transfer posted") << 7 << 1 << true << QStringList{"打印", "导出excel", "改为草稿"};
    }
    void buttonsByState() {
        QFETCH(int, typeId);
        QFETCH(int, status);
        QFETCH(bool, opened);
        QFETCH(QStringList, buttons);
        BillFormHost h;
        std::optional<int> billId;
        if (opened) {
            billId = saveBill(typeId, status, [&](BM &bm) {
                if (typeId == 7)
                    bm.setWarehouseEx(billtest::warehouse(2, QStringLiteral("中山路门店仓")));
                addColourLine(h.sb, bm);
            }, BillGroup::isSale(typeId) ? std::optional<int>(2) : std::nullopt);
            // Stops when the save gave no usable id, so that a failed setup is not taken for a
            // wrong button row.
            QVERIFY(*billId > 0);
        }
        GoodsBillForm *f = h.open(typeId, {.billId = billId});
        QVERIFY(f);
        QCOMPARE(f->bm.status, status);
        // The whole lists are compared, so a missing, extra or moved button fails the case.
        QCOMPARE(captions(f->buttonRow()), buttons);
        for (auto *b : f->buttonRow()->findChildren<ExIconButton *>()) {
            QCOMPARE(b->buttonRect().size(), QSize(120, 34));
            // A sale's two posting actions say on hover which one moves the stock.
            const QString caption = b->objectName();
            if (typeId == 4 && caption == QStringLiteral("下单"))
                QCOMPARE(b->toolTip(), QString::fromUtf8(GoodsBillForm::kPostHint));
            else if (typeId == 4 && caption == QStringLiteral("发货"))
                QCOMPARE(b->toolTip(), QString::fromUtf8(GoodsBillForm::kShipHint));
            else
                QCOMPARE(b->toolTip(), QString());
        }
        // The loop compares the hints with the form's own constants and would pass for whatever
        // wording they hold. These two checks pin the part that matters: 下单 speaks of taking
        // stock, 发货 of not taking it again.
        if (typeId == 4 && status == 0) {
            QVERIFY(QString::fromUtf8(GoodsBillForm::kPostHint).contains(QStringLiteral("扣减库存")));
            QVERIFY(QString::fromUtf8(GoodsBillForm::kShipHint).contains(QStringLiteral("不再扣减")));
        }
    }
};

KELVO_TEST_CLASS(TestBillButtons);
#include "tst_bill_buttons.moc"
