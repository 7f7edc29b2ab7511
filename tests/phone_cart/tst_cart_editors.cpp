/*
 * Drives the cart line editors in a signed-in phone app against a sandbox service, checking both
 * the widgets and the line's SKUs behind them. A test makes a bill, opens one line of it, steps or
 * types in the editor and waits for the line to follow. The editor is fetched again through
 * editorOf after a change, so that no check rests on a pointer from before it. The firm's trade
 * and the goods' dimensions decide the editor: the jeans get the plain one in trade 2 and the
 * colour × size one in trade 1, while batch goods go to the batch editors.
 */
#include "cart_fixture.h"
#include "phone/signed_in_phone.h"

#include "pages/report/price/price_track_page.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QRegularExpression>

using namespace carttest;

namespace cart_editors_test {

// The SKU of the line for a key, of the line's current kind.
GoodsSku *skuOf(const CartGoods &line, SkuIds key) { return line.findSku(key); }

// A missing label, a label without spans and a first span without a colour of its own all give an
// invalid QColor, so a comparison fails instead of crashing. Only the first span counts.
QColor colourOf(SuperRichText *t) { return t && !t->spans().isEmpty() ? t->spans().first().style.color.value_or(QColor()) : QColor(); }

QWidget *shownChild(QWidget *root, const char *name) {
    for (QWidget *w : root->findChildren<QWidget *>(QLatin1String(name)))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

} // namespace cart_editors_test

using namespace cart_editors_test;

// The plain editor: rows of one dimension with chips of the others.
class TestCartNormal : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row; when the start fails, the test body is skipped.
    void init() { QVERIFY(start()); }
    void cleanup() { stop(); }

    // One spec: one row, the quantity head reads "数量", no batch stepper.
    void oneSpec() {
        // The first argument is the kind of bill: 1 is a purchase, 4 a sale, 9 a stock loss and 10
        // a stock check. Sales here also name a customer.
        auto bm = newBill(4, kCustomer);
        OpenLine o = openLine(*bm, kSocks);
        auto *n = editorOf<CartNormal>(o.page);
        QVERIFY(n);
        // vList holds the rows' data and rowViews their widgets, matched by index. With a single
        // row there is nothing to step in bulk, hence no batch stepper.
        QCOMPARE(n->vList.size(), 1);
        QCOMPARE(n->rowViews().size(), 1);
        QVERIFY(!n->batchStepper());
        QVERIFY(drive::shows(n->findChild<QWidget *>(QStringLiteral("skuHead")), QStringLiteral("数量")));
        // A sale offers the price levels at the price head.
        QVERIFY(n->findChild<QWidget *>(QStringLiteral("priceLevel")));
    }

    // A sale's price head offers the firm's levels but the cost one; a level re-prices the line.
    void priceLevel() {
        auto bm = newBill(4, kCustomer);
        OpenLine o = openLine(*bm, kSocks);
        auto *n = editorOf<CartNormal>(o.page);
        // Puts one SKU on the line first, so that the level has something to re-price and
        // skuList.first() exists for the checks at the end.
        pressPlus(n->rowSteppers().first());
        QTRY_COMPARE(o.page->qtyText(), QStringLiteral("1"));
        QList<PriceLevelData> offered;
        // Keeps the order of the firm's list, because the index in this filtered list is also the
        // number in the menu entry's name.
        for (const PriceLevelData &l : Firm::priceLevelList)
            if (*l.type != QLatin1String("P"))
                offered << l;
        QVERIFY(offered.size() >= 2);
        // Looks for a level the line does not have yet, so that choosing it is a real change. If
        // the line already has the first one offered, pick becomes 1; this is why at least two
        // must be offered.
        int pick = 0;
        while (pick < offered.size() && o.line->levelId == *offered[pick].id)
            ++pick;
        auto *menu = editorOf<CartNormal>(o.page)->findChild<MenuButton *>(QStringLiteral("priceLevel"));
        QVERIFY(menu);
        // Counted before the menu is used, so that exactly one new request can be put down to the
        // choice.
        const qsizetype before = requestsTo(*sb, QStringLiteral("base/price/track")).size();
        tap(menu->button());
        QWidget *entry = nullptr;
        QTRY_VERIFY(ModalRoute::top() && (entry = ModalRoute::top()->findChild<QWidget *>(QStringLiteral("menuEntry%1").arg(pick))));
        // The pattern is anchored at both ends to count the entries alone. An equal count shows
        // that the level of type P was left out of the menu.
        QCOMPARE(ModalRoute::top()->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^menuEntry\\d+$"))).size(), offered.size());
        drive::press(entry);
        // The request must have arrived before last() is read, or the level id of an older request
        // would be compared.
        QTRY_COMPARE(requestsTo(*sb, QStringLiteral("base/price/track")).size(), before + 1);
        QCOMPARE(requestsTo(*sb, QStringLiteral("base/price/track")).last().queryValue("tp_level_id"), QString::number(*offered[pick].id));
        // Waited for separately, since the request can be on record before the line has taken the
        // answer.
        QTRY_COMPARE(o.line->levelId, std::optional<int>(*offered[pick].id));
        n = editorOf<CartNormal>(o.page);
        QTRY_COMPARE(n->findChild<MenuButton *>(QStringLiteral("priceLevel"))->labelText(), *offered[pick].name);
        // The new price has to reach three places alike: the SKU, the editor's row and the price
        // cell of the page.
        QCOMPARE(n->vList.first().price, o.line->skuList.first()->cartPrice());
        QCOMPARE(o.page->priceText(), o.line->price());
    }

    // The stock link opens the goods' stock; the price cell, with a partner, its tracked prices.
    void links() {
        auto bm = newBill(4, kCustomer);
        OpenLine o = openLine(*bm, kSocks);
        QVERIFY(o.page);
        // The bars mark where the text changes style. A stock of 12 in 总仓 with the unit 双 would
        // read "总仓：┋12┋ 双".
        QVERIFY(drive::shows(o.page->stockLink(), bm->warehouse.name.value_or(QString()) + QStringLiteral("：┋") +
                                                      roundToQty(o.line->stockQty) + QStringLiteral("┋ ") + o.line->unitName));
        tap(o.page->priceCell());
        auto *track = waitForPage<PriceTrackPage>(*app);
        QVERIFY(track);
        QTRY_COMPARE(track->mode(), PriceTrackPage::Mode::editor);
        // The editor asks for its prices after it is shown; under load that is a later turn.
        QTRY_VERIFY(!requestsTo(*sb, QStringLiteral("report/price_track/detail")).isEmpty());
        // Tracked prices are asked for one goods and one partner together, so both ids have to be
        // in the query.
        const SandboxRequest asked = requestsTo(*sb, QStringLiteral("report/price_track/detail")).last();
        QCOMPARE(asked.queryValue("goods_id"), QString::number(kSocks));
        QCOMPARE(asked.queryValue("tp_id"), QString::number(kCustomer));
        ModalRoute::top()->dismiss();
        // The cart sheet must be on top again before its stock link can be tapped; the page just
        // dismissed would otherwise still cover it.
        QVERIFY(waitForSheet() == o.page);
        tap(o.page->stockLink());
        auto *stock = waitForPage<StockQueryInfoPage>(*app);
        QVERIFY(stock);
        QCOMPARE(stock->goodsId(), kSocks);
        ModalRoute::top()->dismiss();
        QVERIFY(waitForSheet() == o.page);
        QVERIFY(closeSheet(o.page));

        // Without a partner the price cell does nothing.
        auto stockBill = newBill(9);
        // This stock loss has no partner whose prices could be tracked. The unchanged top route
        // below shows that the tap opened nothing.
        OpenLine s = openLine(*stockBill, kSocks);
        QVERIFY(s.page);
        ModalRoute *top = ModalRoute::top();
        tap(s.page->priceCell());
        QCOMPARE(ModalRoute::top(), top);
    }

    // Another trade: the sizes are the rows, under the colours' chips; a chip shows its colour's SKUs.
    void sizesUnderColours() {
        // Set before the line is opened, because the trade takes part in choosing the editor and
        // its row dimension.
        Firm::data.tradeId = 2;
        auto bm = newBill(4, kCustomer);
        OpenLine o = openLine(*bm, kJeans);
        auto *n = editorOf<CartNormal>(o.page);
        QVERIFY(n);
        QCOMPARE(n->itemType, GoodsItemType::SIZE);
        QCOMPARE(n->vList.size(), o.line->sizeList.size());
        // The sizes have taken the rows, so the colours are the only dimension left with chips;
        // the spec gets no group.
        QCOMPARE(n->hList.size(), 1);
        QCOMPARE(n->hList.first().first, SkuKey::color);
        // SKU ids are keyed 0 for the spec, 1 for the size and 2 for the colour, and the chip
        // group's name ends in that key.
        QWidget *group = n->findChild<QWidget *>(QStringLiteral("chipGroup_2"));
        QVERIFY(group);
        const QList<CartChip *> chips = group->findChildren<CartChip *>();
        QCOMPARE(chips.size(), o.line->colorList.size());
        QVERIFY(chips[0]->isSelected());
        // The row's stock is its size in the first colour and spec.
        const int spec = *o.line->specList.first().id;
        const int first = *o.line->colorList[0].id, second = *o.line->colorList[1].id;
        const int size = *o.line->sizeList[0].id;
        QCOMPARE(n->rowViews().first()->findChild<SuperRichText *>(QStringLiteral("rowStock"))->text(),
                 QStringLiteral("库存：") + roundToQty(o.line->getGoodsSkuStock(SkuIds{{0, spec}, {1, size}, {2, first}})));
        // A new SKU takes the price its row shows; stepped again, it keeps its own.
        const double shown = n->vList.first().price;
        pressPlus(n->rowSteppers().first());
        QTRY_COMPARE(o.page->qtyText(), QStringLiteral("1"));
        GoodsSku *sku = skuOf(*o.line, {{0, spec}, {1, size}, {2, first}});
        QVERIFY(sku);
        QCOMPARE(sku->cartPrice(), shown);
        // At quantity 1 the total is the price itself, rounded to the firm's decimals for totals:
        // 59.96 with one decimal gives 60.
        QCOMPARE(o.line->cartTotal, roundTo(shown, *Firm::config->decimalTotal));
        // Moves the SKU's price away from the one the row showed. From 50 it goes to 51, and the
        // next step must raise the quantity to 2 and leave 51 alone, with the row now showing 51
        // as well.
        sku->setCartPrice(shown + 1);
        pressPlus(editorOf<CartNormal>(o.page)->rowSteppers().first());
        QTRY_COMPARE(sku->qty(), 2.0);
        QCOMPARE(sku->cartPrice(), shown + 1);
        QCOMPARE(editorOf<CartNormal>(o.page)->vList.first().price, shown + 1);
        // Back to 1, so that the first colour still holds a SKU when the other colour is chosen.
        pressMinus(editorOf<CartNormal>(o.page)->rowSteppers().first());
        QTRY_COMPARE(sku->qty(), 1.0);
        // The other colour: its own SKUs, none yet.
        drive::press(editorOf<CartNormal>(o.page)->findChild<QWidget *>(QStringLiteral("chipGroup_2"))->findChildren<CartChip *>()[1]->button());
        n = editorOf<CartNormal>(o.page);
        // The rows are the same sizes as before, now read for the second colour. The first row
        // therefore stands at 0 although the line has a SKU of that size.
        QTRY_COMPARE(n->selectIds[SkuKey::color], second);
        QCOMPARE(n->rowSteppers().first()->value(), 0.0);
        // The first colour's chip counts its SKU.
        QTRY_VERIFY(n->findChild<QWidget *>(QStringLiteral("chipGroup_2"))->findChildren<CartChip *>()[0]->badge());
        // This chip is no longer the selected one, so its count has to come from the whole line
        // and not from the rows on show.
        QCOMPARE(n->findChild<QWidget *>(QStringLiteral("chipGroup_2"))->findChildren<CartChip *>()[0]->badge()->text(), QStringLiteral("1"));
    }

    // A colour chip counts the colour over every spec.
    void chipCountsEverySpec() {
        // In this trade the tee is shown in the plain editor; in trade 1 the same goods get the
        // colour × size editor.
        Firm::data.tradeId = 2;
        auto bm = newBill(4, kCustomer);
        OpenLine o = openLine(*bm, kTee);
        auto *n = editorOf<CartNormal>(o.page);
        QVERIFY(n);
        QCOMPARE(n->itemType, GoodsItemType::SPEC); // several units: the specs are the rows
        QCOMPARE(n->vList.size(), 2);
        QCOMPARE(n->hList.size(), 2);
        QCOMPARE(n->hList[0].first, SkuKey::color); // colours first, then sizes
        QCOMPARE(n->hList[1].first, SkuKey::size);
        QVERIFY(n->rowViews()[1]->findChild<SuperRichText *>(QStringLiteral("rowStock"))->text().contains(QStringLiteral("x20")));
        pressPlus(n->rowSteppers()[0]);
        QTRY_COMPARE(o.page->qtyText(), QStringLiteral("1"));
        // The second row is the other spec in the same colour and size. It must become a SKU of
        // its own instead of adding to the first.
        pressPlus(editorOf<CartNormal>(o.page)->rowSteppers()[1]);
        QTRY_COMPARE(o.line->skuList.size(), 2);
        n = editorOf<CartNormal>(o.page);
        // The colour holds 1 in each of the two specs, so its badge reads 2.
        CartChip *colour = n->findChild<QWidget *>(QStringLiteral("chipGroup_2"))->findChildren<CartChip *>()[0];
        QVERIFY(colour->badge());
        QCOMPARE(colour->badge()->text(), QStringLiteral("2"));
    }

    // A stock check records a typed 0 as counted, with its loss; an empty text removes the SKU.
    void stockCheckZero() {
        auto bm = newBill(10);
        OpenLine o = openLine(*bm, kSocks);
        auto *n = editorOf<CartNormal>(o.page);
        QVERIFY(n);
        // Read before anything is typed, as the loss is compared with it below. It has to be above
        // 0, or a count of 0 would be no loss.
        const double stock = n->vList.first().stockQty;
        QVERIFY(stock > 0);
        QVERIFY(drive::shows(n->findChild<QWidget *>(QStringLiteral("skuHead")), QStringLiteral("盘盈盘亏")));
        QVERIFY(stepperType(n->rowSteppers().first(), QStringLiteral("0")));
        QTRY_COMPARE(o.line->skuList.size(), 1);
        n = editorOf<CartNormal>(o.page);
        // The SKU stays on the line at quantity 0: on a stock check that means "counted, none
        // there".
        QCOMPARE(o.line->skuList.first()->qty(), 0.0);
        QCOMPARE(n->rowSteppers().first()->shownText(), QStringLiteral("0"));
        auto *diff = n->rowViews().first()->findChild<SuperRichText *>(QStringLiteral("rowDiff"));
        QVERIFY(diff);
        // The whole stock is missing: a stock of 8 counted as 0 reads "亏：8".
        QCOMPARE(diff->shownText(), QStringLiteral("亏：") + roundToQty(stock));
        QVERIFY(stepperType(editorOf<CartNormal>(o.page)->rowSteppers().first(), QString()));
        QTRY_VERIFY(o.line->skuList.isEmpty());
        // Empty, not "0": the field keeps a row that was not counted apart from one that was
        // counted as none.
        QCOMPARE(editorOf<CartNormal>(o.page)->rowSteppers().first()->shownText(), QString());
    }

    // "−" at 0: refused on a purchase, −1 on a sale.
    void minusAtZero_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("purchase") << 1;
        QTest::newRow("sale") << 4;
    }
    void minusAtZero() {
        QFETCH(int, type);
        ToastRecorder toasts;
        auto bm = type == 4 ? newBill(4, kCustomer) : newBill(type);
        OpenLine o = openLine(*bm, kSocks);
        auto *n = editorOf<CartNormal>(o.page);
        QVERIFY(n);
        pressMinus(n->rowSteppers().first());
        if (type == 4) {
            // A sale accepts negative quantities, so one step down from nothing creates a SKU at
            // -1.
            QTRY_COMPARE(o.page->qtyText(), QStringLiteral("-1"));
            QCOMPARE(o.line->skuList.first()->qty(), -1.0);
        } else {
            // The refusal must come before a SKU is made: the toast appears and the line stays
            // empty.
            QTRY_VERIFY(toasts.texts().contains(QStringLiteral("不允许录入负数")));
            QVERIFY(o.line->skuList.isEmpty());
        }
    }

    // The batch stepper steps every row; its "−" skips rows at 0 except on a sale.
    void batchStepper_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("purchase") << 1;
        QTest::newRow("sale") << 4;
    }
    void batchStepper() {
        QFETCH(int, type);
        Firm::data.tradeId = 2;
        auto bm = type == 4 ? newBill(4, kCustomer) : newBill(type);
        OpenLine o = openLine(*bm, kJeans);
        auto *n = editorOf<CartNormal>(o.page);
        QVERIFY(n && n->batchStepper());
        QCOMPARE(n->batchStepper()->shownText(), QStringLiteral("批量输入"));
        const int rows = int(n->vList.size());
        // Each row goes from 0 to 1, which gives one SKU per row.
        pressPlus(n->batchStepper());
        QTRY_COMPARE(o.line->skuList.size(), rows);
        // Makes the first row differ from the others. With three rows the quantities are now 2, 1
        // and 1, in total 4.
        pressPlus(editorOf<CartNormal>(o.page)->rowSteppers().first());
        QTRY_COMPARE(o.line->qty, double(rows + 1));
        pressMinus(editorOf<CartNormal>(o.page)->batchStepper());
        QTRY_COMPARE(o.line->skuList.size(), 1); // the rows at 1 went to 0 and left
        pressMinus(editorOf<CartNormal>(o.page)->batchStepper());
        // Before the second bulk "−" three rows would stand at 1, 0 and 0. A sale takes them to 0,
        // -1 and -1, which leaves two SKUs and a total of -2. A purchase skips the rows at 0, so
        // only the first one moves and the line ends empty.
        if (type == 4) {
            QTRY_COMPARE(o.line->qty, double(-(rows - 1)));
            QCOMPARE(o.line->skuList.size(), rows - 1);
        } else {
            QTRY_VERIFY(o.line->skuList.isEmpty());
        }
    }

    // Serial goods: no warehouse, no entry; in 总仓 its five numbers are offered and the row takes the count.
    void serialEntry() {
        ToastRecorder toasts;
        auto bm = newBill(4, kCustomer);
        // A copy kept to be put back later, since the bill's own warehouse is cleared before the
        // line is opened.
        const WhseData whse = bm->warehouse;
        QVERIFY(whse.id);
        bm->warehouse = WhseData{};
        OpenLine o = openLine(*bm, kSteamer);
        auto *n = editorOf<CartNormal>(o.page);
        QVERIFY(n);
        QVERIFY(n->rowSteppers().isEmpty()); // the count comes from the serial numbers
        QVERIFY(drive::shows(n->findChild<QWidget *>(QStringLiteral("skuHead")), QStringLiteral("数量")));
        QWidget *panel = n->findChild<QWidget *>(QStringLiteral("serialPanel"));
        QVERIFY(panel && drive::shows(panel, QStringLiteral("录入序列号")));
        drive::press(panel);
        QTRY_VERIFY(toasts.texts().contains(QStringLiteral("必须先选择仓库")));
        QVERIFY(!ModalRoute::top()->findChild<CartSnInputPage *>());

        // The bill changes while the sheet stays open, and the same panel is pressed again: the
        // warehouse is looked at on each press, not just on opening.
        bm->warehouse = whse;
        QCOMPARE(whse.name.value_or(QString()), QStringLiteral("总仓"));
        drive::press(panel);
        CartSnInputPage *sn = nullptr;
        // The page is looked up inside the wait, because it appears some time after the press and
        // sits under whichever route is then on top.
        QTRY_VERIFY((sn = ModalRoute::top()->findChild<CartSnInputPage *>()) && sn->isVisible());
        // The list arrives on its own after the page shows. The loop below taps five tiles, so all
        // five must be there first.
        QTRY_COMPARE(sn->stockSnList().size(), 5);
        QVERIFY(sn->isOutStock());
        for (int i = 0; i < 5; ++i)
            drive::click(sn->tiles(), Qt::LeftButton, {}, sn->tileRect(i).center());
        QTRY_COMPARE(sn->snList().size(), 5);
        // The page goes once the count is taken: keep what is read from it afterwards.
        const QString firstSn = sn->stockSnList().first();
        drive::press(sn->countButton());
        QTRY_COMPARE(o.page->qtyText(), QStringLiteral("5"));
        // The quantity of serial goods is the number of serials chosen, so the SKU's list and the
        // shown 5 must agree.
        QCOMPARE(o.line->skuList.first()->snList.size(), 5);
        // The editor is fetched on each try, so the wait also covers a moment when it is not there
        // or does not show the number yet.
        QTRY_VERIFY((n = editorOf<CartNormal>(o.page)) && drive::shows(n->findChild<QWidget *>(QStringLiteral("serialPanel")), firstSn));
    }
};

// The colour × size editor of the garment shop.
class TestCartDress : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        QVERIFY(start());
        // A precondition of the whole class: the jeans and the tee used here open in the plain
        // editor under trade 2.
        QCOMPARE(*Firm::data.tradeId, 1);
    }
    void cleanup() { stop(); }

    // A spec's counter above 99 reads "99+" on a wider badge; 99 reads "99".
    void specBadge() {
        auto bm = newBill(4, kCustomer);
        OpenLine o = openLine(*bm, kTee);
        auto *d = editorOf<CartDress>(o.page);
        QVERIFY(d);
        QCOMPARE(d->specChips().size(), 2);
        // A spec without a quantity has no badge at all, rather than one reading 0.
        QVERIFY(!qobject_cast<CartChip *>(d->specChips()[0])->badge());
        tap(d->blocks()[0]->arrow()); // the sizes of a closed colour are out of reach
        QTRY_COMPARE(d->blocks()[0]->sizeBox()->height(), d->blocks()[0]->openHeight());
        QVERIFY(stepperType(d->blocks()[0]->sizeSteppers()[0], QStringLiteral("120")));
        QTRY_VERIFY(qobject_cast<CartChip *>(editorOf<CartDress>(o.page)->specChips()[0])->badge());
        auto *badge = qobject_cast<CartChip *>(editorOf<CartDress>(o.page)->specChips()[0])->badge();
        QCOMPARE(badge->text(), QStringLiteral("99+"));
        QCOMPARE(badge->parentWidget()->minimumWidth(), 22);
        // Typing replaces the 120 instead of adding to it. 99 is the largest number still written
        // out in full.
        QVERIFY(stepperType(editorOf<CartDress>(o.page)->blocks()[0]->sizeSteppers()[0], QStringLiteral("99")));
        QTRY_COMPARE(qobject_cast<CartChip *>(editorOf<CartDress>(o.page)->specChips()[0])->badge()->text(), QStringLiteral("99"));
    }

    // The second spec shows its own quantities and stocks and opens the colours holding some.
    void secondSpec() {
        auto bm = newBill(4, kCustomer);
        OpenLine o = openLine(*bm, kTee);
        CartDress *d = editorOf<CartDress>(o.page);
        // Gives the first spec a quantity of 1, to show later that work on the second spec leaves
        // it alone.
        tap(d->blocks()[1]->arrow());
        pressPlus(d->blocks()[1]->sizeSteppers()[0]);
        QTRY_COMPARE(o.page->qtyText(), QStringLiteral("1"));
        drive::press(qobject_cast<CartChip *>(editorOf<CartDress>(o.page)->specChips()[1])->button());
        QTRY_COMPARE(editorOf<CartDress>(o.page)->selectSpec, 1);
        d = editorOf<CartDress>(o.page);
        const int spec = d->specItems[1].id;
        for (int c = 0; c < d->colorItems.size(); ++c)
            for (int s = 0; s < d->colorItems[c].sizeItems.size(); ++s) {
                // After the switch each size must show this spec's figures: no quantity yet, and
                // the stock for the colour, size and spec together.
                const GoodsSizeItem &size = d->colorItems[c].sizeItems[s];
                QCOMPARE(size.qty, 0.0);
                QCOMPARE(size.stockQty, o.line->getStockQty(d->colorItems[c].id, size.id, spec));
            }
        // A quantity of the second spec in the third colour opens that colour.
        const bool wasOpen = d->colorItems[2].expanded;
        // A number typed on the colour stepper goes to each size of that colour and is not shared
        // out among them: 2 over four sizes makes 8.
        QVERIFY(stepperType(d->blocks()[2]->colorStepper(), QStringLiteral("2")));
        QTRY_COMPARE(editorOf<CartDress>(o.page)->specItems[1].qty, 2.0 * o.line->sizeList.size());
        d = editorOf<CartDress>(o.page);
        QVERIFY(d->colorItems[2].expanded || wasOpen);
        // The first spec keeps its 1 while the second is on show, both in the data and on its
        // chip.
        QCOMPARE(d->specItems[0].qty, 1.0);
        QCOMPARE(qobject_cast<CartChip *>(d->specChips()[0])->badge()->text(), QStringLiteral("1"));
        QCOMPARE(d->blocks()[2]->sizeBox()->height(), d->blocks()[2]->openHeight());
        QVERIFY(drive::shows(d->blocks()[0], QStringLiteral("库存：")));
    }

    // A stock check: "−" at 1 leaves a counted zero with its loss; the colour stepper to 0 removes the SKUs.
    void stockCheck() {
        auto bm = newBill(10);
        OpenLine o = openLine(*bm, kJeans);
        CartDress *d = editorOf<CartDress>(o.page);
        QVERIFY(d);
        const double stock = d->colorItems[0].sizeItems[0].stockQty;
        tap(d->blocks()[0]->arrow());
        pressPlus(d->blocks()[0]->sizeSteppers()[0]);
        QTRY_COMPARE(o.line->skuList.size(), 1);
        // Stepping one size down to 0 keeps its SKU as a counted zero, unlike the colour stepper
        // further down.
        pressMinus(editorOf<CartDress>(o.page)->blocks()[0]->sizeSteppers()[0]);
        QTRY_COMPARE(o.line->skuList.first()->qty(), 0.0);
        d = editorOf<CartDress>(o.page);
        QCOMPARE(d->blocks()[0]->sizeSteppers()[0]->shownText(), QStringLiteral("0"));
        // Without stock a count of 0 is no loss, so there is no text to look for. The number
        // carries its sign here: a stock of 8 reads "亏：-8", where the plain editor writes "亏：8".
        if (stock != 0)
            QVERIFY(drive::shows(d->blocks()[0], QStringLiteral("亏：") + roundToQty(-stock)));
        // One step on the colour reaches all its sizes, so those not counted so far get SKUs too.
        pressPlus(d->blocks()[0]->colorStepper());
        QTRY_COMPARE(o.line->skuList.size(), d->colorItems[0].sizeItems.size());
        // Back at 0 through the colour stepper, the sizes are taken off the line and not kept as
        // counted zeros.
        pressMinus(editorOf<CartDress>(o.page)->blocks()[0]->colorStepper());
        QTRY_VERIFY(o.line->skuList.isEmpty());
    }

    // On a sale 5 over a stock of 3 paints the stock orange.
    void overStock() {
        auto bm = newBill(4, kCustomer);
        OpenLine o = openLine(*bm, kJeans);
        CartDress *d = editorOf<CartDress>(o.page);
        int colour = -1, size = -1;
        // Finds the first size that has stock. The break leaves only the inner loop; the outer one
        // stops because colour is then no longer negative.
        for (int c = 0; c < d->colorItems.size() && colour < 0; ++c)
            for (int s = 0; s < d->colorItems[c].sizeItems.size(); ++s)
                if (d->colorItems[c].sizeItems[s].stockQty > 0) {
                    colour = c;
                    size = s;
                    break;
                }
        QVERIFY(colour >= 0);
        const double stock = d->colorItems[colour].sizeItems[size].stockQty;
        // Looks the label up on each call, so the wait at the end reads the one on show and not
        // one from before the quantity changed.
        auto stockText = [&] {
            return editorOf<CartDress>(o.page)->blocks()[colour]->findChildren<SuperRichText *>(QStringLiteral("sizeStock"))[size];
        };
        // The colour before anything is typed, so that the orange below is known to come from the
        // quantity.
        QCOMPARE(colourOf(stockText()), KitColor::secondaryText());
        tap(d->blocks()[colour]->arrow());
        QVERIFY(stepperType(d->blocks()[colour]->sizeSteppers()[size], roundToQty(stock + 2)));
        QTRY_COMPARE(o.line->qty, stock + 2);
        QTRY_COMPARE(colourOf(stockText()), CartColor::overStock());
    }

    // A long press on a closed colour opens all; on an open one it closes all.
    void longPress() {
        auto bm = newBill(4, kCustomer);
        OpenLine o = openLine(*bm, kJeans);
        CartDress *d = editorOf<CartDress>(o.page);
        for (const VColorItem &c : d->colorItems)
            QVERIFY(!c.expanded);
        // The button is pressed and not released: the long press has to fire while the wait runs
        // the event loop. The wait ends when all colours are in the expected state.
        const auto hold = [&](ExIconButton *arrow, bool open) {
            QTest::mousePress(arrow, Qt::LeftButton, {}, arrow->buttonRect().center());
            QTRY_VERIFY(std::all_of(editorOf<CartDress>(o.page)->colorItems.cbegin(), editorOf<CartDress>(o.page)->colorItems.cend(),
                                    [open](const VColorItem &c) { return c.expanded == open; }));
        };
        hold(d->blocks()[0]->arrow(), true);
        d = editorOf<CartDress>(o.page);
        // Looks at the second block because the first was the one held, which shows that the press
        // reached the others as well.
        QTRY_COMPARE(d->blocks()[1]->sizeBox()->height(), d->blocks()[1]->openHeight());
        hold(d->blocks()[1]->arrow(), false);
        // A tap opens one.
        d = editorOf<CartDress>(o.page);
        // A short press changes its own colour only, so the second one must still be closed
        // afterwards.
        drive::press(d->blocks()[0]->arrow());
        QTRY_VERIFY(editorOf<CartDress>(o.page)->colorItems[0].expanded);
        QTRY_COMPARE(d->blocks()[0]->sizeBox()->height(), d->blocks()[0]->openHeight());
        QVERIFY(!d->colorItems[1].expanded);
    }

    // The gift kind shows empty blocks and closes nothing.
    void giftKind() {
        auto bm = newBill(4, kCustomer);
        OpenLine o = openLine(*bm, kJeans);
        CartDress *d = editorOf<CartDress>(o.page);
        // Each size gets 3, so four sizes would make 12. This also opens the colour, which the
        // gift kind must leave open.
        QVERIFY(stepperType(d->blocks()[0]->colorStepper(), QStringLiteral("3")));
        QTRY_COMPARE(o.line->qty, 3.0 * o.line->sizeList.size());
        QVERIFY(editorOf<CartDress>(o.page)->colorItems[0].expanded);
        drive::press(o.page->kindButtons()[1]);
        QTRY_COMPARE(o.line->cartState, 1);
        d = editorOf<CartDress>(o.page);
        // The steppers show the SKUs of the current kind. The sale's quantities are still on the
        // line but do not count here.
        QCOMPARE(d->blocks()[0]->colorStepper()->value(), 0.0);
        QCOMPARE(d->blocks()[0]->sizeSteppers()[0]->value(), 0.0);
        QVERIFY(d->colorItems[0].expanded);
        pressPlus(d->blocks()[0]->sizeSteppers()[0]);
        // The gift becomes a SKU of its own beside those sold: with four sizes the line now has
        // five. It is appended last, and its price is 0.
        QTRY_COMPARE(o.line->skuList.size(), o.line->sizeList.size() + 1);
        QCOMPARE(o.line->skuList.last()->cartState, 1);
        QCOMPARE(o.line->skuList.last()->cartPrice(), 0.0);
    }
};

// The batch kinds go to the batch editors.
class TestCartSheetBatchKinds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void batchKinds() {
        // Declared before the app, so it is destroyed after it and the service outlives its
        // client.
        TestSandbox sb;
        forgetDevice();
        PhoneApp app;
        QVERIFY(app.signIn());
        const int spray = 2180; // batches and expiry
        // Pairs each kind of bill with the editor expected: the stock check, where stock is
        // counted, opens CartBatchIn, and the sale, which takes from stock, opens CartBatchOut.
        for (auto [type, out] : {std::pair{10, false}, std::pair{4, true}}) {
            auto bm = type == 4 ? newBill(4, kCustomer) : newBill(type);
            OpenLine o = openLine(*bm, spray);
            QVERIFY(o.page);
            QCOMPARE(bool(qobject_cast<CartBatchOut *>(o.page->editor())), out);
            QCOMPARE(bool(qobject_cast<CartBatchIn *>(o.page->editor())), !out);
            QVERIFY(drive::shows(o.page, QStringLiteral("保质期：")));
            // The sheet has to be gone before the next round opens a line of another bill in the
            // same app.
            QVERIFY(closeSheet(o.page));
        }
    }
};

KELVO_TEST_CLASS(TestCartNormal);
KELVO_TEST_CLASS(TestCartDress);
KELVO_TEST_CLASS(TestCartSheetBatchKinds);
#include "tst_cart_editors.moc"
