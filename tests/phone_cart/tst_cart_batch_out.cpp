#include "phone_cart/cart_batch_fixture.h"

#include "widgets/tabBar/text_tab_bar.h"

using namespace cartbatch;

namespace cart_batch_out_tests {

SuperRichText *textIn(QWidget *row, const char *name) { return row->findChild<SuperRichText *>(name); }

// "库存 / 出库" of each row, as "stock/taken".
QStringList takenTexts(CartBatchOut *editor) {
    QStringList out;
    for (QWidget *row : editor->rows()) {
        const QString t = textIn(row, "batchTaken")->shownText();
        out << t.section(u'\n', 1).remove(u' ');
    }
    return out;
}

QStringList codes(CartBatchOut *editor) {
    QStringList out;
    for (QWidget *row : editor->rows())
        out << textIn(row, "batchCode")->shownText().section(u'：', 1).trimmed();
    return out;
}

void pickEntry(MenuButton *menu, int index) {
    drive::press(menu->button());
    QWidget *entry = nullptr;
    QTRY_VERIFY(ModalRoute::top() &&
                (entry = ModalRoute::top()->findChild<QWidget *>(QStringLiteral("menuEntry%1").arg(index))));
    drive::press(entry);
}

} // namespace cart_batch_out_tests

using namespace cart_batch_out_tests;

// The batch-out editor over a line of a sale from 总仓.
class TestCartBatchOut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A typed quantity is taken from the rows in order; a smaller one gives
    // back from the last row first, whose batch goes at 0.
    void spreadAndGiveBack() {
        SprayBill b(4);
        QVERIFY(b.ok);
        auto *editor = b.open<CartBatchOut>();
        QVERIFY(b.line->batchEdited);
        QCOMPARE(codes(editor), (QStringList{"HL240315", "HL240820"}));
        QCOMPARE(editor->countText()->text(), QString("当前共2个批次"));
        QCOMPARE(takenTexts(editor), (QStringList{"36/0", "48/0"}));
        QCOMPARE(editor->skuStepper()->shownText(), QString("请输入"));

        QVERIFY(typeQty(editor->skuStepper(), "40"));
        QTRY_COMPARE(batchQtys(b.sku()), (QStringList{"HL240315:36", "HL240820:4"}));
        QCOMPARE(b.sku()->qty(), 40.0);
        QCOMPARE(b.line->qty, 40.0);
        QCOMPARE(takenTexts(editor), (QStringList{"36/36", "48/4"}));
        QCOMPARE(b.sku()->batchs.first()->stockQty, 36.0);
        QCOMPARE(b.sku()->batchs.first()->diffQty, 0.0);

        QVERIFY(typeQty(editor->skuStepper(), "36"));
        QTRY_COMPARE(batchQtys(b.sku()), QStringList{"HL240315:36"});
        drive::press(editor->skuStepper()->minusButton());
        QTRY_COMPARE(batchQtys(b.sku()), QStringList{"HL240315:35"});
        QCOMPARE(takenTexts(editor), (QStringList{"36/35", "48/0"}));
        QCOMPARE(editor->rows()[1]->findChild<QWidget *>("batchMinus"), nullptr); // nothing to give back
        drive::press(editor->skuStepper()->plusButton());
        QTRY_COMPARE(batchQtys(b.sku()), QStringList{"HL240315:36"});
        drive::press(editor->skuStepper()->plusButton());
        QTRY_COMPARE(batchQtys(b.sku()), (QStringList{"HL240315:36", "HL240820:1"}));
    }

    // More than all rows hold is refused, with the toast, and changes nothing;
    // all of it takes both rows whole. A full row takes no more.
    void stockRunsShort() {
        SprayBill b(4);
        QVERIFY(b.ok);
        auto *editor = b.open<CartBatchOut>();
        ToastRecorder toasts;
        QVERIFY(typeQty(editor->skuStepper(), "85"));
        QTRY_COMPARE(toasts.texts(), QStringList{"库存不足!, 将无法下单"});
        QCOMPARE(toasts.shown.first().durationMs, 2000);
        // Opening spread nothing: the first row's batch stays at 0 for the sheet to drop.
        QCOMPARE(batchQtys(b.sku()), QStringList{"HL240315:0"});
        QCOMPARE(b.sku()->qty(), 0.0);
        QCOMPARE(takenTexts(editor), (QStringList{"36/0", "48/0"}));
        QVERIFY(typeQty(editor->skuStepper(), "84"));
        QTRY_COMPARE(batchQtys(b.sku()), (QStringList{"HL240315:36", "HL240820:48"}));
        toasts.shown.clear();
        drive::press(editor->rows()[0]->findChild<QWidget *>("batchPlus"));
        QTRY_COMPARE(toasts.texts(), QStringList{"库存不足！"});
        QCOMPARE(batchQtys(b.sku()), (QStringList{"HL240315:36", "HL240820:48"}));
        // A row's own steps.
        drive::press(editor->rows()[1]->findChild<QWidget *>("batchMinus"));
        QTRY_COMPARE(batchQtys(b.sku()), (QStringList{"HL240315:36", "HL240820:47"}));
        QCOMPARE(b.sku()->qty(), 83.0);
        QCOMPARE(takenTexts(editor), (QStringList{"36/36", "48/47"}));
    }

    // A batch of the line that the warehouse lacks comes first with stock 0,
    // in orange-red; what it holds can be given back step by step.
    void batchTheWarehouseLacks() {
        SprayBill b(4);
        QVERIFY(b.ok);
        b.withBatches(kBottle, {{"HL230101", "2023-01-01", 2}});
        auto *editor = b.open<CartBatchOut>();
        QTRY_COMPARE(codes(editor), (QStringList{"HL230101", "HL240315", "HL240820"}));
        QCOMPARE(takenTexts(editor), (QStringList{"0/2", "36/0", "48/0"}));
        const TextStyle style = textIn(editor->rows()[0], "batchCode")->resolvedStyle(
            textIn(editor->rows()[0], "batchCode")->spans().first());
        QCOMPARE(style.color, QColor::fromRgba(0xFFFB7135));
        ToastRecorder toasts;
        drive::press(editor->rows()[0]->findChild<QWidget *>("batchMinus"));
        QTRY_COMPARE(takenTexts(editor), (QStringList{"0/1", "36/0", "48/0"}));
        QCOMPARE(batchQtys(b.sku()), QStringList{"HL230101:1"});
        QVERIFY(toasts.texts().isEmpty());
        drive::press(editor->rows()[0]->findChild<QWidget *>("batchPlus"));
        QTRY_COMPARE(toasts.texts(), QStringList{"库存不足！"});
        QCOMPARE(batchQtys(b.sku()), QStringList{"HL230101:1"});
        drive::press(editor->rows()[0]->findChild<QWidget *>("batchMinus"));
        QTRY_COMPARE(takenTexts(editor), (QStringList{"0/0", "36/0", "48/0"}));
        QCOMPARE(batchQtys(b.sku()), QStringList{"HL230101:0"}); // left for the sheet to drop
    }

    // A refused stock query keeps the list the line held: the rows are the
    // line's own batches, with stock 0.
    void refusedStockQuery() {
        SprayBill b(4);
        QVERIFY(b.ok);
        b.withBatches(kBottle, {{"HL240315", "2024-03-15", 5}});
        ToastRecorder toasts;
        b.sb.server().answerNext("GET", "report/stock/goods_batch", SandboxReply::refusal("库存查询失败"));
        auto *editor = b.open<CartBatchOut>();
        QTRY_COMPARE(toasts.texts(), QStringList{"库存查询失败"});
        QCOMPARE(codes(editor), QStringList{"HL240315"});
        QCOMPARE(takenTexts(editor), QStringList{"0/5"});
        QCOMPARE(batchQtys(b.sku()), QStringList{"HL240315:5"});
    }

    // Goods that offer no spec: the header with no batch, nothing asked of the service.
    void noSpec() {
        SprayBill b(4);
        QVERIFY(b.ok);
        b.line->specList.clear();
        const qsizetype asked = requestsTo(b.sb, "report/stock/goods_batch").size();
        auto *editor = b.open<CartBatchOut>();
        QCOMPARE(editor->countText()->text(), QString("当前共0个批次"));
        QVERIFY(editor->rows().isEmpty());
        QVERIFY(!editor->skuStepper());
        QCOMPARE(requestsTo(b.sb, "report/stock/goods_batch").size(), asked);
    }

    // A SKU with a quantity and no batches is spread over the rows on opening.
    void quantitySpreadOnOpening() {
        SprayBill b(4);
        QVERIFY(b.ok);
        GoodsSku *sku = b.withBatches(kBottle, {});
        sku->setQty(4);
        auto *editor = b.open<CartBatchOut>();
        QTRY_COMPARE(takenTexts(editor), (QStringList{"36/4", "48/0"}));
        QCOMPARE(batchQtys(b.sku()), QStringList{"HL240315:4"});
    }

    // Days of shelf life left for HL240315 (expires 2026-03-15, warned 60 days ahead).
    void shelfLife_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("two days left") << QDate(2026, 3, 13) << "剩余2天" << QColor::fromRgba(0xFFEEA300);
        QTest::newRow("expires today") << QDate(2026, 3, 15) << "已到期" << QColor::fromRgba(0xFFEEA300);
        QTest::newRow("two days past") << QDate(2026, 3, 17) << "过期2天" << QColor::fromRgba(0xFFBE73CC);
        QTest::newRow("far") << QDate(2025, 12, 1) << "剩余104天" << QColor::fromRgba(0xFF999999);
    }
    void shelfLife() {
        QFETCH(QDate, today);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        TestClock clock(QDateTime(today, QTime(23, 30)));
        SprayBill b(4);
        QVERIFY(b.ok);
        auto *editor = b.open<CartBatchOut>();
        QTRY_COMPARE(editor->rows().size(), 2);
        QCOMPARE(textIn(editor->rows()[0], "batchExpiry")->text(), QString("有效期：2026-03-15"));
        SuperRichText *life = textIn(editor->rows()[0], "batchLife");
        QCOMPARE(life->text(), text);
        QCOMPARE(life->resolvedStyle(life->spans().first()).color, color);
    }

    // The price of a row: a dialog for who may change sale prices, a refusal
    // for who may not, nothing on a stock loss, masked where cost is hidden.
    void priceRights() {
        {
            SprayBill b(4);
            QVERIFY(b.ok);
            GoodsSku *sku = b.withBatches(kBottle, {{"HL240315", "2024-03-15", 2}});
            auto *editor = b.open<CartBatchOut>();
            drive::press(editor->rows()[0]->findChild<QWidget *>("batchPrice"));
            QVERIFY(dialogTitleShows("输入 瓶 的单价"));
            QCOMPARE(dialogText(), QString());
            QVERIFY(enterInDialog("20"));
            QTRY_COMPARE(sku->cartPrice(), 20.0);
            QCOMPARE(b.line->cartTotal, 40.0);
            QTRY_VERIFY(drive::shows(editor->rows()[0], "￥┋20┋"));
        }
        {
            SprayBill b(4, true);
            QVERIFY(b.ok);
            b.bm.warehouse.id = 2; // the staff's own warehouse
            auto *editor = b.open<CartBatchOut>();
            QTRY_COMPARE(editor->rows().size(), 1);
            ToastRecorder toasts;
            drive::press(editor->rows()[0]->findChild<QWidget *>("batchPrice"));
            QTRY_COMPARE(toasts.texts(), QStringList{"你没有权限修改单价！"});
        }
        SprayBill b(9, true);
        QVERIFY(b.ok);
        b.bm.warehouse.id = 2;
        auto *editor = b.open<CartBatchOut>();
        QTRY_COMPARE(editor->rows().size(), 1);
        QWidget *price = editor->rows()[0]->findChild<QWidget *>("batchPrice");
        QVERIFY(drive::shows(editor->rows()[0], "***"));
        QVERIFY(!drive::shows(editor->rows()[0], "￥"));
        QVERIFY(drive::shows(editor, "价格"));
        ModalRoute *before = ModalRoute::top();
        ToastRecorder toasts;
        drive::press(price);
        QCOMPARE(ModalRoute::top(), before);
        QVERIFY(toasts.texts().isEmpty());
    }

    // A price level prices each spec's SKUs with that spec's own price.
    void priceLevelOverBothSpecs() {
        SprayBill b(4);
        QVERIFY(b.ok);
        GoodsSku *bottle = b.withBatches(kBottle, {{"HL240315", "2024-03-15", 2}});
        GoodsSku *box = b.withBatches(kBox, {{"HL241105", "2024-11-05", 1}});
        // A gift of the bottle stays free whatever the level.
        auto gift = std::make_shared<GoodsSku>(b.line.data());
        gift->ids[SkuKey::spec] = kBottle;
        gift->cartState = 1;
        gift->setQty(1);
        b.line->skuList.append(gift);
        auto *editor = b.open<CartBatchOut>();
        MenuButton *menu = editor->levelMenu();
        QVERIFY(menu);
        pickEntry(menu, 1); // 批发价
        QTRY_COMPARE(b.line->levelId, std::optional<int>(3));
        QTRY_COMPARE(bottle->cartPrice(), 19.9);
        QCOMPARE(box->cartPrice(), 460.0);
        QCOMPARE(gift->cartPrice(), 0.0);
        QCOMPARE(b.line->cartTotal, 2 * 19.9 + 460.0);
        QTRY_VERIFY(drive::shows(editor->rows()[0], "￥┋19.9┋"));
    }

    // Switching specs keeps what was taken from each spec's rows.
    void specSwitchKeepsTaken() {
        SprayBill b(4);
        QVERIFY(b.ok);
        auto *editor = b.open<CartBatchOut>();
        QVERIFY(typeQty(editor->skuStepper(), "3"));
        QTRY_COMPARE(takenTexts(editor), (QStringList{"36/3", "48/0"}));
        CartBatchSpecHead *head = editor->specHead();
        drive::click(head, Qt::LeftButton, {}, head->chipRect(1).center());
        QTRY_COMPARE(codes(editor), QStringList{"HL241105"});
        QCOMPARE(head->badgeText(0), QString("3"));
        drive::press(editor->rows()[0]->findChild<QWidget *>("batchPlus"));
        QTRY_COMPARE(batchQtys(b.sku(kBox)), QStringList{"HL241105:1"});
        drive::click(head, Qt::LeftButton, {}, head->chipRect(0).center());
        QTRY_COMPARE(takenTexts(editor), (QStringList{"36/3", "48/0"}));
        QCOMPARE(head->badgeText(1), QString("1"));
    }
};

KELVO_TEST_CLASS(TestCartBatchOut);
#include "tst_cart_batch_out.moc"
