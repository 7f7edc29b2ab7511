/*
 * Checks the items that BillGoodsItem::initSkuList builds from a bill line for the spec and colour
 * × size dialogs, and what postBillGoodsItem does when they go back. Building combines the line's
 * specs, colours and sizes and fills each item from the matching SKU or else from the spec.
 * Posting writes quantity and price into the line's SKUs. The line's cart state decides in both
 * directions whether normal or gift SKUs are meant, so tests set it before they build or post.
 */
#include "lines_fixture.h"
#include "model/bill/select_form_items.h"
#include "support/test_registry.h"

#include <QTest>

using namespace billtest;
using namespace linestest;

namespace {

// {spec, size, colour} of items.
using Keys = QList<std::array<int, 3>>;

// Plain arrays let QCOMPARE check order and ids in one go, whatever else the items carry.
Keys keysOf(const QList<BillGoodsItem> &items) {
    Keys out;
    for (const auto &i : items)
        out << std::array<int, 3>{i.ids[SkuKey::spec], i.ids[SkuKey::size], i.ids[SkuKey::color]};
    return out;
}

// The items are built once before the first is posted, so the loop runs over a fixed list while
// the line's SKUs may change.
void postAll(CartGoods &line) {
    for (const BillGoodsItem &item : BillGoodsItem::initSkuList(line))
        line.postBillGoodsItem(item);
}

} // namespace

// The items of the desktop spec and colour × size dialogs.
class TestSelectFormItems : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        setFirmDecimals();
        setUser();
    }

    void itemOrder_data() {
        QTest::addColumn<int>("specs");
        QTest::addColumn<int>("colors");
        QTest::addColumn<int>("sizes");
        QTest::addColumn<int>("count");
        QTest::addColumn<Keys>("first");
        // Size runs fastest, then colour, then spec: the fifth key is the first size of the second
        // colour. The count is 2 × 3 × 4 = 24.
        QTest::newRow("2 specs, 3 colours, 4 sizes")
            << 2 << 3 << 4 << 24 << Keys{{1, 21, 11}, {1, 22, 11}, {1, 23, 11}, {1, 24, 11}, {1, 21, 12}};
        // A dimension without entries gives id 0 and does not multiply the count, so two specs
        // alone make two items.
        QTest::newRow("specs only") << 2 << 0 << 0 << 2 << Keys{{1, 0, 0}, {2, 0, 0}};
        QTest::newRow("colours only") << 1 << 3 << 0 << 3 << Keys{{1, 0, 11}, {1, 0, 12}, {1, 0, 13}};
        QTest::newRow("sizes only") << 2 << 0 << 2 << 4 << Keys{{1, 21, 0}, {1, 22, 0}, {2, 21, 0}};
    }
    void itemOrder() {
        QFETCH(int, specs);
        QFETCH(int, colors);
        QFETCH(int, sizes);
        QFETCH(Keys, first);
        BM bm;
        CartGoods &line = tshirt(bm);
        line.specList = line.specList.mid(0, specs);
        line.colorList = line.colorList.mid(0, colors);
        // The fixture line brings three sizes; the row with four gets its last one, id 24, added
        // below.
        line.sizeList = line.sizeList.mid(0, std::min<qsizetype>(sizes, 3));
        if (sizes == 4)
            line.sizeList << named<BillGoodsDataSize>(24, QStringLiteral("XXL"));
        const QList<BillGoodsItem> items = BillGoodsItem::initSkuList(line);
        QTEST(int(items.size()), "count");
        QCOMPARE(keysOf(items).mid(0, first.size()), first);
        // Just the row with specs only gets here, and its two items make index 1 valid.
        if (colors == 0 && sizes == 0) {
            QCOMPARE(items[1].names[SkuKey::spec], QString("箱"));
            QCOMPARE(items[1].names[SkuKey::color], QString());
            QCOMPARE(items[1].names[SkuKey::size], QString());
        }
    }

    // An item of a SKU on the line shows its quantity and its current price;
    // other items the spec's price and no quantity; every item its stock.
    void itemsCarryTheLine() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = tshirt(bm);
        // A third decimal shows that the item's price is rounded: 1150.005 is expected as 1150.01.
        line.specList[1].price = 1150.005;
        GoodsSku *black = line.addSku(key(1, 21, 11), names("件", "M", "黑色"));
        black->setQty(3);
        const QList<BillGoodsItem> items = BillGoodsItem::initSkuList(line);
        // 2 specs × 3 colours × 3 sizes. An item's index is spec × 9 + colour × 3 + size, each
        // counted from 0, so index 4 is the second colour in the second size and index 9 opens the
        // second spec.
        QCOMPARE(items.size(), 18);
        const BillGoodsItem &m = items[0];
        QCOMPARE(m.ids, key(1, 21, 11));
        QCOMPARE(m.names, names("件", "M", "黑色"));
        QCOMPARE(m.qty, 3.0);
        // The SKU on the line has its discounted price, 60 × 0.9 = 54; the white item below has no
        // SKU and shows the full 60.
        QCOMPARE(txt(m.price), QString("54"));
        QCOMPARE(m.stockQty, 24.0);
        const BillGoodsItem &whiteL = items[4];
        QCOMPARE(whiteL.ids, key(1, 22, 12));
        QCOMPARE(whiteL.qty, 0.0);
        QCOMPARE(txt(whiteL.price), QString("60"));
        QCOMPARE(whiteL.stockQty, 26.0);
        const BillGoodsItem &box = items[9];
        QCOMPARE(box.ids, key(2, 21, 11));
        QCOMPARE(txt(box.price), QString("1150.01"));
        QCOMPARE(box.stockQty, 0.0);
    }

    // Saving the dialog unchanged leaves every price, discount and amount as it was.
    void unchangedDialogKeepsDiscounts() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = tshirt(bm);
        GoodsSku *a = line.addSku(key(1, 21, 11), names("件", "M", "黑色"));
        a->setQty(3);
        GoodsSku *b = line.addSku(key(2, 22, 13), names("箱", "L", "藏青"));
        b->setQty(1);
        // 999.5 of 1150 is a discount of 0.869…, shown as 0.87. Working the price out again from
        // 0.87 would give 1000.5, so this SKU reveals a price that does not survive posting.
        b->setCartPrice(999.5);
        line.setCartState(1);
        GoodsSku *gift = line.addSku(key(1, 22, 12), names("件", "L", "白色"));
        gift->setQty(1);
        line.setCartState(0);
        bm.refreshTotal();
        // List prices: 3 × 60 + 1150 + 60 for the gift = 1390. Paid: 3 × 54 + 999.5 + 0 = 1161.5.
        QCOMPARE(txt(bm.total), QString("1390"));
        QCOMPARE(txt(bm.cartTotal), QString("1161.5"));

        // The line is back in its normal state, so the item with the gift's key is posted with
        // quantity 0 and must leave the gift SKU alone.
        postAll(line);
        QCOMPARE(line.skuList.size(), 3);
        QCOMPARE(txt(a->cartPrice()), QString("54"));
        QCOMPARE(txt(a->discount()), QString("0.9"));
        QCOMPARE(txt(b->cartPrice()), QString("999.5"));
        QCOMPARE(txt(b->discount()), QString("0.87"));
        QCOMPARE(txt(gift->cartPrice()), QString("0"));
        bm.refreshTotal();
        QCOMPARE(txt(bm.total), QString("1390"));
        QCOMPARE(txt(bm.cartTotal), QString("1161.5"));
        QCOMPARE(txt(bm.discountTotal), QString("-228.5"));
    }

    // On a gift line only its gifts are found; a gift added through the dialog
    // stays free.
    void giftLineItems() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = tshirt(bm);
        line.addSku(key(1, 21, 11), names("件", "M", "黑色"))->setQty(5);
        line.setCartState(1);
        QList<BillGoodsItem> items = BillGoodsItem::initSkuList(line);
        QCOMPARE(items[0].qty, 0.0); // the normal SKU of that key is not the gift's
        QCOMPARE(items[0].price, 0.0);
        items[0].qty = 2;
        line.postBillGoodsItem(items[0]);
        // Posting adds a second SKU beside the normal one of the same key instead of changing that
        // one.
        QCOMPARE(line.skuList.size(), 2);
        const GoodsSku &gift = *line.skuList[1];
        QCOMPARE(gift.cartState, 1);
        QCOMPARE(gift.qty(), 2.0);
        // The gift keeps the spec's list price, although its item was posted with price 0; what is
        // paid stays 0.
        QCOMPARE(gift.price, 60.0);
        QCOMPARE(gift.cartPrice(), 0.0);
        QCOMPARE(BillGoodsItem::initSkuList(line)[0].qty, 2.0);
    }
};

KELVO_TEST_CLASS(TestSelectFormItems);
#include "tst_select_form_items.moc"
