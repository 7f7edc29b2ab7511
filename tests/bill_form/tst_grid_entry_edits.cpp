/*
 * Types into goods bill cells and presses keys on the grid, then checks that the cell, the SKU
 * behind it and the bill's totals agree. billWith puts a line straight into f->bm and has
 * showLines draw it; from there edits go through editCell, clickCell and key, while Return and
 * Delete on a selected cell are sent to the grid widget. Grid and dialogs answer through the event
 * loop, so settle or waitUntil is used where an effect comes later than the key.
 */
#include "grid_entry_fixture.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "support/grid_figures.h"
#include "support/test_registry.h"
#include "util/pub_function.h"

using namespace gridentry;

namespace {

// A new bill of the type holding one line of the goods (qty 2), its rows shown.
GoodsBillForm *billWith(BillFormHost &h, int typeId, const char *code, const std::function<void(CartGoods &)> &shape = {}) {
    GoodsBillForm *f = h.open(typeId);
    if (!f)
        return nullptr;
    const Json g = goodsByCode(h.sb, code);
    auto line = addLine(f->bm, idOf(g));
    // shape runs before addSku, so the SKU joins a line that is already a gift or already has its
    // expiry days. An empty std::function would throw if called, hence the test.
    if (shape)
        shape(*line);
    addSku(*line, firstSpec(g), 0, 0, 2);
    showLines(f);
    return f;
}

// Gives the SKU without ownership: the bill keeps it alive, so the pointer is good only while that
// SKU stays in the bill. Both lists must be filled, since first() on an empty list is not allowed.
GoodsSku *firstSku(GoodsBillForm *f) { return f->bm.cartGoodsList.first()->skuList.first().get(); }

} // namespace

// Typing into filled rows, deleting rows and the stock double click.
class TestGridEntryEdits : public QObject {
    Q_OBJECT
private slots:
    void edits_data() {
        QTest::addColumn<QString>("kase");
        QTest::newRow("quantity on a stock check") << "check";
        QTest::newRow("amount lowered") << "amount";
        QTest::newRow("price of a gift") << "gift";
        QTest::newRow("production date") << "date";
        QTest::newRow("date missing a digit") << "bad date";
        QTest::newRow("month 80") << "month 80";
        // edits() compares the other names by text and lets anything left over run as this case,
        // so a misspelt name would silently test the code cell.
        QTest::newRow("code of a filled row") << "code";
    }
    void edits() {
        QFETCH(QString, kase);
        BillFormHost h;
        const bool dated = kase == "date" || kase == "bad date" || kase == "month 80";
        GoodsBillForm *f = billWith(h, kase == "check" ? 10 : dated ? 1 : 4, dated ? "HL2402" : "W2402", [&](CartGoods &line) {
            if (kase == "gift")
                line.setCartState(1);
            if (dated)
                line.expDays = 30;
        });
        QVERIFY(f);
        GoodsSku *sku = firstSku(f);
        const double price = sku->cartPrice();
        const double round = sku->round;
        const double amount = sku->cartTotal;
        if (kase == "check") {
            editCell(f, "sku_qty", 0, "3");
            QCOMPARE(sku->qty(), 3.0);
            // The difference is counted minus stock: with 10 in stock, typing 3 gives -7.
            QCOMPARE(sku->diffQty, 3 - sku->stockQty);
            QCOMPARE(cell(ctl(f), 0, "sku_diff_qty").toDouble(), 3 - sku->stockQty);
        } else if (kase == "amount") {
            QVERIFY(amount > 2);
            const double lower = NumUtil::subtract(amount, 1.3);
            editCell(f, "sku_cart_total", 0, doubleToStr(lower));
            QCOMPARE(sku->cartPrice(), price);
            // A lower amount leaves the price alone and books the gap as rounding: from 20 to 18.7
            // a round of 0 becomes 1.3. Rounding to 6 places drops the noise of adding doubles.
            QCOMPARE(sku->round, BillMath::round(round + 1.3, 6));
            QCOMPARE(cell(ctl(f), 0, "sku_cart_total").toDouble(), lower);
            QCOMPARE(f->bm.cartTotal, lower);
        } else if (kase == "gift") {
            editCell(f, "sku_cart_price", 0, "99");
            // A gift's price is not open to editing: the typed 99 is dropped and price and total
            // stay.
            QCOMPARE(sku->cartPrice(), price);
            QCOMPARE(f->bm.cartTotal, amount);
        } else if (dated) {
            // The two bad dates fail differently: 2020-08-0 is a digit short, while 2020-80-80 has
            // the right shape but no such month or day.
            const QString typed = kase == "date" ? "2020-08-08" : kase == "bad date" ? "2020-08-0" : "2020-80-80";
            // as the cell's text is set by typing or pasting
            clickCell(f, "prod_date", 0);
            ctl(f)->stateManager()->changeCellValue(ctl(f)->stateManager()->currentCell(), typed);
            key(Qt::Key_Tab);
            if (kase == "date") {
                // 30 expiry days from 2020-08-08: 23 reach 31 August and 7 more give 2020-09-07.
                QCOMPARE(cell(ctl(f), 0, "exp_date").toString(), QString("2020-09-07"));
            } else {
                QVERIFY(h.toasts.texts().contains(
                    "输入日期格式不合法！请输入类似【2020-08-08】的日期格式，年份4位-月份2位-日期2位"));
                QVERIFY(cell(ctl(f), 0, "exp_date").toString().isEmpty());
            }
        } else {
            h.sb.server().clearRequests();
            clickCell(f, "code", 0);
            typeText("ABC");
            // Twice the settle time is long enough for a delayed search to have gone out, so the
            // empty request list means none was started.
            QTest::qWait(2 * GoodsBillForm::kSettleMs);
            QTRY_VERIFY(!f->overlay());
            QVERIFY(goodsSearches(h.sb).isEmpty());
            key(Qt::Key_Tab);
            QCOMPARE(cell(ctl(f), 0, "code").toString(), QString("W2402"));
        }
    }

    // A quantity typed into one batch row is that batch's; the SKU holds the sum.
    void aBatchRowTakesItsOwnQuantity() {
        BillFormHost h;
        const int id = purchaseDraft(h.sb);
        GoodsBillForm *f = h.open(1, {.billId = id});
        QVERIFY(f);
        QCOMPARE(rowsOf(ctl(f)).size(), 5); // four batch rows and the entry row
        QCOMPARE(cell(ctl(f), 2, "batch_code").toString(), QString("P2503"));
        editCell(f, "sku_qty", 2, "5");
        QList<double> shown;
        for (int r = 0; r < 4; ++r)
            shown << cell(ctl(f), r, "sku_qty").toDouble();
        QCOMPARE(shown, (QList<double>{12, 1, 5, 3}));
        // The second SKU owns rows 1 to 3, so its quantity is 1 + 5 + 3 = 9; the 12 of row 0 is
        // the other SKU's.
        GoodsSku *second = f->bm.cartGoodsList.first()->skuList[1].get();
        QCOMPARE(second->qty(), 9.0);
        QCOMPARE(second->sumBatchQty(), 9.0);
    }

    // Figures typed into one line and then another widen their columns: each
    // edit looks again at the line it changed, the other lines as they were.
    void typedFiguresShowWhole() {
        BillFormHost h;
        GoodsBillForm *f = billWith(h, 4, "W2402");
        QVERIFY(f);
        const Json g = goodsByCode(h.sb, "W2402");
        addSku(*addLine(f->bm, idOf(g)), firstSpec(g), 0, 0, 1);
        showLines(f);
        QVERIFY(rowsOf(ctl(f)).size() >= 2);
        // Lists the figures that do not fit their cells. The plain drawing is a static switch and
        // has to be turned off again before returning. With fewer than four figures read the
        // result is a message, so an empty list cannot come from having looked at nothing.
        const auto cut = [&] {
            MosraGrid::drawTextsPlainForTest(true);
            int checked = 0;
            const QStringList out = figures::cutInGrid(f->goodsGrid(), checked);
            MosraGrid::drawTextsPlainForTest(false);
            return checked >= 4 ? out : QStringList{QStringLiteral("only %1 figures read").arg(checked)};
        };
        QVERIFY2(cut().isEmpty(), qPrintable(cut().join('\n')));
        editCell(f, "sku_qty", 1, "12345678");
        QCOMPARE(cell(ctl(f), 1, "sku_qty").toDouble(), 12345678.0);
        QVERIFY2(cut().isEmpty(), qPrintable(cut().join('\n')));
        editCell(f, "sku_cart_price", 0, "98765.43");
        QCOMPARE(cell(ctl(f), 0, "sku_cart_price").toDouble(), 98765.43);
        clickCell(f, "code", 1); // Tab left the next cell's editor open over its text
        QVERIFY2(cut().isEmpty(), qPrintable(cut().join('\n')));
    }

    // Enter on "删" removes the whole line: every row of it goes.
    void enterOnDeleteRemovesEveryRowOfTheLine() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        addColourLine(h.sb, f->bm);
        showLines(f);
        QCOMPARE(rowsOf(ctl(f)).size(), 3);
        MosraGridStateManager *sm = ctl(f)->stateManager();
        // The key must meet the selected cell, not an open editor, so the focus is set through the
        // controller instead of a click, and settle lets it take effect.
        ctl(f)->setFocusCell(kFormGridDelField, ctl(f)->rows().first());
        sm->setKeepFocus(true);
        settle();
        QTest::keyClick(gridOf(f)->grid(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return rowsOf(ctl(f)).size() == 1; }));
        QVERIFY(f->bm.cartGoodsList.isEmpty());
        QCOMPARE(cell(ctl(f), 0, "auto_id").toInt(), 0);
        QCOMPARE(currentField(ctl(f)), kFormGridDelField);
    }

    // Delete asks; yes removes a filled row and the footer follows; the entry
    // row stays; inside an open cell editor Delete is the editor's.
    void deleteKey() {
        BillFormHost h;
        GoodsBillForm *f = billWith(h, 4, "W2402");
        QVERIFY(f);
        auto line = addLine(f->bm, idOf(goodsByCode(h.sb, "W2403")));
        addSku(*line, firstSpec(goodsByCode(h.sb, "W2403")), 0, 0, 5);
        showLines(f);
        QCOMPARE(f->bm.qty, 7.0);
        h.dialogs.answer = true;

        // editing: Delete deletes a character
        clickCell(f, "comment", 0);
        typeText("ab");
        key(Qt::Key_Left);
        key(Qt::Key_Delete);
        QVERIFY(!h.dialogs.questions.contains("确认删除当前行？"));
        // Escape leaves the editor; only then can Delete reach the grid as a row command.
        key(Qt::Key_Escape);

        ctl(f)->setFocusCell("sku_qty", ctl(f)->rows().first());
        ctl(f)->stateManager()->setKeepFocus(true);
        settle();
        QTest::keyClick(gridOf(f)->grid(), Qt::Key_Delete);
        QVERIFY(waitUntil([&] { return rowsOf(ctl(f)).size() == 2; }));
        QCOMPARE(h.dialogs.questions.count("确认删除当前行？"), 1);
        QCOMPARE(f->bm.qty, 5.0);
        QCOMPARE(cell(ctl(f), 0, "code").toString(), QString("W2403"));
        QCOMPARE(currentField(ctl(f)), QString("sku_qty"));
        QCOMPARE(currentRow(ctl(f)), 0);

        ctl(f)->setFocusCell("sku_qty", ctl(f)->rows().last());
        settle();
        QTest::keyClick(gridOf(f)->grid(), Qt::Key_Delete);
        // The question comes for the entry row too. Waiting for the second one proves that the key
        // was handled, so the unchanged rows below are a refusal and not a key that got lost.
        QVERIFY(waitUntil([&] { return h.dialogs.questions.count("确认删除当前行？") == 2; }));
        settle();
        QCOMPARE(rowsOf(ctl(f)).size(), 2);
        QCOMPARE(f->bm.qty, 5.0);
    }

    // "库存" double-clicked opens the stock detail, only for a row with a warehouse.
    void stockDetail_data() {
        QTest::addColumn<bool>("warehouse");
        QTest::newRow("with a warehouse") << true;
        QTest::newRow("without") << false;
    }
    void stockDetail() {
        QFETCH(bool, warehouse);
        BillFormHost h;
        const Json stockModule{{"id", 401}, {"name", "库存查询"}, {"form_names", "StockQueryForm,StockQueryInfoForm"},
                               {"power", true}, {"named_routes", true}};
        Firm::moduleList.insert(401, ModuleData::fromJson(stockModule));
        GoodsBillForm *f = billWith(h, 4, "W2402", [&](CartGoods &line) {
            if (!warehouse)
                line.whseId.reset();
        });
        QVERIFY(f);
        if (!warehouse) {
            // addSku and showLines ran after shape cleared the warehouse, so it is cleared once
            // more on the bill's own line and the rows are drawn again.
            f->bm.cartGoodsList.first()->whseId.reset();
            showLines(f);
        }
        QCOMPARE(cell(ctl(f), 0, "whse_id").toInt() != 0, warehouse);
        const int tabs = h.tabs->count();
        doubleClickCell(f, "stock_qty", 0);
        settle();
        if (!warehouse) {
            // The tab count is right from the start, so the pause is what gives an unwanted tab
            // the chance to appear.
            QTest::qWait(50);
            QTRY_COMPARE(h.tabs->count(), tabs);
            return;
        }
        QVERIFY(waitUntil([&] { return h.tabs->count() == tabs + 1; }));
        auto *page = qobject_cast<StockQueryInfoForm *>(h.tabs->page(h.tabs->currentIndex()));
        QVERIFY(page);
        QCOMPARE(page->goodsId(), idOf(goodsByCode(h.sb, "W2402")));
        QCOMPARE(page->whseId(), cell(ctl(f), 0, "whse_id").toInt());
    }
};

KELVO_TEST_CLASS(TestGridEntryEdits);
#include "tst_grid_entry_edits.moc"
