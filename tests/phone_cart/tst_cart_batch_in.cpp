#include "phone_cart/cart_batch_fixture.h"

#include "widgets/shell/theme_provider.h"

using namespace cartbatch;

namespace cart_batch_in_tests {

QWidget *part(QWidget *row, const char *name) { return row->findChild<QWidget *>(name); }

SuperRichText *markOf(QWidget *row) { return row->findChild<SuperRichText *>("stockMark"); }

// The entry page opened by "更多批次", filled with batches (code, quantity), saved.
bool enterBatches(SprayBill &b, CartBatchIn *editor, const QList<std::pair<QString, QString>> &batches,
                  const QString &date = QString()) {
    drive::press(editor->moreButton());
    CartBatchInput *page = waitForPage<CartBatchInput>(b.app);
    if (!page)
        return false;
    if (!date.isEmpty())
        typeField(page->dateEditor(), date);
    for (int i = 0; i < batches.size(); ++i) {
        typeField(page->codeEditor(), batches[i].first);
        typeField(page->qtyEditor(), batches[i].second);
        if (i + 1 < batches.size())
            drive::press(page->continueButton());
    }
    drive::press(page->saveButton());
    return QTest::qWaitFor([&] { return !b.app.page<CartBatchInput>(); }, kelvo::test::kPatienceMs);
}

} // namespace cart_batch_in_tests

using namespace cart_batch_in_tests;

// The batch-in editor over a line of a purchase and of a stock check.
class TestCartBatchIn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ThemeProvider::inst().setTheme(ThemeMode::light); }

    // Three batches entered add three rows in entry order; the SKU holds their
    // sum and the line's totals follow.
    void moreBatches() {
        SprayBill b(1);
        QVERIFY(b.ok);
        auto *editor = b.open<CartBatchIn>();
        QVERIFY(b.line->batchEdited);
        QCOMPARE(editor->countText()->text(), QString("共0个批次"));
        QVERIFY(!editor->allStepper());
        QVERIFY(enterBatches(b, editor, {{"A1", "5"}, {"A2", "3"}, {"A3", "2.5"}}, "20240101"));
        QTRY_COMPARE(editor->batchRows().size(), 3);
        QCOMPARE(editor->countText()->text(), QString("共3个批次"));
        QCOMPARE(batchQtys(b.sku()), (QStringList{"A1:5", "A2:3", "A3:2.5"}));
        QCOMPARE(b.sku()->qty(), 10.5);
        QCOMPARE(b.line->qty, 10.5);
        QVERIFY(editor->allStepper());
        QCOMPARE(qtyIn(editor->batchRows()[1])->value(), 3.0);
        QVERIFY(drive::shows(editor->batchRows()[0], "批号：┋A1┋"));
        QVERIFY(drive::shows(editor->batchRows()[0], "有效期：┋2025-12-31┋"));
        QVERIFY(drive::shows(editor, "单价"));
    }

    // A typed 0 on the only batch takes the SKU, and with it the line, off the
    // bill; a long press asks first and keeps the empty SKU.
    void removingBatches() {
        {
            SprayBill b(1);
            QVERIFY(b.ok);
            b.withBatches(kBottle, {{"A1", "2024-01-01", 4}});
            auto *editor = b.open<CartBatchIn>();
            QCOMPARE(editor->batchRows().size(), 1);
            QVERIFY(typeQty(qtyIn(editor->batchRows().first()), "0"));
            QTRY_VERIFY(!b.onBill());
            QTRY_VERIFY(!b.line);
        }
        SprayBill b(1);
        QVERIFY(b.ok);
        b.withBatches(kBottle, {{"A1", "2024-01-01", 4}, {"A2", "2024-01-01", 1}});
        auto *editor = b.open<CartBatchIn>();
        QVERIFY(holdUntilAsked(part(editor->batchRows().first(), "batchInfo"), "确认删除当前批次吗？"));
        answerConfirm(false);
        QCOMPARE(batchQtys(b.sku()), (QStringList{"A1:4", "A2:1"}));
        QVERIFY(holdUntilAsked(part(editor->batchRows().first(), "batchInfo"), "确认删除当前批次吗？"));
        answerConfirm(true);
        QTRY_COMPARE(batchQtys(b.sku()), QStringList{"A2:1"});
        QCOMPARE(b.sku()->qty(), 1.0);
        // Minus at 1 asks too; the SKU stays, empty, for the sheet to drop.
        drive::press(qtyIn(editor->batchRows().first())->minusButton());
        QTRY_VERIFY(drive::dialogShows("确认删除当前批次吗？"));
        answerConfirm(true);
        QTRY_COMPARE(editor->batchRows().size(), 0);
        QVERIFY(b.sku());
        QCOMPARE(b.sku()->qty(), 0.0);
        QVERIFY(b.onBill());
        QCOMPARE(editor->countText()->text(), QString("共0个批次"));
    }

    // One batch's stepper: plus and minus by one, a typed quantity, nothing below zero.
    void batchStepper() {
        SprayBill b(1);
        QVERIFY(b.ok);
        b.withBatches(kBottle, {{"A1", "2024-01-01", 2}});
        auto *editor = b.open<CartBatchIn>();
        ToastRecorder toasts;
        drive::press(qtyIn(editor->batchRows().first())->plusButton());
        QTRY_COMPARE(b.sku()->qty(), 3.0);
        drive::press(qtyIn(editor->batchRows().first())->minusButton());
        QTRY_COMPARE(b.sku()->qty(), 2.0);
        QVERIFY(typeQty(qtyIn(editor->batchRows().first()), "7.5"));
        QTRY_COMPARE(b.sku()->qty(), 7.5);
        QCOMPARE(b.sku()->batchs.first()->diffQty, 7.5);
        QCOMPARE(b.line->qty, 7.5);
        QVERIFY(toasts.texts().isEmpty());
        // Its dialog takes no negative: a minus typed first is refused out loud.
        drive::press(qtyIn(editor->batchRows().first())->qtyButton());
        TextEditor *field = inputEditor();
        QVERIFY(field);
        QTRY_VERIFY(field->field()->hasFocus());
        QTest::keyClicks(field->field(), "-");
        QCOMPARE(toasts.texts(), QStringList{"不允许输入负数!"});
        QCOMPARE(field->text(), QString("7.5")); // the offered quantity, selected, stays
        ModalRoute *dialog = ModalRoute::top();
        drive::press(dialog->findChild<QWidget *>(QStringLiteral("cancelButton")));
        QTRY_VERIFY(ModalRoute::top() != dialog);
        QCOMPARE(b.sku()->qty(), 7.5);
    }

    // The header stepper over batches of 0.5 and 3: minus skips what would go
    // negative, a typed 5 sets both, a negative does nothing, 0 clears them.
    void allBatchesStepper() {
        SprayBill b(1);
        QVERIFY(b.ok);
        b.withBatches(kBottle, {{"A1", "2024-01-01", 0.5}, {"A2", "2024-01-01", 3}});
        auto *editor = b.open<CartBatchIn>();
        QVERIFY(editor->allStepper());
        QCOMPARE(editor->allStepper()->shownText(), QString("批量输入"));
        ToastRecorder toasts;
        drive::press(editor->allStepper()->minusButton());
        QTRY_COMPARE(batchQtys(b.sku()), (QStringList{"A1:0.5", "A2:2"}));
        QCOMPARE(b.sku()->qty(), 2.5);
        QVERIFY(typeQty(editor->allStepper(), "5"));
        QTRY_COMPARE(batchQtys(b.sku()), (QStringList{"A1:5", "A2:5"}));
        QCOMPARE(b.sku()->qty(), 10.0);
        // A negative typed as the user types it, sign first, changes nothing (it set every batch to 3).
        QVERIFY(typeQty(editor->allStepper(), "-3"));
        QTRY_VERIFY(!ModalRoute::top());
        QCOMPARE(batchQtys(b.sku()), (QStringList{"A1:5", "A2:5"}));
        // The field takes a minus before digits too, as the user puts it there.
        drive::press(editor->allStepper()->qtyButton());
        TextEditor *field = inputEditor();
        QVERIFY(field);
        drive::typeText(field->field(), "3");
        field->field()->setCursorPosition(0);
        QTest::keyClicks(field->field(), "-");
        QCOMPARE(field->text(), QString("-3"));
        ModalRoute *dialog = ModalRoute::top();
        drive::press(dialog->findChild<QWidget *>(QStringLiteral("okButton")));
        QTRY_VERIFY(ModalRoute::top() != dialog);
        QCOMPARE(batchQtys(b.sku()), (QStringList{"A1:5", "A2:5"}));
        drive::press(editor->allStepper()->plusButton());
        QTRY_COMPARE(batchQtys(b.sku()), (QStringList{"A1:6", "A2:6"}));
        QVERIFY(typeQty(editor->allStepper(), "0"));
        QTRY_VERIFY(b.sku()->batchs.isEmpty());
        QCOMPARE(b.sku()->qty(), 0.0);
        QVERIFY(toasts.texts().isEmpty());
        QTRY_VERIFY(!editor->allStepper());
    }

    // "修改单价" takes the typed price as list and discounted price (discount
    // 1), for the spec's later SKUs too.
    void priceDialog() {
        SprayBill b(1);
        QVERIFY(b.ok);
        GoodsSku *sku = b.withBatches(kBottle, {{"A1", "2024-01-01", 2}});
        sku->price = 10;
        sku->setCartPrice(8);
        b.line->refreshTotal();
        auto *editor = b.open<CartBatchIn>();
        QVERIFY(drive::shows(editor->batchRows().first(), "￥┋8┋"));
        drive::press(part(editor->batchRows().first(), "batchPrice"));
        QVERIFY(dialogTitleShows("修改单价"));
        QCOMPARE(dialogText(), QString("8"));
        QVERIFY(enterInDialog("12.5"));
        QTRY_COMPARE(sku->cartPrice(), 12.5);
        QCOMPARE(sku->price, 12.5);
        QCOMPARE(sku->discount(), 1.0);
        QCOMPARE(*b.line->specList.first().price, 12.5);
        QCOMPARE(b.line->total, 25.0);
        QTRY_VERIFY(drive::shows(editor->batchRows().first(), "￥┋12.5┋"));
    }

    // Without the cost right a purchase's prices are masked and not offered for change.
    void costMasked() {
        SprayBill b(1, true);
        QVERIFY(b.ok);
        b.withBatches(kBottle, {{"A1", "2024-01-01", 2}});
        auto *editor = b.open<CartBatchIn>();
        QWidget *price = part(editor->batchRows().first(), "batchPrice");
        QVERIFY(drive::shows(price, "***"));
        QVERIFY(!drive::shows(price, "￥"));
        ModalRoute *before = ModalRoute::top();
        drive::press(price);
        QCOMPARE(ModalRoute::top(), before);
    }

    // A stock check: batches matched with the warehouse's batch stock show it
    // and the loss; an unmatched one counts whole as gain; 0 shows no mark.
    void stockCheck() {
        SprayBill b(10);
        QVERIFY(b.ok);
        auto *editor = b.open<CartBatchIn>();
        QTRY_COMPARE(b.line->batchStockList.size(), 3);
        QVERIFY(drive::shows(editor, "盈亏数"));
        QVERIFY(enterBatches(b, editor, {{"HL240315", "30"}, {"HL999999", "5"}, {"HL240820", "0"}}, "20240315"));
        QTRY_COMPARE(editor->batchRows().size(), 3);
        const GoodsSku *sku = b.sku();
        QCOMPARE(sku->batchs[0]->stockQty, 36.0);
        QCOMPARE(sku->batchs[0]->diffQty, -6.0);
        QCOMPARE(markOf(editor->batchRows()[0])->text(), QString("亏: ┋6┋"));
        QVERIFY(drive::shows(editor->batchRows()[0], "库存数：┋36┋"));
        QCOMPARE(sku->batchs[1]->stockQty, 0.0);
        QCOMPARE(markOf(editor->batchRows()[1])->text(), QString("盈: ┋5┋"));
        QVERIFY(drive::shows(editor->batchRows()[1], "库存数：┋0┋"));
        // HL240820 is of another date here: no stock, and 0 shows nothing.
        QVERIFY(!markOf(editor->batchRows()[2]));
        QCOMPARE(b.sku()->qty(), 35.0);
    }

    // Chips for both specs, the chosen one with its SKU's rows; badges show
    // what the line holds of each spec.
    void specChips() {
        SprayBill b(1);
        QVERIFY(b.ok);
        b.withBatches(kBox, {{"X1", "2024-01-01", 2}});
        auto *editor = b.open<CartBatchIn>();
        CartBatchSpecHead *head = editor->specHead();
        QCOMPARE(head->chipCount(), 2);
        QCOMPARE(editor->selectSpecId(), kBottle);
        QCOMPARE(head->badgeText(0), QString());
        QCOMPARE(head->badgeText(1), QString("2"));
        QCOMPARE(editor->batchRows().size(), 0);
        drive::click(head, Qt::LeftButton, {}, head->chipRect(1).center());
        QTRY_COMPARE(editor->selectSpecId(), kBox);
        QCOMPARE(editor->selectSpecName(), QString("箱"));
        QCOMPARE(editor->batchRows().size(), 1);
        drive::press(qtyIn(editor->batchRows().first())->plusButton());
        QTRY_COMPARE(head->badgeText(1), QString("3"));
        drive::click(head, Qt::LeftButton, {}, head->chipRect(0).center());
        QTRY_COMPARE(editor->selectSpecId(), kBottle);
        QCOMPARE(editor->batchRows().size(), 0);

        // A goods of one spec shows no chips.
        b.line->specList.removeLast();
        QCOMPARE(head->chipCount(), 0);
        QCOMPARE(head->heightForWidth(390), 0);
    }

    // Goods that offer no spec: the header with no batch, nothing to edit.
    void noSpec() {
        SprayBill b(1);
        QVERIFY(b.ok);
        b.line->specList.clear();
        const int skus = int(b.line->skuList.size());
        auto *editor = b.open<CartBatchIn>();
        QCOMPARE(editor->countText()->text(), QString("共0个批次"));
        QVERIFY(!editor->moreButton());
        QVERIFY(editor->batchRows().isEmpty());
        QCOMPARE(b.line->skuList.size(), skus);
    }

    // A switch of look recolours the rows: their texts are made again.
    void themeSwitch() {
        ThemeProvider::inst().setTheme(ThemeMode::light);
        SprayBill b(1);
        QVERIFY(b.ok);
        b.withBatches(kBottle, {{"A1", "2024-01-01", 2}});
        b.line->expState = false;
        auto *editor = b.open<CartBatchIn>();
        const auto codeColor = [editor] {
            auto *info = editor->batchRows().first()->findChild<SuperRichText *>();
            for (const TextSpan &span : info->spans())
                if (span.text == QLatin1String("A1"))
                    return info->resolvedStyle(span).color;
            return std::optional<QColor>();
        };
        const QColor light = RGB::primary;
        QCOMPARE(codeColor(), std::optional<QColor>(light));
        ThemeProvider::inst().setTheme(ThemeMode::dark);
        QVERIFY(RGB::primary != light);
        QTRY_COMPARE(codeColor(), std::optional<QColor>(RGB::primary));
        ThemeProvider::inst().setTheme(ThemeMode::light);
        QTRY_COMPARE(codeColor(), std::optional<QColor>(light));
    }
};

KELVO_TEST_CLASS(TestCartBatchIn);
#include "tst_cart_batch_in.moc"
