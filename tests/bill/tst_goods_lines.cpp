#include "lines_fixture.h"
#include "network/net_fixture.h"
#include "sandbox_stock.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QTest>

using namespace billtest;
using namespace linestest;

namespace {

const QString kNoGoods = QStringLiteral("未能获取货品资料，货品没有添加！");

// A sale to the demo wholesale customer (price level 3, discount 0.9) out of the main warehouse.
void saleToWholesaler(BM &bm) {
    bm.typeId = 4;
    bm.tp.id = 2;
    bm.tp.levelId = 3;
    bm.warehouse.id = 1;
    bm.warehouse.name = QStringLiteral("总仓");
}

int infoCalls(TestSandbox &sb) { return nettest::countRequests(sb, QStringLiteral("bill/goods/info")); }

std::shared_ptr<CartGoods> add(BM &bm, int goodsId, bool expand = false, int autoId = 0) {
    return QCoro::waitFor(bm.findAddGoods(expand, autoId, goodsId));
}


} // namespace

// Goods lines of the bill: fetched once per goods, built, added, found, replaced and dropped.
class TestGoodsLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        setFirmDecimals();
        setUser();
    }
    void cleanup() { CartGoods::showCartSheet = nullptr; }

    // Two lines of one goods: ids -1 and -2, one request; the line carries the
    // record's prices, stock and choice lists for this bill.
    void goodsFetchedOncePerBill() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        saleToWholesaler(bm);
        const auto first = add(bm, 2051);
        QCOMPARE(sent(sb, "id"), QString("2051"));
        QCOMPARE(sent(sb, "bill_type_id"), QString("4"));
        QCOMPARE(sent(sb, "level_id"), QString("3"));
        QCOMPARE(sent(sb, "tp_id"), QString("2"));
        QCOMPARE(sent(sb, "whse_id"), QString("1"));
        const auto second = add(bm, 2051);
        QCOMPARE(infoCalls(sb), 1);
        QCOMPARE(bm.goodsInfoList.size(), 1);
        QCOMPARE(first->autoId, -1);
        QCOMPARE(second->autoId, -2);
        QCOMPARE(bm.cartGoodsList.size(), 2);
        QCOMPARE(bm.lastAutoId, -2);

        const CartGoods &line = *first;
        QCOMPARE(line.id, 2051);
        QCOMPARE(line.name, QString("男士纯棉圆领T恤"));
        QCOMPARE(line.code, QString("T2401"));
        QCOMPARE(line.unitName, QString("件"));
        QCOMPARE(line.unitType, 3);
        QCOMPARE(line.stockQty, 148.0);
        QCOMPARE(line.discount, 0.9);
        QCOMPARE(line.defPrice, 69.0);
        QCOMPARE(line.whseId, std::optional<int>(1));
        QCOMPARE(line.levelId, std::optional<int>(3));
        QCOMPARE(line.defaultSpecId, std::optional<int>(1));
        QCOMPARE(line.specCount, 2);
        QCOMPARE(line.colorList.size(), 3);
        QCOMPARE(line.sizeList.size(), 3);
        QCOMPARE(line.stockList.size(), 6);
        QCOMPARE(line.specList.size(), 2);
        QCOMPARE(line.specList[1].unitRate, std::optional<double>(20.0));
        QVERIFY(line.skuList.isEmpty());

        // Priced for the partner: the wholesale price at its discount.
        GoodsSku *sku = first->addSku(key(1, 22, 12), names("件", "L", "白色"));
        sku->setQty(2);
        bm.refreshTotal();
        QCOMPARE(sku->cartPrice(), 54.0);
        QCOMPARE(sku->stockQty, 26.0);
        QCOMPARE(txt(bm.cartTotal), QString("108"));
        QCOMPARE(txt(bm.total), QString("120"));
    }

    // Dropping a line by id keeps the goods record; dropping it as a line lets
    // the next line fetch fresh prices and stock (which a saved bill moved).
    void cacheLivesWithTheLines() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        saleToWholesaler(bm);
        const auto a = add(bm, 2051);
        bm.deleteCartGoodsFromAutoId(a->autoId);
        QVERIFY(bm.cartGoodsList.isEmpty());
        const auto b = add(bm, 2051);
        QCOMPARE(infoCalls(sb), 1);
        QCOMPARE(b->autoId, -2); // ids are never reused

        SandboxStock::of(sb.server()).add({1, 2051, 1, 21, 11}, -4);
        bm.deleteCartGoods(b.get());
        QVERIFY(bm.goodsInfoList.isEmpty());
        const auto c = add(bm, 2051);
        QCOMPARE(infoCalls(sb), 2);
        QCOMPARE(c->stockQty, 144.0);
        QCOMPARE(c->getStockQty(11, 21, 1), 20.0);
    }

    // A posted bill moves base units; the look-ups answer in each spec's units.
    void savedBillsMoveTheStock() {
        TestSandbox sb;
        nettest::signIn(sb);
        SandboxStock &stock = SandboxStock::of(sb.server());
        stock.moveBase({1, 2053, 35, 22, 11}, -5); // one pack of five hoodies out
        stock.moveBase({1, 2180, 51}, -6, "HL240820", "2024-08-20");
        BM bm;
        saleToWholesaler(bm);
        const auto hoodie = add(bm, 2053);
        QCOMPARE(hoodie->getStockQty(11, 22, 35), 1.0);
        QCOMPARE(hoodie->stockQty, 73.0);
        const auto spray = add(bm, 2180);
        QCOMPARE(spray->stockQty, 150.0); // 78 bottles and 3 boxes of 24
        const auto batches = QCoro::waitFor(spray->loadGoodsBatchInfo(1));
        QCOMPARE(batches.size(), 3);
        QCOMPARE(*batches[1].qty, 42.0);
    }

    // A goods sold in one unit comes without spec and stock lists: the line
    // offers its default spec and one stock row; without a partner the level
    // goes empty and no partner is sent.
    void oneUnitGoods() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        bm.typeId = 7;
        bm.warehouse.id = 1;
        const auto line = add(bm, 2160);
        QVERIFY(line);
        QVERIFY(sb.server().requests().last().hasQuery("level_id"));
        QCOMPARE(sent(sb, "level_id"), QString());
        QVERIFY(!sb.server().requests().last().hasQuery("tp_id"));
        QCOMPARE(line->specList.size(), 1);
        const BillGoodsDataSpec &spec = line->specList[0];
        QCOMPARE(*spec.id, 41);
        QCOMPARE(spec.name, QString("双"));
        QCOMPARE(spec.price, std::optional<double>(4.2)); // cost on a transfer
        QCOMPARE(spec.discount, std::optional<double>(1.0));
        QCOMPARE(spec.unitRate, std::optional<double>(1.0));
        QCOMPARE(line->stockList.size(), 1);
        QCOMPARE(line->stockList[0].specId, std::optional<int>(41));
        QCOMPARE(line->stockList[0].sizeId, std::optional<int>(0));
        QCOMPARE(line->stockList[0].colorId, std::optional<int>(0));
        QCOMPARE(line->stockList[0].qty, 320.0);
        QVERIFY(line->isSingleSku());
        QCOMPARE(line->addSku(key(41), names("双"))->stockQty, 320.0);
    }

    // The line of an id and kind is refreshed from its goods record; a plain
    // line is returned as it is; a product line is not the material line of
    // the same id.
    void findAddGoodsFindsByIdAndKind() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        bm.typeId = 11;
        bm.warehouse.id = 1;
        bm.setWarehouseEx(bm.warehouse);
        const auto material = add(bm, 2051);
        material->specList.clear();
        material->colorList.clear();
        QCOMPARE(add(bm, 2051, false, material->autoId), material);
        QCOMPARE(material->specList.size(), 2); // fresh lists
        QCOMPARE(material->colorList.size(), 3);

        const auto product = add(bm, 2051, true, material->autoId);
        QVERIFY(product != material);
        QVERIFY(product->expand);
        QCOMPARE(product->autoId, -2);
        QCOMPARE(product->whseExId, std::optional<int>(1));

        const auto socks = add(bm, 2160);
        const int calls = int(sb.server().requests().size());
        socks->specList.clear();
        QCOMPARE(add(bm, 2160, false, socks->autoId), socks);
        QCOMPARE(int(sb.server().requests().size()), calls); // a plain line: no fetch, no change
        QVERIFY(socks->specList.isEmpty());
        QCOMPARE(bm.cartGoodsList.size(), 3);
    }

    // A goods that cannot be had makes no line: the user is told, nothing is
    // added, cached or counted; a line being refreshed keeps its lists.
    void failedFetchAddsNothing_data() {
        QTest::addColumn<int>("goodsId");
        QTest::addColumn<QString>("failure"); // how the service answers
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("unknown goods") << 99999 << "" << QStringList{kNoGoods};
        QTest::newRow("refused") << 2051 << "refuse" << QStringList{"货品已停用", kNoGoods};
        QTest::newRow("connection lost") << 2051 << "drop" << QStringList{};
    }
    void failedFetchAddsNothing() {
        QFETCH(int, goodsId);
        QFETCH(QString, failure);
        QFETCH(QStringList, toasts);
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        saleToWholesaler(bm);
        if (failure == "refuse")
            sb.server().answerNext("GET", "bill/goods/info", SandboxReply::refusal("货品已停用"));
        if (failure == "drop")
            sb.server().dropNext("GET", "bill/goods/info");
        ToastRecorder shown;
        QVERIFY(!add(bm, goodsId));
        QVERIFY(bm.cartGoodsList.isEmpty());
        QVERIFY(bm.goodsInfoList.isEmpty());
        QCOMPARE(bm.lastAutoId, 0);
        if (failure == "drop") {
            QCOMPARE(shown.shown.size(), 2); // the transport's own message, then ours
            QCOMPARE(shown.shown.last().text, kNoGoods);
        } else {
            QCOMPARE(shown.texts(), toasts);
        }

        // A line already on the bill keeps its lists when its refresh fails.
        CartGoods &line = tshirt(bm);
        line.autoId = -7;
        sb.server().answerNext("GET", "bill/goods/info", SandboxReply::refusal("货品已停用"));
        QCOMPARE(add(bm, 2051, false, -7).get(), &line);
        QCOMPARE(line.specList.size(), 2);
        QCOMPARE(line.stockList.size(), 6);
    }

    void addReplaceFindDelete() {
        BM bm;
        bm.typeId = 4;
        CartGoods &a = tshirt(bm);
        CartGoods &b = tshirt(bm);
        GoodsSku *sku = b.addSku(key(1, 21, 11), names("件"));
        QCOMPARE(bm.findSkuFromId(b.autoId, sku->autoId), sku);
        QCOMPARE(bm.findSkuFromId(b.autoId, -9), nullptr);
        QCOMPARE(bm.findSkuFromId(-9, sku->autoId), nullptr);

        auto replacement = std::make_shared<CartGoods>(&bm, a.autoId);
        bm.addCartGoods(replacement);
        QCOMPARE(bm.cartGoodsList.size(), 2);
        QCOMPARE(bm.cartGoodsList.first(), replacement); // in place
        auto fresh = std::make_shared<CartGoods>(&bm);
        bm.addCartGoods(fresh);
        QCOMPARE(bm.cartGoodsList.last(), fresh);

        bm.promoteTips = QStringLiteral("满300减30");
        bm.deleteCartGoodsFromAutoId(-99);
        QCOMPARE(bm.cartGoodsList.size(), 3);
        QCOMPARE(bm.promoteTips, QString());
        sku->setQty(2);
        bm.refreshTotal();
        QCOMPARE(bm.qty, 2.0);
        const std::shared_ptr<CartGoods> held = bm.cartGoodsList[1];
        bm.deleteCartGoodsFromAutoId(b.autoId);
        QVERIFY(held->skuList.isEmpty());
        QCOMPARE(bm.cartGoodsList.size(), 2);
        QCOMPARE(bm.qty, 0.0);
    }

    // The goods search asks for the partner and the warehouse before it calls.
    void goodsSearchNeedsPartnerAndWarehouse_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("partner");
        QTest::addColumn<bool>("warehouse");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("duration");
        QTest::newRow("sale") << 4 << false << true << "为了带入货品报价，请先选择客户！" << 2000;
        QTest::newRow("purchase") << 1 << false << true << "为了带入货品报价，请先选择供应商！" << 2000;
        QTest::newRow("no warehouse") << 4 << true << false << "为了查看库存数量，必须选择仓库!" << 2500;
        QTest::newRow("transfer without warehouse") << 7 << false << false << "为了查看库存数量，必须选择仓库!" << 2500;
    }
    void goodsSearchNeedsPartnerAndWarehouse() {
        QFETCH(int, typeId);
        QFETCH(bool, partner);
        QFETCH(bool, warehouse);
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        bm.typeId = typeId;
        if (partner)
            bm.tp.id = 2;
        if (warehouse)
            bm.warehouse.id = 1;
        ToastRecorder toasts;
        QVERIFY(QCoro::waitFor(bm.loadSelectGoodsList(20, {.q = QStringLiteral("男士纯棉")})).isEmpty());
        QCOMPARE(nettest::countRequests(sb, "bill/goods/list"), 0);
        QCOMPARE(toasts.shown.size(), 1);
        QTEST(toasts.shown[0].text, "toast");
        QTEST(toasts.shown[0].durationMs, "duration");
    }

    void goodsSearch() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        saleToWholesaler(bm);
        Firm::config->openBatch = true;
        const auto found = QCoro::waitFor(bm.loadSelectGoodsList(20, {.q = QStringLiteral("男士纯棉")}));
        using Query = QList<QPair<QString, QString>>;
        Query query = sb.server().requests().last().query;
        query.removeIf([](const auto &p) { return p.first == "timestamp" || p.first == "sign"; });
        QCOMPARE(query, (Query{{"page", "1"},
                               {"page_size", "20"},
                               {"type", "0"},
                               {"bill_type_id", "4"},
                               {"whse_id", "1"},
                               {"q", "男士纯棉"},
                               {"level_id", "3"},
                               {"tp_id", "2"},
                               {"open_batch", "true"}}));
        QCOMPARE(found.size(), 1);
        QCOMPARE(*found[0].id, 2051);
        QCOMPARE(found[0].price, 60.0);
        QCOMPARE(found[0].discount, 0.9);
        QCOMPARE(found[0].stockQty, 148.0);

        Firm::config->openSn = true;
        const auto scanned = QCoro::waitFor(bm.loadSelectGoodsList(1, {.barcode = QStringLiteral("6901234568202")}));
        QCOMPARE(sent(sb, "barcode"), QString("6901234568202"));
        QCOMPARE(sent(sb, "open_sn"), QString("true"));
        QVERIFY(!sb.server().requests().last().hasQuery("q"));
        QCOMPARE(scanned.size(), 1);
        QCOMPARE(scanned[0].name, QString("手持蒸汽挂烫机"));
        QVERIFY(scanned[0].snState);

        ToastRecorder toasts;
        sb.server().answerNext("GET", "bill/goods/list", SandboxReply::refusal("查询过于频繁"));
        QVERIFY(QCoro::waitFor(bm.loadSelectGoodsList(20)).isEmpty());
        QCOMPARE(toasts.texts(), QStringList{"查询过于频繁"});
    }

    // The phone cart sheet for a line: the partner first; afterwards empty
    // batches and SKUs go, and a line left empty leaves the bill.
    void selectSku() {
        TestSandbox sb;
        nettest::signIn(sb);
        ToastRecorder toasts;
        BM bm;
        bm.typeId = 4;
        bm.warehouse.id = 1;
        CartGoods &line = tshirt(bm);
        static int sheets = 0;
        sheets = 0;
        CartGoods::showCartSheet = [](CartGoods &l) -> QCoro::Task<> {
            ++sheets;
            l.batchEdited = true;
            GoodsSku *kept = l.findAddSku(key(1, 21, 11), names("件", "M", "黑色"));
            kept->findAddBatch("A")->setQty(0);
            kept->findAddBatch("B")->setQty(2);
            kept->setQty(2);
            l.findAddSku(key(1, 22, 11), names("件", "L", "黑色")); // quantity 0, no batch
            GoodsSku *batchOnly = l.findAddSku(key(1, 23, 11), names("件", "XL", "黑色"));
            batchOnly->findAddBatch("C")->setQty(0);
            co_return;
        };
        QCoro::waitFor(line.selectSku());
        QCOMPARE(toasts.texts(), QStringList{"请先选择客户！"});
        QCOMPARE(sheets, 0);

        bm.tp.id = 2;
        bm.tp.levelId = 3;
        line.expand = true;
        QCoro::waitFor(line.selectSku());
        QCOMPARE(sheets, 1);
        QVERIFY(!line.expand);
        QCOMPARE(line.skuList.size(), 1);
        QCOMPARE(line.skuList[0]->batchs.size(), 1);
        QCOMPARE(line.skuList[0]->batchs[0]->code, QString("B"));
        QCOMPARE(bm.qty, 2.0);

        CartGoods::showCartSheet = [](CartGoods &l) -> QCoro::Task<> {
            l.skuList.clear();
            co_return;
        };
        const std::shared_ptr<CartGoods> held = bm.cartGoodsList.first();
        QCoro::waitFor(line.selectSku());
        QVERIFY(bm.cartGoodsList.isEmpty());
        QCOMPARE(bm.qty, 0.0);
    }
};

KELVO_TEST_CLASS(TestGoodsLines);
#include "tst_goods_lines.moc"
