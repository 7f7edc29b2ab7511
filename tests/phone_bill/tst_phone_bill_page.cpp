/*
 * Drives the phone's bill page through presses and typing, then compares what it shows with the
 * sandbox's stored bills and the figures worked out for the desktop form. Bills reach the tests in
 * two ways: written through the page, as in writeSale, or posted straight into the sandbox when
 * only an opened bill matters. Nearly every step waits for a visible or stored result before the
 * next one, because pages, lines and panels appear some time after the press. The app is started
 * before each test and stopped after it, so each data row begins with its own signed-in phone.
 */
#include "phone_bill/phone_bill_fixture.h"
#include "phone/signed_in_phone.h"

using namespace phonebill;
using Action = BillActions::Action;

// Bills written on the phone from the home's module icons, found in the bill
// list and opened again, and the actions of an opened bill.
class TestPhoneBillWrite : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

    // A sale from the home's 销售单 icon: the customer, two socks tapped in and
    // three jeans of the first colour and size through the cart sheet, posted.
    int writeSale() {
        // Each failed step returns 0, and the caller checks for an id above 0. The QVERIFY macros
        // don't fit here, since they return without a value and this method returns an int.
        if (!pressModule(*app, 4, QStringLiteral("销售单")))
            return 0;
        BillInfoPage *page = waitForBillPage(*app);
        if (!page || page->typeId() != 4)
            return 0;
        if (!choosePartner(partnerOf(page), QStringLiteral("四季青"), QStringLiteral("杭州四季青服饰批发部")))
            return 0;
        if (!waitFor([&] { return page->bm().tp.id == kCustomer; }))
            return 0;
        const QString socks = codeOf(*sb, kSocks);
        // Waiting for the first line matters: the next add must meet an existing line, so that the
        // quantity rises to 2 while the bill keeps one line.
        if (!addGoods(page, socks) || !waitFor([&] { return page->bm().cartGoodsList.size() == 1; }))
            return 0;
        // The same goods again adds to its line.
        if (!addGoods(page, socks) || !waitFor([&] { return page->bm().qty == 2; }))
            return 0;
        // Unlike the socks, the jeans open a cart sheet to choose colour and size, so the next
        // wait is for the sheet and not for a new line.
        if (!addGoods(page, codeOf(*sb, kJeans)))
            return 0;
        CartSheetPage *cart = waitForSheet();
        auto *dress = editorOf<CartDress>(cart);
        if (!dress)
            return 0;
        tap(dress->blocks()[0]->arrow());
        // Gives the size box up to 3 seconds to reach its full open height, so the stepper is
        // typed into after the layout has settled.
        waitFor([&] { return dress->blocks()[0]->sizeBox()->height() == dress->blocks()[0]->openHeight(); }, 3000);
        if (!stepperType(editorOf<CartDress>(cart)->blocks()[0]->sizeSteppers()[0], QStringLiteral("3")))
            return 0;
        if (!closeSheet(cart))
            return 0;
        // The bill now holds two lines, socks with quantity 2 and jeans with 3.
        // saleWrittenListedAndOpened relies on this, expecting 2 lines, a quantity of 5 and the
        // jeans at index 1.
        if (!waitFor([&] { return page->bm().cartGoodsList.size() == 2 && page->lineView(1); }))
            return 0;
        if (!pressAction(page, Action::first))
            return 0;
        // Leaving may destroy the page, and the QPointer then turns null. The last wait therefore
        // accepts either a deleted page or a hidden one without touching a dangling pointer.
        QPointer<BillInfoPage> guard(page);
        if (!confirmUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<BillSaveOkWidget *>(); }))
            return 0;
        // The id is read while the save panel is still up, before the answer leaves the bill. A
        // missing id becomes 0, which the caller treats as failure.
        const int id = BM::inst().effectBill.id.value_or(0);
        if (!answerSavePanel(BillSaveOkWidget::leave) || !waitFor([&] { return !guard || !guard->isVisible(); }))
            return 0;
        return id;
    }

private Q_SLOTS:
    void init() { QVERIFY(start({.billType = 4})); }
    void cleanup() { stop(); }

    // The goods search's panel is as tall as its hits ask: one hit shows whole without a scroll bar;
    // more hits than the page holds scroll, the panel ending above the page's end.
    void searchPanelFitsItsHits_data() {
        QTest::addColumn<bool>("oneHit");
        QTest::newRow("one hit") << true;
        QTest::newRow("many hits") << false;
    }
    void searchPanelFitsItsHits() {
        QFETCH(bool, oneHit);
        QVERIFY(pressModule(*app, 4, QStringLiteral("销售单")));
        BillInfoPage *page = waitForBillPage(*app);
        QVERIFY(page);
        QLineEdit *field = page->goodsSearch()->field();
        field->setFocus();
        // The full code of the socks narrows the search to one hit, while "1" matches enough goods
        // to fill the panel up to kMaxResults. Both counts are checked below.
        drive::typeText(field, oneHit ? codeOf(*sb, kSocks) : QStringLiteral("1"));
        QVERIFY(waitFor([&] { return !page->goodsResults().isEmpty() && page->resultsPanel() && page->resultsPanel()->isVisible(); }));
        auto *scroll = page->resultsPanel()->findChild<QScrollArea *>();
        QVERIFY(scroll);
        if (oneHit) {
            QCOMPARE(page->goodsResults().size(), 1);
            QWidget *card = page->goodsResults().first();
            // nothing to scroll, once laid out
            QVERIFY2(waitFor([&] {
                         // The visible region equals the card's own rectangle only when no parent
                         // clips it, and a scroll maximum of 0 means the content is no taller than
                         // its viewport. Both are polled because the layout may settle after the
                         // panel shows.
                         return card->visibleRegion().boundingRect() == card->rect() && scroll->verticalScrollBar()->maximum() == 0;
                     }),
                     qPrintable(QStringLiteral("card %1 high, %2 of it shown, %3 to scroll").arg(card->height())
                                    .arg(card->visibleRegion().boundingRect().height()).arg(scroll->verticalScrollBar()->maximum())));
            QVERIFY(!scroll->verticalScrollBar()->isVisible());
        } else {
            QCOMPARE(page->goodsResults().size(), BillInfoPage::kMaxResults);
            QVERIFY(waitFor([&] { return scroll->verticalScrollBar()->isVisible(); }));
            // the cards keep clear of the bar
            QVERIFY2(waitFor([&] { return scroll->widget()->width() <= scroll->viewport()->width(); }),
                     qPrintable(QStringLiteral("cards %1 wide in %2").arg(scroll->widget()->width()).arg(scroll->viewport()->width())));
            // Leaves a margin of more than 20 pixels below the panel: on a page 800 high, its
            // bottom edge must lie above 780.
            QVERIFY(page->resultsPanel()->geometry().bottom() < page->height() - 20);
        }
    }

    // Written, posted, listed under 全部, opened again: the figures the desktop form reads.
    void saleWrittenListedAndOpened() {
        const int id = writeSale();
        QVERIFY(id > 0);
        const std::optional<Json> stored = storedBill(*sb, id);
        QVERIFY(stored);
        // The fallback of -1 makes a missing status fail instead of passing for a real state. 1 is
        // the posted state here, and 0 the state after a rollback.
        QCOMPARE(stored->value("status", -1), 1);
        QCOMPARE(stored->value("tp_id", 0), kCustomer);

        drive::press(app->home()->tabButton(1));
        BillListPage *list = nullptr;
        QVERIFY(waitFor([&] { return (list = app->home()->tabView()->findChild<BillListPage *>()) && list->isVisible(); }));
        QCOMPARE(list->titleText(), QStringLiteral("全部"));
        int at = -1;
        // The bills are scanned again on each poll, since the list may still be loading. Finding
        // the id in the model isn't enough: its row view must also exist and be visible before it
        // can be pressed.
        QVERIFY(waitFor([&] {
            const auto &bills = list->model()->bills();
            for (int i = 0; i < bills.size(); ++i)
                if (bills[i].id.value_or(0) == id)
                    at = i;
            return at >= 0 && list->rowView(at) && list->rowView(at)->isVisible();
        }));
        drive::press(list->rowView(at));
        BillInfoPage *page = waitForBillPage(*app);
        QVERIFY(page);
        QVERIFY(waitFor([&] { return page->lineView(1) && page->lineView(1)->isVisible(); }));
        // Once the lines show, the info card and the lines' heading above them show whole.
        for (const QString &name : {QStringLiteral("billInfoCard"), QStringLiteral("billCode"), QStringLiteral("billDate"),
                                    QStringLiteral("linesTitle")})
            QVERIFY2(cutOff(page, name).isEmpty(), qPrintable(cutOff(page, name)));
        QCOMPARE(page->billId(), std::optional<int>(id));
        QCOMPARE(page->stateText()->text(), QStringLiteral("已下单"));
        QVERIFY(!page->goodsSearch()->isVisible());

        // The same bill is measured twice, once as the desktop form reads it by id and once from
        // the phone page's own model. Comparing the two catches a line or total that the page
        // loads differently, and the fixed numbers 2 and 5 catch both being wrong alike.
        const Figures desk = desktopFigures(id, 4);
        const Figures shown = figuresOf(page->bm());
        QCOMPARE(desk.lines, 2);
        QCOMPARE(shown.lines, desk.lines);
        QCOMPARE(shown.qty, 5.0);
        QCOMPARE(shown.qty, desk.qty);
        QCOMPARE(shown.finalTotal, desk.finalTotal);
        QCOMPARE(shown.lineTotals, desk.lineTotals);
        QCOMPARE(stored->value("final_total", 0.0), desk.finalTotal);
        // Text is compared after the same rounding the page is expected to use, so a difference in
        // format fails as well as a difference in value.
        QCOMPARE(page->finalTotal()->text(), QStringLiteral("¥") + roundToTotal(desk.finalTotal));
        QCOMPARE(page->qtyTotal()->text(), roundToQty(desk.qty));
        QVERIFY(waitFor([&] { return page->lineView(0) && page->lineView(1); }));
        QCOMPARE(page->findChild<SuperRichText *>(QStringLiteral("linesTitle"))->text(), QStringLiteral("货品明细（2）"));
        const auto *jeans = page->lineView(1)->findChild<BillLineCard *>();
        QVERIFY(jeans);
        QVERIFY2(jeans->texts().skus.endsWith(QStringLiteral("×3")), qPrintable(jeans->texts().skus));
        QCOMPARE(jeans->texts().amount, roundToTotal(desk.lineTotals[1]));
        // A posted sale offers what the desktop form offers, and a copy.
        QCOMPARE(page->actions(), (QList<Action>{Action::print, Action::copy, Action::rollback, Action::second}));
    }

    // Copy, roll back, then delete the draft: each as the bill's state allows.
    void actionsOnAnOpenedBill() {
        const int id = postBill(*sb, 4);
        QVERIFY(id > 0);
        auto opening = Routes::inst().toNamed(QStringLiteral("BillInfoPage"), Json{{"typeId", 4}, {"billId", id}});
        BillInfoPage *page = waitForBillPage(*app);
        QVERIFY(page);
        // Counted after the bill is posted and opened, so the copy alone accounts for the one
        // extra stored bill. The page must then still show the original id and not the copy's.
        const qsizetype before = SandboxBills::of(sb->server()).stored().size();

        QVERIFY(pressAction(page, Action::copy));
        QVERIFY(waitFor([&] { return SandboxBills::of(sb->server()).stored().size() == before + 1; }));
        QCOMPARE(page->bm().id, id);

        QVERIFY(pressAction(page, Action::rollback));
        // The status and the delete button are awaited together, because the actions checked below
        // depend on the bill having become a draft. The sandbox must agree with the page that the
        // status is 0.
        QVERIFY(confirmUntil([&] { return page->bm().status == 0 && page->actionButton(Action::remove); }));
        QCOMPARE(storedBill(*sb, id)->value("status", -1), 0);
        QVERIFY(page->bm().editable);
        QVERIFY(page->goodsSearch()->isVisible());
        QCOMPARE(page->actions(), (QList<Action>{Action::print, Action::copy, Action::remove, Action::draft,
                                                 Action::first, Action::second}));

        // Deleting closes the page, so it is watched through a QPointer that survives its
        // destruction.
        QPointer<BillInfoPage> guard(page);
        QVERIFY(pressAction(page, Action::remove));
        QVERIFY(confirmUntil([&] { return !guard || !guard->isVisible(); }));
        QVERIFY(!storedBill(*sb, id));
        QVERIFY(BM::inst().deleted);
    }

    // A purchase, a receipt and an expense from their icons, saved and stored.
    void otherBillsWritten_data() {
        QTest::addColumn<int>("typeId");
        // The view number tells pressModule where the icon is, apart from the bill type: a
        // purchase has type 1 but is found on view 2.
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("icon");
        QTest::newRow("purchase") << 1 << 2 << QStringLiteral("进货单");
        QTest::newRow("receipt") << 14 << 4 << QStringLiteral("收款单");
        QTest::newRow("expense") << 15 << 5 << QStringLiteral("费用单");
    }
    void otherBillsWritten() {
        QFETCH(int, typeId);
        QFETCH(int, view);
        QFETCH(QString, icon);
        QVERIFY(pressModule(*app, view, icon));
        BillInfoPage *page = waitForBillPage(*app);
        QVERIFY(page);
        QCOMPARE(page->typeId(), typeId);
        // Each branch fills in the least its bill needs and sets the total that the page, and
        // later the desktop figures, must show. The purchase takes it from the page's model, since
        // the goods set the price; the others use the amount typed.
        double expected = 0;
        if (typeId == 1) {
            QVERIFY(choosePartner(partnerOf(page), QStringLiteral("新塘"), QStringLiteral("广州新塘制衣厂")));
            QVERIFY(waitFor([&] { return page->bm().tp.id == 301; }));
            QVERIFY(addGoods(page, codeOf(*sb, kSocks)));
            QVERIFY(waitFor([&] { return page->bm().cartGoodsList.size() == 1 && page->lineView(0); }));
            expected = page->bm().finalTotal;
            QVERIFY(expected > 0);
        } else if (typeId == 14) {
            QVERIFY(choosePartner(partnerOf(page), QStringLiteral("四季青"), QStringLiteral("杭州四季青服饰批发部")));
            QVERIFY(waitFor([&] { return page->bm().tp.id == kCustomer && !page->cashFields().isEmpty(); }));
            page->cashFields().first()->field()->setFocus();
            drive::typeText(page->cashFields().first()->field(), QStringLiteral("120"));
            expected = 120;
        } else {
            // Both lists must hold a field before first() is called on them, as first() needs a
            // list that isn't empty. No partner is chosen for an expense.
            QVERIFY(waitFor([&] { return !page->expenseFields().isEmpty() && !page->cashFields().isEmpty(); }));
            page->expenseFields().first()->field()->setFocus();
            drive::typeText(page->expenseFields().first()->field(), QStringLiteral("50"));
            page->cashFields().first()->field()->setFocus();
            // The 50 of expense is matched by 50 of cash, and the bill's total is 50, not the 100
            // both fields add up to.
            drive::typeText(page->cashFields().first()->field(), QStringLiteral("50"));
            expected = 50;
        }
        QTRY_COMPARE(page->finalTotal()->text(), QStringLiteral("¥") + roundToTotal(expected));
        QVERIFY(pressAction(page, Action::first));
        QVERIFY(confirmUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<BillSaveOkWidget *>(); }));
        const int id = BM::inst().effectBill.id.value_or(0);
        QVERIFY(id > 0);
        QVERIFY(answerSavePanel(BillSaveOkWidget::leave));
        const std::optional<Json> stored = storedBill(*sb, id);
        QVERIFY(stored);
        QCOMPARE(stored->value("type_id", 0), typeId);
        QCOMPARE(stored->value("status", -1), 1);
        QCOMPARE(desktopFigures(id, typeId).finalTotal, expected);
    }

    // A line leaves by a long press and a yes; leaving a changed bill asks first.
    void lineRemovedAndLeaveAsked() {
        QVERIFY(pressModule(*app, 4, QStringLiteral("销售单")));
        BillInfoPage *page = waitForBillPage(*app);
        QVERIFY(page);
        QVERIFY(addGoods(page, codeOf(*sb, kSocks)));
        QVERIFY(waitFor([&] { return page->bm().cartGoodsList.size() == 1 && page->lineView(0); }));
        drive::longPress(page->lineView(0));
        answerConfirm(true);
        QTRY_VERIFY(page->bm().cartGoodsList.isEmpty());
        // The model and the list on screen are checked separately, since an emptied cart could
        // still leave a row showing.
        QTRY_COMPARE(page->lineList()->rowCount(), 0);

        QVERIFY(addGoods(page, codeOf(*sb, kSocks)));
        QVERIFY(waitFor([&] { return page->bm().cartGoodsList.size() == 1; }));
        // The bill now holds an unsaved line, so going back asks first. Answering no must keep the
        // page open, and only the second try, answered yes, may close it.
        drive::press(page->backButton());
        answerConfirm(false);
        QVERIFY(page->isVisible());
        QPointer<BillInfoPage> guard(page);
        drive::press(page->backButton());
        answerConfirm(true);
        QVERIFY(waitFor([&] { return !guard || !guard->isVisible(); }));
    }
};

KELVO_TEST_CLASS(TestPhoneBillWrite);
#include "tst_phone_bill_page.moc"
