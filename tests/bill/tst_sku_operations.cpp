/*
 * Exercises the SKUs of a single bill line: looking them up by key, adding them with prices and
 * stock, removing them, sorting them and taking back an item of the selection dialog. A SKU is
 * identified by its spec, size and colour ids together with the line's cart state, so the same key
 * can exist once as normal and once as gift. Most tests start from the fixture's T-shirt line and
 * change its specs, stock or state before the call, because adding a SKU reads them at that
 * moment. Removal comes in two strengths, and the tests show which one also touches the bill.
 */
#include "lines_fixture.h"
#include "model/bill/select_form_items.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QTest>

using namespace billtest;
using namespace linestest;

// Finding, adding, dropping and ordering the SKUs of a line.
class TestSkuOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        setFirmDecimals();
        setUser();
    }

    // A key is completed in the caller's own map; a normal and a gift SKU of
    // one key live side by side and each lookup finds the line's kind.
    void findMatchesKeyAndGiftState() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = tshirt(bm);
        // Missing ids are 0, so this SKU has the key {1, 0, 0} and is a different one from the
        // black M of the same spec.
        GoodsSku *plain = line.addSku(key(1), names("件"));
        GoodsSku *black = line.addSku(key(1, 21, 11), names("件", "M", "黑色"));
        // The line's state decides what addSku creates, so it is switched to gift for one call and
        // back again.
        line.setCartState(1);
        GoodsSku *giftBlack = line.addSku(key(1, 21, 11), names("件", "M", "黑色"));
        line.setCartState(0);

        // A named variable is needed here, as the lookup fills in size 0 and colour 0 and the next
        // check reads the completed map.
        SkuIds onlySpec{{SkuKey::spec, 1}};
        QCOMPARE(line.findSku(onlySpec), plain);
        QCOMPARE(onlySpec, key(1));
        QCOMPARE(line.findSku(key(1, 21, 11)), black);
        QCOMPARE(line.findSkuFromId(1, {.colorId = 11, .sizeId = 21}), black);
        // Without colour or size the lookup takes the first SKU of the spec in list order, here
        // the plain one.
        QCOMPARE(line.findSkuFromId(1), plain); // the first of the spec
        line.setCartState(1);
        QCOMPARE(line.findSku(key(1, 21, 11)), giftBlack);
        // A colour alone narrows the search; the size left out matches whatever size the SKU has.
        QCOMPARE(line.findSkuFromId(1, {.colorId = 11}), giftBlack);
        QCOMPARE(line.findSku(key(1)), nullptr); // no gift of the plain key
        QCOMPARE(line.findSkuFromAutoId(black->autoId), black); // by id, whatever the kind
        SkuIds extra = key(1, 21, 11);
        // A fourth entry makes the map unequal to every three-part key, even though its value is
        // 0.
        extra.insert(3, 0);
        QCOMPARE(line.findSku(extra), nullptr);
        QCOMPARE(line.findSkuFromId(1, {.colorId = 12}), nullptr);

        line.setCartState(0);
        // The existing SKU is returned and the list stays at 3; on a gift line the same call would
        // have to look for the gift.
        QCOMPARE(line.findAddSku(key(1, 21, 11), names("件", "M", "黑色")), black);
        QCOMPARE(line.skuList.size(), 3);
        // New SKUs are numbered downwards from -1 in the order they were added, normal and gift in
        // one sequence.
        QCOMPARE(plain->autoId, -1);
        QCOMPARE(black->autoId, -2);
        QCOMPARE(giftBlack->autoId, -3);
    }

    // A new SKU takes price, discount, unit rate and stock of its spec; a gift
    // keeps price 0; a zero price is pointed out by the bill's kind of price.
    void addSku_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("gift");
        QTest::addColumn<bool>("newGoods");
        QTest::addColumn<int>("specId");
        QTest::addColumn<int>("sizeId");
        QTest::addColumn<int>("colorId");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cartPrice");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("unitRate");
        QTest::addColumn<QString>("stockQty");
        QTest::addColumn<QString>("toast");
        const QString none;
        // 60 at the spec's discount of 0.9 gives the 54 to be paid; 24 is the stock of this very
        // size and colour.
        QTest::newRow("sale at the spec's discount") << 4 << false << false << 1 << 21 << 11 << "60" << "54" << "0.9"
                                                     << "1" << "24" << none;
        // The list price stays 60 and just the price paid becomes 0, so the gift's discount is 0
        // and no hint about a zero price appears.
        QTest::newRow("gift ignores the discount") << 4 << true << false << 1 << 21 << 11 << "60" << "0" << "0"
                                                   << "1" << "24" << none;
        QTest::newRow("box of 20, no stock") << 4 << false << false << 2 << 21 << 11 << "1150" << "1150" << "1"
                                             << "20" << "0" << none;
        QTest::newRow("price rounded half away") << 4 << false << false << 33 << 0 << 0 << "12.35" << "12.35" << "1"
                                                 << "1" << "0" << none;
        // The three rows with spec 34 differ in bill type alone, and the hint names the price to
        // match: selling price for 4, purchase price for 1, cost price for 7.
        QTest::newRow("zero price on a sale") << 4 << false << false << 34 << 0 << 0 << "0" << "0" << "1" << "1" << "0"
                                              << "提示：男士纯棉圆领T恤每袋的销售单价为0";
        QTest::newRow("zero price on a purchase") << 1 << false << false << 34 << 0 << 0 << "0" << "0" << "1" << "1"
                                                  << "0" << "提示：男士纯棉圆领T恤每袋的进货单价为0";
        QTest::newRow("zero price on a transfer") << 7 << false << false << 34 << 0 << 0 << "0" << "0" << "1" << "1"
                                                  << "0" << "提示：男士纯棉圆领T恤每袋的成本单价为0";
        // The same zero price as above, but goods marked as new raise no hint.
        QTest::newRow("zero price of new goods") << 4 << false << true << 34 << 0 << 0 << "0" << "0" << "1" << "1"
                                                 << "0" << none;
        // An unknown spec still yields a SKU, with price 0, discount 1 and unit rate 1; the toast
        // reports the failed look-up instead of the zero price.
        QTest::newRow("spec not offered") << 4 << false << false << 99 << 0 << 0 << "0" << "0" << "1" << "1" << "0"
                                          << "规格查找失败！";
    }
    void addSku() {
        QFETCH(int, typeId);
        QFETCH(bool, gift);
        QFETCH(bool, newGoods);
        QFETCH(int, specId);
        QFETCH(int, sizeId);
        QFETCH(int, colorId);
        QFETCH(QString, toast);
        ToastRecorder toasts;
        BM bm;
        bm.typeId = typeId;
        CartGoods &line = tshirt(bm);
        // Spec 33 has a third decimal to be rounded away, and spec 34 has no price at all, which
        // ends up as 0.
        line.specList << spec(33, "条", 12.345) << spec(34, "袋", std::nullopt);
        line.newGoods = newGoods;
        line.setCartState(gift ? 1 : 0);
        // The colour name is left out on purpose; the check below expects it to be empty.
        GoodsSku *sku = line.addSku(key(specId, sizeId, colorId), names("件", "M"));
        QTEST(txt(sku->price), "price");
        QTEST(txt(sku->cartPrice()), "cartPrice");
        QTEST(txt(sku->discount()), "discount");
        QTEST(txt(sku->unitRate), "unitRate");
        QTEST(txt(sku->stockQty), "stockQty");
        QCOMPARE(sku->cartState, gift ? 1 : 0);
        QCOMPARE(sku->ids, (std::array<int, 3>{specId, sizeId, colorId}));
        QCOMPARE(sku->names[SkuKey::size], QString("M"));
        QCOMPARE(sku->names[SkuKey::color], QString()); // not given: empty
        QCOMPARE(toasts.texts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        // The position is checked for the zero-price hints alone, which share this opening word.
        if (toast.startsWith("提示"))
            QCOMPARE(toasts.shown[0].position, ToastPosition::bottom());
    }

    // Dropping a SKU clears its batches and serial numbers; the last one takes
    // the line off the bill and its goods record out of the cache.
    void deleteSkus() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = tshirt(bm);
        BillGoodsData cached;
        cached.id = 2051;
        bm.goodsInfoList.append(cached);
        bm.promoteTips = QStringLiteral("满300减30");
        // The last deletion takes the line off the bill's list. This pointer keeps the object
        // alive, so that the reference used throughout the test stays valid.
        const std::shared_ptr<CartGoods> held = bm.cartGoodsList.first();
        GoodsSku *black = line.addSku(key(1, 21, 11), names("件"));
        black->setQty(2);
        black->snList = {"SN1"};
        black->findAddBatch("B1", "2024-05-01")->setQty(2);
        // Holding the SKU allows a look at its batches and serial numbers after it has left the
        // line.
        const std::shared_ptr<GoodsSku> blackHeld = line.skuList.first();
        line.addSku(key(1, 22, 11), names("件"))->setQty(3);

        line.deleteSkuMap(key(1, 23, 13)); // no such SKU: nothing happens
        QCOMPARE(line.skuList.size(), 2);
        // The order in which the ids are written does not matter, since the map compares by key.
        line.deleteSkuMap(SkuIds{{SkuKey::spec, 1}, {SkuKey::size, 21}, {SkuKey::color, 11}});
        QCOMPARE(line.skuList.size(), 1);
        QVERIFY(blackHeld->batchs.isEmpty());
        QVERIFY(blackHeld->snList.isEmpty());
        // Another SKU remains, so the line stays on the bill and the goods record stays in the
        // cache.
        QCOMPARE(bm.cartGoodsList.size(), 1);
        QCOMPARE(bm.goodsInfoList.size(), 1);

        GoodsSku *white = line.addSku(key(1, 21, 12), names("件"));
        // removeSku takes the SKU out of the line and does no more; compare deleteSku at the end
        // of this test.
        line.removeSku(white);
        line.removeSku(line.skuList.first().get());
        QVERIFY(line.skuList.isEmpty());
        QCOMPARE(bm.cartGoodsList.size(), 1); // taken out only: the empty line stays

        GoodsSku *last = line.addSku(key(1, 21, 12), names("件"));
        last->setQty(5);
        // Brings the bill's quantity to 5 first, so the 0 at the end proves that deleteSku totals
        // the bill again by itself.
        bm.refreshTotal();
        QCOMPARE(bm.qty, 5.0);
        line.deleteSku(last);
        QVERIFY(bm.cartGoodsList.isEmpty());
        QVERIFY(bm.goodsInfoList.isEmpty());
        // The promotion text goes along with the last line.
        QCOMPARE(bm.promoteTips, QString());
        QCOMPARE(bm.qty, 0.0);
    }

    void sortBySpecColourSize() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = addLine(bm);
        // Ids stand as {spec, size, colour}, but sorting goes by spec, colour, size. So {1, 0, 9}
        // comes after {1, 7, 2}: colour 9 is behind colour 2, although its size is smaller.
        const QList<std::array<int, 3>> given{{2, 0, 1}, {1, 7, 2}, {1, 0, 9}, {1, 5, 2}, {2, 3, 1}};
        for (const auto &ids : given) {
            // Built directly and not through addSku, so the ids can be arbitrary and the list
            // keeps the given order until it is sorted.
            auto sku = std::make_shared<GoodsSku>(&line);
            sku->ids = ids;
            line.skuList.append(sku);
        }
        line.sortSkuList();
        QList<std::array<int, 3>> order;
        for (const auto &sku : line.skuList)
            order << sku->ids;
        // {spec, size, colour}
        QCOMPARE(order, (QList<std::array<int, 3>>{{1, 5, 2}, {1, 7, 2}, {1, 0, 9}, {2, 0, 1}, {2, 3, 1}}));
    }

    void stockLookups() {
        BM bm;
        CartGoods &line = tshirt(bm);
        // Two entries for one SKU tell the lookups apart: getStockQty returns the first, 24, while
        // getGoodsSkuStock adds both up to 28.
        line.stockList << stock(1, 21, 11, 4); // a second entry of the same SKU
        // The arguments run colour, size, spec, the reverse of key(); all are plain integers, so a
        // mix-up would still compile.
        QCOMPARE(line.getStockQty(11, 21, 1), 24.0);
        QCOMPARE(line.getGoodsSkuStock(key(1, 21, 11)), 28.0);
        SkuIds partial{{SkuKey::spec, 2}};
        // No stock entry means 0, and the partial map is completed in place just as findSku does
        // it.
        QCOMPARE(line.getGoodsSkuStock(partial), 0.0);
        QCOMPARE(partial, key(2));
        QCOMPARE(line.getStockQty(13, 21, 1), 0.0);
        QCOMPARE(CartGoods::getSkuTypeName(SkuKey::spec), QString("规格"));
        QCOMPARE(CartGoods::getSkuTypeName(SkuKey::size), QString("尺码"));
        QCOMPARE(CartGoods::getSkuTypeName(SkuKey::color), QString("颜色"));
        QCOMPARE(CartGoods::getSkuTypeName(3), QString());
    }

    void singleSku_data() {
        QTest::addColumn<int>("specs");
        QTest::addColumn<int>("colors");
        QTest::addColumn<int>("sizes");
        QTest::addColumn<QString>("tracked"); // b batch, e expiry, s serial
        QTest::addColumn<bool>("single");
        // The one row that counts as single; each later row changes one thing from it, so a
        // failure points to the condition concerned.
        QTest::newRow("one spec") << 1 << 0 << 0 << "" << true;
        QTest::newRow("two specs") << 2 << 0 << 0 << "" << false;
        QTest::newRow("colours") << 1 << 2 << 0 << "" << false;
        QTest::newRow("sizes") << 1 << 0 << 3 << "" << false;
        QTest::newRow("batches") << 1 << 0 << 0 << "b" << false;
        QTest::newRow("expiry") << 1 << 0 << 0 << "e" << false;
        QTest::newRow("serials") << 1 << 0 << 0 << "s" << false;
    }
    void singleSku() {
        QFETCH(int, specs);
        QFETCH(int, colors);
        QFETCH(int, sizes);
        QFETCH(QString, tracked);
        BM bm;
        CartGoods &line = addLine(bm);
        line.specCount = specs;
        line.colorCount = colors;
        line.sizeCount = sizes;
        // One text column stands for three flags, with a letter for each kind of tracking.
        line.batchState = tracked.contains('b');
        line.expState = tracked.contains('e');
        line.snState = tracked.contains('s');
        QTEST(line.isSingleSku(), "single");
    }

    // One item of the spec or colour × size dialog posted back to the line.
    void postItem_data() {
        QTest::addColumn<double>("onLine"); // quantity of the SKU before; -1: none
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("batchCode");
        QTest::addColumn<int>("skus");
        QTest::addColumn<QString>("skuQty");
        QTest::addColumn<QString>("cartPrice");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("diffQty");
        QTest::addColumn<int>("batches");
        // The SKU's stock is 24, so diffQty is 3 - 24 = -21, and the discount follows from the
        // posted price: 48 / 60 = 0.8.
        QTest::newRow("new SKU") << -1.0 << 3.0 << 48.0 << "" << 1 << "3" << "48" << "0.8" << "-21" << 0;
        QTest::newRow("no SKU, quantity 0") << -1.0 << 0.0 << 48.0 << "" << 0 << "" << "" << "" << "" << 0;
        // A batch code does not make a SKU come into being when the quantity is 0.
        QTest::newRow("no SKU, quantity 0, a batch") << -1.0 << 0.0 << 48.0 << "B1" << 0 << "" << "" << "" << "" << 0;
        // An unchanged quantity must not end the work early: the price still goes from 54 to 57, a
        // discount of 57 / 60 = 0.95.
        QTest::newRow("same quantity re-prices") << 2.0 << 2.0 << 57.0 << "" << 1 << "2" << "57" << "0.95" << "-22"
                                                 << 0;
        QTest::newRow("new quantity") << 2.0 << 5.0 << 54.0 << "" << 1 << "5" << "54" << "0.9" << "-19" << 0;
        QTest::newRow("quantity 0 takes it out") << 2.0 << 0.0 << 54.0 << "" << 0 << "" << "" << "" << "" << 0;
        QTest::newRow("with a batch") << -1.0 << 4.0 << 60.0 << "B1" << 1 << "4" << "60" << "1" << "-20" << 1;
    }
    void postItem() {
        QFETCH(double, onLine);
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(QString, batchCode);
        BM bm;
        bm.typeId = 4;
        CartGoods &line = tshirt(bm);
        // -1 stands for no SKU at all, which differs from one on the line at quantity 0.
        if (onLine >= 0)
            line.addSku(key(1, 21, 11), names("件", "M", "黑色"))->setQty(onLine);
        StockGoodsBatchData inStock;
        inStock.id = 7001;
        inStock.code = QStringLiteral("B1");
        inStock.prodDate = QStringLiteral("2024-03-15");
        // The batch has its own stock, unlike the 24 of the SKU, so the two differences cannot be
        // confused.
        inStock.qty = 2.5;
        inStock.inputQty = 0.0;
        line.batchStockList = {inStock};
        BillGoodsItem item;
        item.ids = key(1, 21, 11);
        item.names = names("件", "M", "黑色");
        item.qty = qty;
        item.price = price;
        item.batchCode = batchCode;
        item.prodDate = batchCode.isEmpty() ? QString() : QStringLiteral("2024-03-15");
        line.postBillGoodsItem(item);
        QTEST(int(line.skuList.size()), "skus");
        // Unlike deleteSku, posting quantity 0 for the last SKU leaves the empty line on the bill.
        QCOMPARE(bm.cartGoodsList.size(), 1); // the line stays, even empty
        // Rows that end without a SKU have empty texts as expected values, and there is nothing to
        // compare them with.
        if (line.skuList.isEmpty())
            return;
        const GoodsSku &sku = *line.skuList.first();
        QTEST(txt(sku.qty()), "skuQty");
        QTEST(txt(sku.cartPrice()), "cartPrice");
        QTEST(txt(sku.discount()), "discount");
        QTEST(txt(sku.diffQty), "diffQty");
        QTEST(int(sku.batchs.size()), "batches");
        if (!sku.batchs.isEmpty()) {
            QCOMPARE(sku.batchs[0]->qty(), qty);
            QCOMPARE(sku.batchs[0]->stockQty, 2.5);
            // The batch's difference is taken from its own stock, 4 - 2.5 = 1.5, while the SKU's
            // is 4 - 24 = -20.
            QCOMPARE(sku.batchs[0]->diffQty, 1.5);
        }
    }
};

KELVO_TEST_CLASS(TestSkuOperations);
#include "tst_sku_operations.moc"
