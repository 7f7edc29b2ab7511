#include "lines_fixture.h"
#include "network/net_fixture.h"
#include "sandbox_stock.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QTest>

using namespace billtest;
using namespace linestest;

namespace {

// The care spray of the demo shop: batch and expiry goods, one spec.
CartGoods &spray(BM &bm) {
    CartGoods &line = addLine(bm);
    line.id = 2180;
    line.name = QStringLiteral("衣物护理喷雾");
    line.batchState = true;
    line.expState = true;
    line.expDays = 730;
    line.specCount = 1;
    line.specList = {spec(51, QStringLiteral("瓶"), 29.9)};
    line.stockList = {stock(51, 0, 0, 84)};
    return line;
}


} // namespace

// Batches and serial numbers of a SKU, the grid rows of SKUs and batches, and
// the batch stock of a goods from the service.
class TestBatchOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        setFirmDecimals();
        setUser();
    }

    // Batches are found by code and date together (no date is the empty one),
    // counted down from -1 per SKU, and dropped until the SKU, then the line, goes.
    void findAddAndDeleteBatches() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = spray(bm);
        GoodsSku *sku = line.addSku(key(51), names("瓶"));
        GoodsBatch *a = sku->findAddBatch("HL240315", QStringLiteral("2024-03-15"));
        GoodsBatch *b = sku->findAddBatch("HL240820", QStringLiteral("2024-08-20"));
        GoodsBatch *undated = sku->findAddBatch("HL240315");
        QCOMPARE(a->id, -1);
        QCOMPARE(b->id, -2);
        QCOMPARE(undated->id, -3);
        QCOMPARE(sku->findAddBatch("HL240315", QStringLiteral("2024-03-15")), a);
        QCOMPARE(sku->findAddBatch("HL240315", QString()), undated);
        QCOMPARE(undated->prodDate, QString(""));
        QCOMPARE(undated->expDate(), QString());
        QCOMPARE(a->expDate(), QString("2026-03-15"));
        GoodsSku *other = line.addSku(key(51, 0, 1), names("瓶"));
        QCOMPARE(other->findAddBatch("X")->id, -1); // each SKU counts its own

        a->setQty(2);
        b->setQty(3.5);
        undated->setQty(1);
        sku->setQty(6.5);
        sku->delBatch(undated->id);
        QCOMPARE(sku->batchs.size(), 2);
        QCOMPARE(sku->qty(), 5.5);
        QCOMPARE(sku->sumBatchQty(), 5.5);
        const auto j = sku->toJson();
        QCOMPARE(QString::fromStdString(j["batch_code"].get<std::string>()), QString("HL240315\nHL240820"));
        QCOMPARE(QString::fromStdString(j["batch_qty"].get<std::string>()), QString("2\n3.5"));

        line.deleteSku(other);
        sku->delBatch(b->id);
        QCOMPARE(sku->qty(), 2.0);
        const std::shared_ptr<CartGoods> held = bm.cartGoodsList.first();
        sku->delBatch(a->id); // the only batch: the SKU and its line go
        QVERIFY(held->skuList.isEmpty());
        QVERIFY(bm.cartGoodsList.isEmpty());
    }

    // A line shows one row per SKU or per batch; a batch row carries its share
    // of the SKU's rounding-off and its undiscounted-by-share amount.
    void rows() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = spray(bm);
        line.autoId = -4;
        GoodsSku *sku = line.addSku(key(51), names("瓶"));
        sku->setCartPrice(10);
        sku->setQty(4);
        sku->stockQty = 36;
        sku->round = 1;
        sku->snList = {"SN-01", "SN-02"};
        GoodsBatch *batch = sku->findAddBatch("HL240315", QStringLiteral("2024-03-15"));
        batch->stockQty = 36;
        batch->setQty(1);
        bm.refreshTotal();

        const auto row = line.buildRowData(*sku);
        QCOMPARE(row["auto_id"].get<int>(), -4);
        QCOMPARE(row["sku_auto_id"].get<int>(), sku->autoId);
        QCOMPARE(row["name"].get<std::string>(), std::string("衣物护理喷雾"));
        QCOMPARE(row["spec_id"].get<int>(), 51);
        QCOMPARE(row["spec_name"].get<std::string>(), std::string("瓶"));
        QCOMPARE(row["stock_qty"].get<double>(), 36.0);
        QCOMPARE(row["sku_qty"].get<double>(), 4.0);
        QCOMPARE(row["sku_cart_total"].get<double>(), 39.0);
        QCOMPARE(row["sku_round"].get<double>(), 1.0);
        QCOMPARE(row["sku_sn_list"].get<std::string>(), std::string("SN-01,SN-02"));
        QCOMPARE(row["sku_cart_state"].get<int>(), 0);
        QVERIFY(!row.contains("batch_id"));
        QVERIFY(!row.contains("item_list")); // a row is its SKU only

        const auto batchRow = line.buildRowData(*sku, {.batch = batch});
        QCOMPARE(batchRow["sku_qty"].get<double>(), 1.0);
        QCOMPARE(batchRow["sku_round"].get<double>(), 0.25);
        QCOMPARE(batchRow["sku_cart_total"].get<double>(), 10.0);
        QCOMPARE(batchRow["sku_total"].get<double>(), 29.9);
        QCOMPARE(batchRow["sku_diff_qty"].get<double>(), -35.0);
        QCOMPARE(batchRow["sku_cart_price"].get<double>(), 10.0);
        QCOMPARE(batchRow["batch_code"].get<std::string>(), std::string("HL240315"));
        QCOMPARE(batchRow["prod_date"].get<std::string>(), std::string("2024-03-15"));
        QCOMPARE(batchRow["exp_date"].get<std::string>(), std::string("2026-03-15"));
        QCOMPARE(batchRow["batch_id"].get<int>(), -1);

        // Dropping the SKU takes its serial numbers with it.
        const std::shared_ptr<GoodsSku> kept = line.skuList.first();
        line.addSku(key(51, 0, 2), names("瓶"));
        line.deleteSku(sku);
        QVERIFY(kept->snList.isEmpty());
        QVERIFY(kept->batchs.isEmpty());
    }

    // The goods' batches in the bill's warehouse over HTTP; a new batch of the
    // line takes its stock from them; a failed call keeps the list there was.
    void batchStockFromService() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        bm.typeId = 4;
        CartGoods &line = spray(bm);
        const auto list = QCoro::waitFor(line.loadGoodsBatchInfo(1));
        QCOMPARE(sent(sb, "goods_id"), QString("2180"));
        QCOMPARE(sent(sb, "whse_id"), QString("1"));
        QCOMPARE(list.size(), 3); // two of the bottle, one of the box
        QCOMPARE(line.batchStockList, list);
        QCOMPARE(list[0].code, QString("HL240315"));
        QCOMPARE(list[0].prodDate, QString("2024-03-15"));
        QCOMPARE(*list[0].qty, 36.0);
        QCOMPARE(*list[0].inputQty, 0.0);
        QCOMPARE(list[0].specId, std::optional<int>(51));
        QCOMPARE(list[1].code, QString("HL240820"));
        QCOMPARE(*list[1].qty, 48.0);

        GoodsSku *sku = line.addSku(key(51), names("瓶"));
        QCOMPARE(sku->findAddBatch("HL240820", QStringLiteral("2024-08-20"))->stockQty, 48.0);
        QCOMPARE(sku->findAddBatch("HL240820", QStringLiteral("2024-08-21"))->stockQty, 0.0);

        // A saved bill moves the stock the look-up answers.
        SandboxStock::of(sb.server()).addBatch({1, 2180, 51}, "HL240315", "2024-03-15", -36);
        QCOMPARE(QCoro::waitFor(line.loadGoodsBatchInfo(1)).size(), 2);
        QCOMPARE(QCoro::waitFor(line.loadGoodsBatchInfo(2)).size(), 1);
        QCOMPARE(*line.batchStockList[0].qty, 12.0);

        ToastRecorder toasts;
        sb.server().answerNext("GET", "report/stock/goods_batch", SandboxReply::refusal("库存查询失败"));
        const auto kept = QCoro::waitFor(line.loadGoodsBatchInfo(1));
        QCOMPARE(toasts.texts(), QStringList{"库存查询失败"});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(*kept[0].qty, 12.0);

        BM other;
        CartGoods &shirt = tshirt(other);
        QVERIFY(QCoro::waitFor(shirt.loadGoodsBatchInfo(1)).isEmpty()); // no batches kept
    }

    // What the batch editors read from a stock batch, with and without the texts.
    void batchRecord() {
        const auto read = StockGoodsBatchData::fromJson(Json::parse(R"({"id": 7001, "input_qty": 0, "qty": 36.0})"));
        QCOMPARE(read.code, QString(""));
        QCOMPARE(read.prodDate, QString(""));
        QCOMPARE(QString::fromStdString(read.toJson().dump()),
                 QString(R"({"code":"","id":7001,"input_qty":0.0,"price":null,"prod_date":"","qty":36.0,)"
                         R"("spec_id":null,"total":null})"));
    }
};

KELVO_TEST_CLASS(TestBatchOperations);
#include "tst_batch_operations.moc"
