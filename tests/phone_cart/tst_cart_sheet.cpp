/*
 * Drives the cart sheet and compares what it shows with the cart line behind it. One part calls
 * the editor choice directly as a table, without an app. The other two start a phone app on a test
 * sandbox, press and type in its widgets, and then look at both the shown text and the line's
 * fields. Changes reach the screen through the event loop, so results of a press are mostly polled
 * for before the line is compared. A sheet has to be closed before the card or the next bill is
 * used.
 */
#include "cart_fixture.h"
#include "phone/signed_in_phone.h"

using namespace carttest;

// Makes the enum known to Qt's metatype system, so that a data column can hold it and QFETCH can
// read it back.
Q_DECLARE_METATYPE(CartSheetPage::EditorKind)

// The editor a line gets, as one table: trade × bill type × colours and sizes × batch or expiry.
class TestCartEditorChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs choice once for each row here. Values follow the order of the columns, so 1, 4,
    // true, false, false reads as trade 1, bill type 4, colours and sizes, no batches, no expiry.
    void choice_data() {
        QTest::addColumn<int>("trade");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("dress");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("exp");
        QTest::addColumn<CartSheetPage::EditorKind>("kind");
        using K = CartSheetPage::EditorKind;
        QTest::newRow("garments, sale, colour × size") << 1 << 4 << true << false << false << K::dress;
        // Colour × size wins over batches in trade 1: the same stock check with batches but no
        // colours and sizes, further down, expects batchIn.
        QTest::newRow("garments, stock check, colour × size with batches") << 1 << 10 << true << true << false << K::dress;
        // Differs from the first row by the trade alone, which is what turns the colour × size
        // editor into the normal one.
        QTest::newRow("another trade, colour × size") << 2 << 4 << true << false << false << K::normal;
        QTest::newRow("garments, plain") << 1 << 1 << false << false << false << K::normal;
        QTest::newRow("stock check, plain") << 1 << 10 << false << false << false << K::normal;
        // Batches on a stock check use the incoming editor, together with types 1, 5 and 8; types
        // 2, 4, 7, 9 and 11 expect the outgoing one.
        QTest::newRow("stock check, batches") << 1 << 10 << false << true << false << K::batchIn;
        QTest::newRow("assembly, batches") << 2 << 11 << false << true << false << K::batchOut;
        // Expiry without batches is enough to leave the normal editor.
        QTest::newRow("sale, expiry") << 2 << 4 << false << false << true << K::batchOut;
        QTest::newRow("purchase return, batches") << 2 << 2 << false << true << false << K::batchOut;
        QTest::newRow("stock loss, batches") << 2 << 9 << false << true << false << K::batchOut;
        QTest::newRow("transfer, batches") << 2 << 7 << false << true << false << K::batchOut;
        QTest::newRow("purchase, batches") << 2 << 1 << false << true << false << K::batchIn;
        QTest::newRow("sale return, batches") << 2 << 5 << false << true << false << K::batchIn;
        QTest::newRow("stock gain, expiry") << 2 << 8 << false << false << true << K::batchIn;
    }
    void choice() {
        QFETCH(int, trade);
        QFETCH(int, type);
        QFETCH(bool, dress);
        QFETCH(bool, batch);
        QFETCH(bool, exp);
        QFETCH(CartSheetPage::EditorKind, kind);
        // The trade is no argument of editorKindFor but is read from Firm::data, so it has to be
        // set before the call.
        Firm::data.tradeId = trade;
        BM bm;
        bm.typeId = type;
        CartGoods line(&bm);
        // Two colours and three sizes stand for a colour × size line; zero for both stands for
        // plain goods.
        line.colorCount = dress ? 2 : 0;
        line.sizeCount = dress ? 3 : 0;
        line.batchState = batch;
        line.expState = exp;
        QCOMPARE(CartSheetPage::editorKindFor(line, type), kind);
        // Colours alone are not enough for the colour × size editor.
        line.sizeCount = 0;
        QVERIFY(CartSheetPage::editorKindFor(line, type) != CartSheetPage::EditorKind::dress);
    }
};

// The re-buy page of the phone layout: its cards step their goods or open the sheet.
class TestCartSheetRebuy : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

    int bill = 0;

    // Opens the page and waits until it has loaded rows, then unfolds the bill and gives its socks
    // card time to appear. Null means that the page, its rows or the bill's header did not turn
    // up; the cards themselves are checked by the callers.
    BillRebuyPage *openRebuy(BM &bm, const QString &title) {
        auto opening = Routes::inst().to(new BillRebuyPage(title, bm));
        Q_UNUSED(opening);
        BillRebuyPage *page = rebuyPage();
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading && page->rowCount() > 0; }, kelvo::test::kPatienceMs))
            return nullptr;
        // The header is looked up by the id in bill, so a test that wants another bill has to post
        // it and store its id before it calls openRebuy.
        QWidget *header = page->billHeader(bill);
        if (!header)
            return nullptr;
        drive::press(header->findChild<QWidget *>(QStringLiteral("billFold")));
        QTest::qWaitFor([&] { return card(page, QStringLiteral("精梳棉船袜")) != nullptr; }, kelvo::test::kPatienceMs);
        return page;
    }
    // The page on top (BillRebuyPage has no meta-object of its own).
    static BillRebuyPage *rebuyPage(int ms = kelvo::test::kPatienceMs) {
        // Looked up anew on each poll, because the route on top can change while the page opens or
        // closes. A wait of 0 ms takes a look without holding the caller up.
        BillRebuyPage *found = nullptr;
        QTest::qWaitFor(
            [&] {
                ModalRoute *top = ModalRoute::top();
                found = top && !top->isClosed() ? dynamic_cast<BillRebuyPage *>(top->page()) : nullptr;
                return found && found->isVisible();
            },
            ms);
        return found;
    }
    static QWidget *card(BillRebuyPage *page, const QString &name) {
        // findChildren also returns hidden cards, so visibility is checked before the name.
        for (QWidget *c : page->findChildren<QWidget *>(QStringLiteral("goodsCard")))
            if (c->isVisible() && drive::shows(c, name))
                return c;
        return nullptr;
    }
    // Null both when the card is missing and when it has no stepper, so one check in the caller
    // covers the two cases.
    static QtyEditor *cardStepper(BillRebuyPage *page, const QString &name) {
        QWidget *c = card(page, name);
        return c ? c->findChild<QtyEditor *>(QStringLiteral("cartQty")) : nullptr;
    }
    // Hands back a shared pointer, so a test can hold the line and go on reading it after the
    // sheet has closed. Null means that the goods have no line in the page's cart.
    static std::shared_ptr<CartGoods> cartLine(BillRebuyPage *page, int goodsId) {
        for (const auto &l : page->cart().goodsList)
            if (l->id == goodsId)
                return l;
        return nullptr;
    }

private Q_SLOTS:
    // Runs before each test, which gives every one its own posted bill; a failure here makes QTest
    // skip the test body.
    void init() {
        QVERIFY(start());
        bill = postBill(*sb);
        QVERIFY(bill);
    }
    void cleanup() { stop(); }

    // "+" twice then a typed 5 give a line of 5, and the sheet never opens.
    void cardSteps() {
        auto bm = newBill(4, kCustomer);
        BillRebuyPage *page = openRebuy(*bm, QStringLiteral("补货"));
        QVERIFY(page);
        const QString socks = QStringLiteral("精梳棉船袜");
        QtyEditor *q = cardStepper(page, socks);
        QVERIFY(q);
        // Goods that are not in the cart show an empty stepper, not a zero.
        QCOMPARE(q->shownText(), QString());
        pressPlus(q);
        QTRY_COMPARE(cardStepper(page, socks)->value(), 1.0);
        pressPlus(cardStepper(page, socks));
        QTRY_COMPARE(cardStepper(page, socks)->value(), 2.0);
        // Typing replaces the quantity: the 2 reached by the presses becomes 5, not 7.
        QVERIFY(stepperType(cardStepper(page, socks), QStringLiteral("5")));
        QTRY_COMPARE(cardStepper(page, socks)->value(), 5.0);
        QVERIFY(!sheet());
        const auto line = cartLine(page, kSocks);
        QVERIFY(line);
        QCOMPARE(line->qty, 5.0);
        // Two presses and a typed value have changed the same sku entry instead of adding further
        // ones.
        QCOMPARE(line->skuList.size(), 1);
        QVERIFY(page->sumText()->text().contains(QStringLiteral("下单数量：┋5┋")));
    }

    // "选规格" opens the sheet on the sold kind; steps, kinds, discount and remark change
    // the line; the tick closes, the card shows the cart, and the bill's totals equal its lines.
    void sheetFromTheCard() {
        auto bm = newBill(4, kCustomer);
        BillRebuyPage *page = openRebuy(*bm, QStringLiteral("补货"));
        QVERIFY(page);
        const QString jeans = QStringLiteral("女士高腰牛仔裤");
        QtyEditor *q = cardStepper(page, jeans);
        QVERIFY(q);
        // Goods that need a choice show this text in place of a quantity, and "+" then opens the
        // sheet instead of stepping.
        QCOMPARE(q->shownText(), QStringLiteral("选规格"));
        pressPlus(q);
        CartSheetPage *s = waitForSheet();
        QVERIFY(s);
        QCOMPARE(s->editorKind(), CartSheetPage::EditorKind::dress);
        auto *dress = editorOf<CartDress>(s);
        QVERIFY(dress);
        QCOMPARE(s->kindButtons().size(), 2);
        QVERIFY(drive::shows(s->kindButtons()[0], QStringLiteral("销售")));

        // The size steppers belong to the colour's block, so its arrow is tapped before they are
        // used.
        tap(dress->blocks()[0]->arrow());
        pressPlus(dress->blocks()[0]->sizeSteppers()[0]);
        QTRY_COMPARE(s->qtyText(), QStringLiteral("1"));
        // The editor is fetched again instead of reusing dress, so the test does not depend on the
        // widget outliving the first change.
        pressPlus(editorOf<CartDress>(s)->blocks()[0]->sizeSteppers()[1]);
        QTRY_COMPARE(s->qtyText(), QStringLiteral("2"));

        // One discount for the whole line, in tenths.
        drive::press(s->discountCell());
        QVERIFY(dialogTitleShows(QStringLiteral("输入统一折扣率")));
        QVERIFY(enterInDialog(QStringLiteral("8.5")));
        QTRY_COMPARE(s->discountText(), QStringLiteral("┋8.5┋"));
        const auto line = cartLine(page, kJeans);
        QVERIFY(line);
        // The sheet shows the tenths as typed while the line holds a factor: 8.5 tenths is 0.85.
        QCOMPARE(line->discount, 0.85);
        // The expected text comes from the line's own total, so this checks that the sheet follows
        // the line, not how the total is worked out.
        QCOMPARE(s->amountText(), roundToTotal(line->cartTotal));
        drive::press(s->discountCell());
        // An empty entry removes the discount: the factor returns to 1.0, which the sheet shows as
        // a word and not as a number.
        QVERIFY(enterInDialog(QString()));
        QTRY_COMPARE(s->discountText(), QStringLiteral("无"));
        QCOMPARE(line->discount, 1.0);

        // A remark keeps 50 characters.
        drive::press(s->remarkRow());
        QVERIFY(dialogTitleShows(QStringLiteral("输入单品备注")));
        QVERIFY(enterInDialog(QString(60, QChar(u'备'))));
        QTRY_COMPARE(line->comment, QString(50, QChar(u'备')));
        QTRY_VERIFY(drive::shows(s, QString(50, QChar(u'备'))));

        // The gift kind shows empty blocks; reopened, the sheet is on the sold kind.
        drive::press(s->kindButtons()[1]);
        // The index of the kind button is the value stored in cartState: 0 for sold, 1 for gift.
        QTRY_COMPARE(line->cartState, 1);
        QTRY_COMPARE(editorOf<CartDress>(s)->blocks()[0]->colorStepper()->value(), 0.0);
        QVERIFY(closeSheet(s));
        // Closing on the gift kind loses nothing: the card still counts the two pieces entered as
        // sold.
        QTRY_COMPARE(cardStepper(page, jeans)->value(), 2.0);
        QVERIFY(page->sumText()->text().contains(QStringLiteral("下单数量：┋2┋")));
        pressPlus(cardStepper(page, jeans));
        s = waitForSheet();
        QVERIFY(s);
        // cartState was left at 1 when the sheet closed, so opening it again is what puts it back
        // to 0.
        QCOMPARE(line->cartState, 0);
        // The colour's stepper shows the sum over its sizes, here 1 + 1.
        QCOMPARE(editorOf<CartDress>(s)->blocks()[0]->colorStepper()->value(), 2.0);
        QVERIFY(closeSheet(s));

        // Placed into the bill: its totals are its lines'.
        drive::press(page->orderButton());
        // The 0 keeps each retry to a quick look; with the default wait, a single retry could
        // block for the full patience while the page is still there.
        QTRY_VERIFY(!rebuyPage(0));
        // Visiting the gift kind without entering a quantity has not added a second line.
        QCOMPARE(bm->cartGoodsList.size(), 1);
        double qty = 0, total = 0;
        for (const auto &l : bm->cartGoodsList) {
            qty += l->qty;
            total += l->cartTotal;
        }
        // QCOMPARE compares doubles with a tolerance, so rounding in the sum does not fail the
        // test.
        QCOMPARE(bm->qty, qty);
        QCOMPARE(bm->cartTotal, total);
        QCOMPARE(bm->cartGoodsList.first()->comment, QString(50, QChar(u'备')));
    }

    // On a purchase the cards open the sheet too, with the purchase's kinds.
    void purchaseCard() {
        auto bm = newBill(1);
        // The bill is made without naming a trading partner, so the test first makes sure that it
        // has one.
        QVERIFY(bm->tp.id);
        // Replaces the bill posted by init, so that openRebuy unfolds this purchase and not the
        // earlier one.
        bill = postBill(*sb, 1);
        QVERIFY(bill);
        BillRebuyPage *page = openRebuy(*bm, QStringLiteral("补货"));
        QVERIFY(page);
        QWidget *c = card(page, QStringLiteral("精梳棉船袜"));
        QVERIFY(c);
        // The body of the card is pressed here, not its stepper, which is the other way into the
        // sheet.
        drive::press(c->findChild<QWidget *>(QStringLiteral("cardTap")));
        CartSheetPage *s = waitForSheet();
        QVERIFY(s);
        QCOMPARE(s->editorKind(), CartSheetPage::EditorKind::normal);
        // Number and label are taken from the bill's own names, so the test holds whatever kinds a
        // purchase offers.
        QCOMPARE(s->kindButtons().size(), bm->cartStateNames.size());
        QVERIFY(drive::shows(s->kindButtons()[0], bm->cartStateNames[0]));
        pressPlus(editorOf<CartNormal>(s)->rowSteppers().first());
        QTRY_COMPARE(s->qtyText(), QStringLiteral("1"));
        QVERIFY(closeSheet(s));
        QTRY_COMPARE(cardStepper(page, QStringLiteral("精梳棉船袜"))->value(), 1.0);
    }
};

// Rights: the staff account may not change sale prices nor see costs.
class TestCartSheetRights : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

private Q_SLOTS:
    // Started without signing in, because the test signs in with the staff account itself.
    void init() { QVERIFY(start({.signIn = false})); }
    void cleanup() { stop(); }

    void staff() {
        QVERIFY(signInStaff(*app));
        // Lives through all the bills below and keeps gathering texts, which is why the stock
        // bills compare against a count taken just before the press.
        ToastRecorder toasts;
        {
            // A sale: the numbers show, the discount is refused.
            auto bm = newBill(4, kCustomer);
            OpenLine o = openLine(*bm, kSocks);
            QVERIFY(o.page);
            auto *normal = editorOf<CartNormal>(o.page);
            QVERIFY(normal);
            pressPlus(normal->rowSteppers().first());
            QTRY_COMPARE(o.page->qtyText(), QStringLiteral("1"));
            QVERIFY(o.page->priceText() != QStringLiteral("***"));
            QVERIFY(o.page->amountText() != QStringLiteral("***"));
            drive::press(o.page->discountCell());
            QTRY_VERIFY(toasts.texts().contains(QStringLiteral("你没有权限修改单价折扣！")));
            // The message alone would not prove the refusal; the line's factor must also still be
            // 1.0.
            QCOMPARE(o.line->discount, 1.0);
            QVERIFY(closeSheet(o.page));
        }
        {
            // A purchase: price and amount are masked, and the masked row price opens no dialog.
            auto bm = newBill(1);
            OpenLine o = openLine(*bm, kSocks);
            QVERIFY(o.page);
            auto *normal = editorOf<CartNormal>(o.page);
            pressPlus(normal->rowSteppers().first());
            QTRY_COMPARE(o.page->qtyText(), QStringLiteral("1"));
            QCOMPARE(o.page->priceText(), QStringLiteral("***"));
            QCOMPARE(o.page->amountText(), QStringLiteral("***"));
            auto *price = editorOf<CartNormal>(o.page)->rowViews().first()->findChild<ExIconButton *>(QStringLiteral("rowPrice"));
            QVERIFY(price);
            QVERIFY(drive::shows(price, QStringLiteral("***")));
            // An opened dialog would become the top route, so an unchanged pointer shows that none
            // was opened.
            ModalRoute *top = ModalRoute::top();
            drive::press(price); // a dialog would be open once the press has run
            QCOMPARE(ModalRoute::top(), top);
            QVERIFY(closeSheet(o.page));
        }
        // Stock gain, stock loss and stock check. Unlike on the sale, pressing the discount gives
        // neither a dialog nor a refusal message, and the sheet offers no kinds to choose.
        for (int type : {8, 9, 10}) {
            // Stock bills: the discount cell is inert.
            auto bm = newBill(type);
            OpenLine o = openLine(*bm, kSocks);
            QVERIFY(o.page);
            const qsizetype before = toasts.texts().size();
            ModalRoute *top = ModalRoute::top();
            drive::press(o.page->discountCell());
            QCOMPARE(ModalRoute::top(), top);
            QCOMPARE(toasts.texts().size(), before);
            QVERIFY(o.page->kindButtons().isEmpty());
            QVERIFY(closeSheet(o.page));
        }
    }
};

KELVO_TEST_CLASS(TestCartEditorChoice);
KELVO_TEST_CLASS(TestCartSheetRebuy);
KELVO_TEST_CLASS(TestCartSheetRights);
#include "tst_cart_sheet.moc"
