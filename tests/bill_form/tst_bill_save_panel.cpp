/*
 * Covers two widgets apart from the bill form: the panel shown after a save and the bar of stock
 * chips. The panel gets a result written by hand, is opened with ask and is left by a button or by
 * Esc, which decides the value the task gives. The stock bar needs the sandbox with goods in
 * stock, and it is read only after it has loaded. Its taps are followed through the onChanged
 * callback.
 */
#include "bill_form_fixture.h"
#include "forms/bill/common/bill_goods_stock_bar.h"
#include "forms/bill/common/bill_save_ok_widget.h"
#include "support/test_registry.h"
#include "widgets/dialog/dialog_function.h"

using namespace billform;

// The save result panel and the goods stock bar of the line dialogs.
class TestBillSavePanel : public QObject {
    Q_OBJECT
private slots:
    void savePanel_data() {
        QTest::addColumn<QString>("warns");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<QString>("tips");
        QTest::newRow("no warnings") << "" << false << "下单成功!";
        QTest::newRow("a warning") << "T2401库存不足" << false << "下单成功!";
        // Esc leaves the saved bill as 退出 does; a press beside the panel does not.
        QTest::newRow("Esc") << "" << true << "下单成功!";
        // after a rollback: no line of tips, not an empty one
        QTest::newRow("rolled back") << "" << false << "";
    }
    void savePanel() {
        QFETCH(QString, warns);
        QFETCH(bool, byEscape);
        QFETCH(QString, tips);
        billtest::setFirmDecimals();
        BM bm;
        // An empty warns is passed as no value at all, while empty tips stay an empty string. The
        // panel has to leave out the line in both cases.
        bm.effectBill = {.code = QStringLiteral("XS121700001"), .tips = tips,
                         .warns = warns.isEmpty() ? std::nullopt : std::optional<QString>(warns)};
        HostWindow host;
        // The task ends only when the panel is left, so it is kept here and awaited after the
        // press.
        auto opened = BillSaveOkWidget::ask(bm);
        QVERIFY(ModalRoute::top());
        auto *panel = ModalRoute::top()->findChild<BillSaveOkWidget *>();
        QVERIFY(panel);
        QCOMPARE(panel->findChild<SuperRichText *>("savedCode")->text(), QString("XS121700001"));
        auto *shownTips = panel->findChild<SuperRichText *>("savedTips");
        // Looks for the label itself: with empty tips it must be absent, since an empty label
        // would still take up a line.
        QCOMPARE(shownTips != nullptr, !tips.isEmpty());
        if (shownTips)
            QCOMPARE(shownTips->text(), tips);
        auto *shownWarns = panel->findChild<SuperRichText *>("savedWarns");
        QCOMPARE(shownWarns != nullptr, !warns.isEmpty());
        if (shownWarns)
            QCOMPARE(shownWarns->text(), "提示：" + warns);
        QStringList texts;
        // Asks for the buttons by their result value, so this ties each caption to its result but
        // says nothing of their places on the panel.
        for (auto r : {BillSaveOkWidget::view, BillSaveOkWidget::next, BillSaveOkWidget::billCentre,
                       BillSaveOkWidget::leave})
            texts << qobject_cast<SuperRichText *>(panel->button(r)->textWidget())->text();
        QCOMPARE(texts, (QStringList{" 查看单据", " 继续开单", " 单据中心", " 退出"}));
        if (byEscape) {
            // The point (2, 2) lies in the corner of the route, beside the panel. The press there
            // must leave the task unfinished before Esc is tried.
            QTest::mouseClick(ModalRoute::top(), Qt::LeftButton, {}, QPoint(2, 2));
            QVERIFY(!opened.isReady());
            // The key goes to the widget with the focus, as it would from a keyboard, so there
            // must be one.
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            clickButton(panel->button(BillSaveOkWidget::billCentre));
        }
        QVERIFY(waitUntil([&] { return opened.isReady(); }));
        QCOMPARE(QCoro::waitFor(opened), std::optional<int>(byEscape ? BillSaveOkWidget::leave : BillSaveOkWidget::billCentre));
    }

    // The chips of every warehouse holding the goods; a tap marks, a second unmarks.
    void stockBar() {
        BillFormHost h;
        // A posted purchase puts the batch goods in stock, whatever the world holds.
        QVERIFY(saveBill(1, 1, [&](BM &bm) { addBatchLine(h.sb, bm); }) > 0);
        // A second purchase that is never saved; it only carries the line whose goods the bar
        // looks up.
        BM bm;
        QCoro::waitFor(bm.newBillData(1));
        const Json &g = batchGoods(h.sb);
        auto line = addLine(bm, idOf(g));
        // Keeps the reports in order. An empty value is the report that no warehouse is marked any
        // more.
        QList<std::optional<int>> reports;
        auto *bar = new BillGoodsStockBar({.goods = line.get(), .onChanged = [&](std::optional<int> id) { reports << id; }},
                                          h.win.get());
        bar->show();
        QVERIFY(waitUntil([&] { return bar->isLoaded(); }));
        QVERIFY(!bar->marked());
        QVERIFY(bar->findChild<SuperRichText *>("stockBarShelfLife"));
        QCOMPARE(bar->findChild<SuperRichText *>("stockBarShelfLife")->text(),
                 QString("（保质期：┋%1┋ 天）").arg(g["exp_days"].get<int>()));
        QCOMPARE(bar->chips().size(), bar->rows().size());
        // Must hold before the first row and the first chip are used below; equal sizes alone
        // would also be true of two empty lists.
        QVERIFY(!bar->rows().isEmpty());
        const int first = *bar->rows().first().whseId;
        clickButton(bar->chips().first());
        // Lets events run between the two taps. The chips are asked for again afterwards, as the
        // first tap may have changed them.
        QTest::qWait(20);
        clickButton(bar->chips().first());
        QCOMPARE(reports, (QList<std::optional<int>>{first, std::nullopt}));
    }
};

KELVO_TEST_CLASS(TestBillSavePanel);
#include "tst_bill_save_panel.moc"
