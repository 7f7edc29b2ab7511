#include "lines_fixture.h"
#include "model/bill/rebuy_cart_model.h"
#include "network/net_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QSignalSpy>
#include <QTest>

using namespace billtest;
using namespace linestest;

namespace {

// The goods part of a row of an earlier bill, as the re-buy page hands it over.
BillGoodsData socks() {
    BillGoodsData g;
    g.id = 2160;
    g.name = QStringLiteral("精梳棉船袜");
    g.code = QStringLiteral("W2402");
    g.price = 9.5;
    g.defaultSpecId = 41;
    g.defaultSpecName = QStringLiteral("双");
    g.stockQty = 320;
    return g;
}

BillGoodsData tshirtGoods() {
    BillGoodsData g;
    g.id = 2051;
    g.name = QStringLiteral("男士纯棉圆领T恤");
    g.defaultSpecId = 1;
    g.defaultSpecName = QStringLiteral("件");
    g.specCount = 2;
    g.spec = {spec(1, QStringLiteral("件"), 38.0), spec(2, QStringLiteral("箱"), 720.0, 1, 20)};
    return g;
}

} // namespace

// The cart of the re-buy page: its lines, sums and hand-over to the bill.
class TestRebuyCart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        setFirmDecimals();
        setUser();
    }

    void sums() {
        BM bm;
        bm.typeId = 1;
        CartModel cart(&bm);
        QSignalSpy changed(&cart, &CartModel::changed);
        const auto a = cart.findAddCartGoodsByRowId(tshirtGoods(), 46101);
        GoodsSku *sku = a->addSku(key(1, 21, 11), names("件"));
        sku->price = 10;
        sku->setCartPrice(9);
        sku->setQty(10); // 100 at list price, 90 paid
        const auto b = cart.findAddCartGoodsByRowId(tshirtGoods(), 46102);
        GoodsSku *box = b->addSku(key(2, 21, 11), names("箱"));
        box->price = 50;
        box->setCartPrice(45);
        box->setQty(1); // 20 pieces
        cart.refreshTotal();
        QCOMPARE(txt(cart.total), QString("150"));
        QCOMPARE(txt(cart.cartTotal), QString("135"));
        QCOMPARE(txt(cart.qty), QString("30"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(cart.getCartQtyByRowId(46101), 10.0);
        QCOMPARE(cart.getCartQtyByRowId(46102), 20.0);
        QCOMPARE(cart.getCartQtyByRowId(46103), 0.0);
        QVERIFY(bm.cartGoodsList.isEmpty()); // nothing reaches the bill before saving
    }

    // One earlier line maps to one cart line, which takes an id of this bill:
    // the earlier bill's line id must not replace a line of this bill.
    void rowsGetIdsOfThisBill() {
        BM bm;
        bm.typeId = 4;
        CartGoods &loaded = tshirt(bm);
        loaded.autoId = 46101; // a line read from the service keeps the service's id
        loaded.addSku(key(1, 21, 11), names("件"))->setQty(1);
        CartModel cart(&bm);
        const auto line = cart.findAddCartGoodsByRowId(tshirtGoods(), 46101);
        QCOMPARE(cart.findAddCartGoodsByRowId(tshirtGoods(), 46101), line);
        QVERIFY(line->autoId < 0);
        const auto other = cart.findAddCartGoodsByRowId(tshirtGoods(), 46102);
        QVERIFY(other != line);
        QCOMPARE(other->autoId, line->autoId - 1);
        QCOMPARE(cart.goodsList.first(), other); // newest first
        line->addSku(key(1, 22, 11), names("件"))->setQty(4);
        other->addSku(key(1, 23, 11), names("件"))->setQty(2);

        cart.saveToBill();
        QCOMPARE(bm.cartGoodsList.size(), 3);
        QCOMPARE(bm.cartGoodsList[0].get(), &loaded);
        QCOMPARE(bm.qty, 7.0);
        QCOMPARE(cart.goodsList.size(), 2); // the cart keeps its lines
        cart.saveToBill(); // again: each line replaces itself
        QCOMPARE(bm.cartGoodsList.size(), 3);
    }

    // Single goods change their default-spec SKU; a line without any SKU stays
    // out of the bill, one at quantity 0 goes in.
    void singleGoodsAndSaving() {
        BM bm;
        bm.typeId = 4;
        CartModel cart(&bm);
        cart.updateSingleSkuQty(3, socks());
        QCOMPARE(cart.goodsList.size(), 1);
        const auto line = cart.goodsList.first();
        QCOMPARE(line->skuList.size(), 1);
        QCOMPARE(line->skuList[0]->ids, (std::array<int, 3>{41, 0, 0}));
        QCOMPARE(line->skuList[0]->names[SkuKey::spec], QString("双"));
        QCOMPARE(line->skuList[0]->cartPrice(), 9.5);
        QCOMPARE(cart.cartTotal, 28.5);
        cart.addSingleSkuQty(-1, socks());
        QCOMPARE(line->skuList[0]->qty(), 2.0);
        QCOMPARE(cart.findAddCartSingleGoods(socks()), line);

        BillGoodsData scarf = socks();
        scarf.id = 2170;
        scarf.defaultSpecId = 3;
        scarf.stockQty = 0;
        cart.addSingleSkuQty(-1, scarf); // below 0 is left to the page
        const auto scarfLine = cart.goodsList.first();
        QCOMPARE(scarfLine->skuList[0]->qty(), -1.0);
        QCOMPARE(scarfLine->skuList[0]->diffQty, -1.0);
        cart.addSingleCartGoods(1, *scarfLine);
        QCOMPARE(scarfLine->skuList[0]->qty(), 0.0);
        const auto empty = cart.findAddCartGoodsByRowId(tshirtGoods(), 1);
        cart.saveToBill();
        QCOMPARE(bm.cartGoodsList.size(), 2);
        QVERIFY(!bm.cartGoodsList.contains(empty));
        QCOMPARE(bm.cartTotal, 19.0);
    }

    // Goods picked by id come from the bill's cache or the service; one that
    // cannot be had adds nothing.
    void goodsById() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        bm.typeId = 1;
        bm.tp.id = 301;
        bm.warehouse.id = 1;
        CartModel cart(&bm);
        const auto line = QCoro::waitFor(cart.findAddCartGoods(2051));
        QVERIFY(line);
        QCOMPARE(line->specList[0].price, std::optional<double>(38.0)); // the purchase price
        QCOMPARE(QCoro::waitFor(cart.findAddCartGoods(2051)), line);
        QCOMPARE(nettest::countRequests(sb, "bill/goods/info"), 1);
        ToastRecorder toasts;
        QVERIFY(!QCoro::waitFor(cart.findAddCartGoods(99999)));
        QCOMPARE(cart.goodsList.size(), 1);
        QCOMPARE(toasts.texts(), QStringList{"未能获取货品资料，货品没有添加！"});
        QVERIFY(bm.cartGoodsList.isEmpty());
    }
};

KELVO_TEST_CLASS(TestRebuyCart);
#include "tst_rebuy_cart.moc"
