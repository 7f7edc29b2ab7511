#include "bill_save_fixture.h"
#include "json/compact_json.h"
#include "lines_fixture.h"
#include "network/net_fixture.h"
#include "sandbox_stock.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"

#include <QTest>
#include <functional>

using namespace billtest;

namespace {

using Json = nlohmann::ordered_json;

const QString kStockDetail = QStringLiteral("bill/goods/stock/detail");

// A purchase from the default supplier into the main warehouse, saved with
// `status`; its id, 0 when refused.
int savePurchase(int status, const std::function<void(BM &)> &fill) {
    BM bm;
    QCoro::waitFor(bm.newBillData(1));
    fill(bm);
    bm.refreshTotal();
    return QCoro::waitFor(bm.saveBill(status)) ? bm.effectBill.id.value_or(0) : 0;
}

void shirtsSocksAndJeans(BM &bm) {
    addTshirts(bm);
    addSocks(bm, 50);
    addJeans(bm);
}

CartGoods &lineOf(const BM &bm, int goodsId) {
    for (const auto &line : bm.cartGoodsList)
        if (line->id == goodsId)
            return *line;
    qFatal("no line of goods %d", goodsId);
}

GoodsSku &skuOf(const CartGoods &line, int sizeId, int colorId, int cartState = 0) {
    for (const auto &sku : line.skuList)
        if (sku->ids[SkuKey::size] == sizeId && sku->ids[SkuKey::color] == colorId && sku->cartState == cartState)
            return *sku;
    qFatal("no such SKU");
}

// The stock figures of the lines, one text a line: goods, warehouse, stock,
// difference, stock entries, then per SKU (spec/size/colour/gift) stock and difference.
QStringList figures(const BM &bm) {
    QStringList out;
    for (const auto &line : bm.cartGoodsList) {
        QString row = QStringLiteral("%1 w%2 %3 %4 [%5]")
                          .arg(line->id)
                          .arg(line->whseId.value_or(0))
                          .arg(doubleToStr(line->stockQty))
                          .arg(doubleToStr(line->diffQty))
                          .arg(line->stockList.size());
        for (const auto &sku : line->skuList)
            row += QStringLiteral(" %1/%2/%3/%4:%5,%6")
                       .arg(sku->ids[0])
                       .arg(sku->ids[1])
                       .arg(sku->ids[2])
                       .arg(sku->cartState)
                       .arg(doubleToStr(sku->stockQty))
                       .arg(doubleToStr(sku->diffQty));
        out << row;
    }
    return out;
}

QString bodyOf(TestSandbox &sb, const QString &path) {
    for (const auto &r : sb.server().requests())
        if (r.path == path)
            return QString::fromStdString(kelvo::compactJson(r.jsonBody()));
    return QString();
}

QStringList distributeRows(const QList<GoodsStockDistributeData> &rows) {
    QStringList out;
    for (const auto &r : rows)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(r.whseId.value_or(0))
                   .arg(r.whseName.value_or(QString()))
                   .arg(doubleToStr(r.qty.value_or(-1)))
                   .arg(doubleToStr(r.price.value_or(-1)))
                   .arg(doubleToStr(r.total.value_or(-1)));
    return out;
}

QStringList detailRows(const QList<GoodsStockDetailData> &rows) {
    QStringList out;
    for (const auto &r : rows)
        out << QStringLiteral("w%1 %2/%3/%4 %5 %6 %7")
                   .arg(r.whseId.value_or(0))
                   .arg(r.specId.value_or(-1))
                   .arg(r.sizeId.value_or(-1))
                   .arg(r.colorId.value_or(-1))
                   .arg(doubleToStr(r.qty.value_or(-1)))
                   .arg(doubleToStr(r.price.value_or(-1)))
                   .arg(doubleToStr(r.total.value_or(-1)));
    return out;
}

} // namespace

// The stock of a bill's goods: refreshed into the lines of a loaded draft, and
// looked up per warehouse and per SKU.
class TestBillStock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { setGarmentShop(); }

    // A posted purchase moves the stock; a draft loaded afterwards shows the
    // stock now, matched SKU by SKU in the line's gift state, and a goods the
    // warehouse does not hold shows none. A posted bill keeps its figures.
    void loadedDraftTakesTheStockNow() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        const int postedId = savePurchase(1, [](BM &bm) {
            addTshirts(bm);
            addSocks(bm);
        });
        const int draftId = savePurchase(0, shirtsSocksAndJeans);
        QVERIFY(draftId > 0 && postedId > 0);

        BM draft;
        QVERIFY(QCoro::waitFor(draft.loadBillInfo(draftId, 1)));
        // Figures the refresh must keep (a gift SKU: the line looks up normal
        // SKUs) and clear (the jeans, which the warehouse does not hold).
        skuOf(lineOf(draft, 2051), 22, 12, 1).stockQty = 99;
        CartGoods &jeans = lineOf(draft, 2107);
        jeans.stockQty = 5;
        jeans.stockList = {linestest::stock(35, 0, 0, 5)};
        jeans.skuList[0]->stockQty = 5;
        jeans.whseId = 2;
        sb.server().clearRequests();
        QCoro::waitFor(draft.loadBillExtraInfo());

        QCOMPARE(bodyOf(sb, kStockDetail), QString(R"({"whse_id":1,"goods_id_list":"2051,2160,2107"})"));
        // The demo stock plus the posted purchase; the draft moved nothing.
        QCOMPARE(figures(draft), (QStringList{
                                     "2051 w1 168 -148 [0] 1/21/11/0:34,-24 1/22/11/0:23,-18 "
                                     "1/21/12/0:34,-30 1/22/12/1:99,1",
                                     "2160 w1 420 -370 [0] 41/0/0/0:420,-370",
                                     "2107 w1 0 30 [0] 35/0/0/0:0,30",
                                 }));
        QVERIFY(!draft.isChanged());

        BM posted;
        QVERIFY(QCoro::waitFor(posted.loadBillInfo(postedId, 1)));
        const QStringList asLoaded = figures(posted);
        sb.server().clearRequests();
        QCoro::waitFor(posted.loadBillExtraInfo());
        QCOMPARE(requestsTo(sb, "POST", kStockDetail), 0);
        QCOMPARE(figures(posted), asLoaded);
        QVERIFY(!posted.editable);
    }

    // The refresh on its own: a bill without lines asks nothing; a reply that
    // does not come, or comes for a warehouse the bill has left, changes no figure.
    void refreshThatTakesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("no lines") << "no lines";
        QTest::newRow("refused") << "refused";
        QTest::newRow("connection dropped") << "dropped";
        QTest::newRow("reply without data") << "no data";
        QTest::newRow("warehouse changed meanwhile") << "moved";
    }
    void refreshThatTakesNothing() {
        QFETCH(QString, how);
        TestSandbox sb;
        signInAdmin(sb);
        ToastRecorder toasts;
        BM bm;
        bm.typeId = 1;
        bm.warehouse = warehouse(1, QStringLiteral("总仓"));
        if (how != "no lines") {
            CartGoods &socks = addSocks(bm, 50);
            socks.stockQty = 7;
            socks.diffQty = 43;
            socks.stockList = {linestest::stock(41, 0, 0, 7)};
            socks.skuList[0]->stockQty = 7;
        }
        const QStringList before = figures(bm);
        if (how == "refused")
            sb.server().answerNext("POST", kStockDetail, SandboxReply::refusal(QStringLiteral("库存查询失败")));
        else if (how == "dropped")
            sb.server().dropNext("POST", kStockDetail);
        else if (how == "no data")
            sb.server().answerNext("POST", kStockDetail, SandboxReply::ok());

        auto refresh = bm.refreshBillGoodsStock();
        if (how == "moved")
            bm.warehouse = warehouse(2, QStringLiteral("中山路门店仓"));
        QCoro::waitFor(refresh);
        QCOMPARE(requestsTo(sb, "POST", kStockDetail), how == "no lines" ? 0 : 1);
        QCOMPARE(figures(bm), before);
        if (how == "refused")
            QCOMPARE(toasts.texts(), QStringList{"库存查询失败"});
    }

    // The stock of one goods per warehouse: base units over its specs, valued
    // at the goods' moving average cost in the warehouse (the books').
    void stockPerWarehouse_data() {
        QTest::addColumn<int>("goodsId");
        QTest::addColumn<QStringList>("rows");
        // The purchase below adds 19 T-shirts at 38 and one given at 0 to the 148 at 38 of the main warehouse.
        QTest::newRow("colours and sizes in three warehouses")
            << 2051
            << QStringList{"1 总仓 168 37.77 6346", "2 中山路门店仓 13 38 494", "3 次品仓 2 38 76"};
        // 68 pieces and 2 packs of 5, every piece at 65.
        QTest::newRow("two specs") << 2053 << QStringList{"1 总仓 78 65 5070"};
        // Every piece at its cost 12.5, the 24 moved in without a bill too.
        QTest::newRow("batches") << 2180 << QStringList{"1 总仓 180 12.5 2250", "2 中山路门店仓 12 12.5 150"};
        QTest::newRow("goods without stock") << 2107 << QStringList{};
    }
    void stockPerWarehouse() {
        QFETCH(int, goodsId);
        QFETCH(QStringList, rows);
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        QVERIFY(savePurchase(1, [](BM &bm) { addTshirts(bm); }) > 0);
        SandboxStock::of(sb.server())
            .moveBase({1, 2180, 51}, 24, QStringLiteral("HL250110"), QStringLiteral("2025-01-10"));
        QCOMPARE(distributeRows(QCoro::waitFor(BM::loadBillGoodsStockList(goodsId))), rows);
        QCOMPARE(sb.server().requests().last().queryValue(QStringLiteral("goods_id")), QString::number(goodsId));
    }

    // The stock of one goods in one warehouse per SKU, in the spec's units.
    void stockPerSku_data() {
        QTest::addColumn<int>("goodsId");
        QTest::addColumn<int>("whseId");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("shop warehouse") << 2051 << 2 << QStringList{"w2 1/21/11 5 38 190", "w2 1/22/12 8 38 304"};
        // Moved by the purchase: black M 24 + 10.
        QTest::newRow("main warehouse after a purchase")
            << 2051 << 1
            << QStringList{"w1 1/21/11 34 37.77 1284.31", "w1 1/22/11 23 37.77 868.8", "w1 1/23/11 6 37.77 226.64",
                           "w1 1/21/12 34 37.77 1284.31", "w1 1/22/12 27 37.77 1019.89", "w1 1/22/13 44 37.77 1662.05"};
        QTest::newRow("two specs") << 2053 << 1
                                   << QStringList{"w1 34/21/11 15 65 975", "w1 34/22/11 20 65 1300",
                                                  "w1 34/23/11 6 65 390",  "w1 34/22/16 18 65 1170",
                                                  "w1 34/23/16 9 65 585",  "w1 35/22/11 2 325 650"};
        QTest::newRow("batch goods at their cost")
            << 2180 << 1 << QStringList{"w1 51/0/0 84 12.5 1050", "w1 52/0/0 3 300 900"};
        QTest::newRow("warehouse without the goods") << 2170 << 2 << QStringList{};
    }
    void stockPerSku() {
        QFETCH(int, goodsId);
        QFETCH(int, whseId);
        QFETCH(QStringList, rows);
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        QVERIFY(savePurchase(1, [](BM &bm) { addTshirts(bm); }) > 0);
        QCOMPARE(detailRows(QCoro::waitFor(BM::loadBillGoodsStockDetail(goodsId, whseId))), rows);
        const SandboxRequest &sent = sb.server().requests().last();
        QCOMPARE(sent.path, QString("report/stock/goods_detail"));
        QCOMPARE(sent.queryValue(QStringLiteral("whse_id")), QString::number(whseId));
    }

    // A goods created from an unknown barcode can go on a bill at once: found by
    // its barcode and id with its unit's specs and the prices it was given; a
    // purchase of it in boxes moves its stock, valued at its purchase price.
    void createdGoodsGoesOnABill() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        const QString barcode = QStringLiteral("6909876543210");
        RequestArgs<> create{
            .method = Method::POST,
            .url = QStringLiteral("base/goods/info"),
            .postParam = Json::parse(R"({"name": "莫代尔家居服", "code": "JJ2501", "unit_id": 1, "class_id": 12,
                "class_par_id": 0, "price": 129.0, "barcode": "6909876543210", "photo": "",
                "price_list": {"1": {"1": "52", "2": "129"}, "2": {"1": "1000"}}})"),
        };
        const auto created = nettest::call(std::move(create));
        QCOMPARE(created.successes, 1);
        const int goodsId = (*created.data)["data"]["id"].get<int>();

        BM bm;
        QCoro::waitFor(bm.newBillData(1));
        const auto found = QCoro::waitFor(bm.loadSelectGoodsList(20, {.barcode = barcode}));
        QCOMPARE(found.size(), 1);
        QCOMPARE(*found[0].id, goodsId);
        const auto line = QCoro::waitFor(bm.findAddGoods(false, 0, goodsId));
        QVERIFY(line);
        QCOMPARE(line->name, QString("莫代尔家居服"));
        QCOMPARE(line->unitName, QString("件"));
        QCOMPARE(line->specList.size(), 2);
        QCOMPARE(line->specList[0].price, std::optional<double>(52)); // the purchase price
        QCOMPARE(line->specList[1].price, std::optional<double>(1000));
        QCOMPARE(line->specList[1].unitRate, std::optional<double>(20));
        QCOMPARE(line->stockQty, 0.0);
        line->addSku(linestest::key(2), linestest::names("箱"))->setQty(2);
        bm.refreshTotal();
        QVERIFY(QCoro::waitFor(bm.saveBill(1)));

        QCOMPARE(distributeRows(QCoro::waitFor(BM::loadBillGoodsStockList(goodsId))),
                 QStringList{"1 总仓 40 50 2000"});
        QCOMPARE(detailRows(QCoro::waitFor(BM::loadBillGoodsStockDetail(goodsId, 1))),
                 QStringList{"w1 2/0/0 2 1000 2000"});
    }

    // A failed look-up gives no rows.
    void failedLookUpsGiveNothing() {
        TestSandbox sb;
        signInAdmin(sb);
        ToastRecorder toasts;
        sb.server().answerNext("GET", "report/stock/goods_distribute",
                               SandboxReply::refusal(QStringLiteral("查询失败")));
        QVERIFY(QCoro::waitFor(BM::loadBillGoodsStockList(2051)).isEmpty());
        sb.server().dropNext("GET", "report/stock/goods_detail");
        QVERIFY(QCoro::waitFor(BM::loadBillGoodsStockDetail(2051, 1)).isEmpty());
        QVERIFY(!QCoro::waitFor(BM::loadBillGoodsStockList(2051)).isEmpty()); // the next call is answered again
    }
};

KELVO_TEST_CLASS(TestBillStock);
#include "tst_bill_stock.moc"
