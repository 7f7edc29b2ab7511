/*
 * Checks how a cart line takes its prices from the price tracking endpoint, with a sandbox server
 * answering the requests. Each test signs in to its own sandbox, builds a bill with one T-shirt
 * line, starts a coroutine of that line and blocks on it with QCoro::waitFor. Then it reads both
 * the query that was sent and the prices left behind. setsPriceType carries tracked prices through
 * to the SKUs, while loadGoodsTrackPrice stops at the spec list. The price levels sit in a static
 * list of the firm, which init rebuilds.
 */
#include "bill_fixture.h"
#include "network/net_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QTest>

using namespace billtest;

namespace {

// Fills the firm's static list with ids 1 to 4. It is cleared first because init runs before every
// data row, and appending alone would pile up duplicate ids. Id 4 is the one level with sys false,
// and id 1 the one of type "P".
void setPriceLevels() {
    Firm::priceLevelList.clear();
    const QStringList names{"进货价", "零售价", "批发价", "VIP价"};
    for (int id = 1; id <= 4; ++id) {
        PriceLevelData l;
        l.firmId = 1001;
        l.id = id;
        l.name = names[id - 1];
        l.sys = id < 4;
        l.type = id == 1 ? QStringLiteral("P") : QStringLiteral("S");
        Firm::priceLevelList.append(l);
    }
}

// The T-shirt of the demo shop with its two specs (件 and a 箱 of 20) on a bill.
CartGoods &tshirtTwoSpecs(BM &bm) {
    CartGoods &line = addLine(bm);
    line.id = 2051;
    for (int spec : {1, 2}) {
        BillGoodsDataSpec s;
        s.id = spec;
        s.price = spec == 1 ? 60.0 : 1150.0;
        s.discount = 1.0;
        s.unitRate = spec == 1 ? 1.0 : 20.0;
        line.specList.append(s);
    }
    return line;
}


} // namespace

// Prices taken from the service's price tracking, over HTTP.
class TestLinePrices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        setFirmDecimals();
        setUser();
        setPriceLevels();
    }

    // The partner's last traded price comes with its discount; the other spec
    // takes the level's price; a gift keeps its price 0.
    void trackedPricesToSkus() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        bm.typeId = 4;
        bm.tp.id = 2;
        bm.warehouse.id = 1;
        CartGoods &line = tshirtTwoSpecs(bm);
        GoodsSku &piece = addSku(line, 2, 60, {}, 0, 1);
        GoodsSku &box = addSku(line, 1, 1150, {}, 0, 2, 20);
        GoodsSku &gift = addSku(line, 1, 60, 0, 1, 1);
        // The partner has no level set here, so the "4" sent as tp_level_id comes from this
        // argument, which the line also keeps as its levelId.
        QCoro::waitFor(line.setsPriceType(4));
        QCOMPARE(sent(sb, "bill_type_id"), QString("4"));
        QCOMPARE(sent(sb, "goods_id"), QString("2051"));
        QCOMPARE(sent(sb, "tp_id"), QString("2"));
        QCOMPARE(sent(sb, "tp_level_id"), QString("4"));
        QCOMPARE(sent(sb, "whse_id"), QString("1"));
        QCOMPARE(line.levelId, std::optional<int>(4));
        // The piece gets list price and discount apart: 62 × 0.95 = 58.9. The spec below takes the
        // 62, not the discounted price.
        QCOMPARE(piece.price, 62.0);
        QCOMPARE(piece.discount(), 0.95);
        QCOMPARE(piece.cartPrice(), 58.9);
        QCOMPARE(box.price, 1050.0); // the VIP price of a box
        QCOMPARE(box.cartPrice(), 1050.0);
        QCOMPARE(gift.cartPrice(), 0.0);
        QCOMPARE(line.specList[0].price, std::optional<double>(62));
        QCOMPARE(line.specList[1].price, std::optional<double>(1050));
        line.refreshTotal();
        QCOMPARE(line.cartTotal, 1167.8); // 2 × 58.9 + 1050
    }

    // Only the spec list: the SKUs keep what the user has on the bill.
    void trackedPricesToSpecsOnly_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<int>("lineLevel"); // 0: none
        QTest::addColumn<int>("tpLevel");   // 0: none
        QTest::addColumn<QString>("sentLevel");
        QTest::addColumn<double>("piecePrice");
        // The line's own level goes before the partner's, and the partner's before the firm's
        // default. An id missing from the firm's list is sent as empty text, with no fallback to
        // the partner's level 4.
        QTest::newRow("the line's level") << 4 << 3 << 4 << "3" << 60.0;
        QTest::newRow("the partner's level") << 4 << 0 << 4 << "4" << 55.0;
        QTest::newRow("the firm's default level") << 4 << 0 << 0 << "2" << 79.0;
        QTest::newRow("a level the firm lacks") << 4 << 9 << 4 << "" << 60.0;
        QTest::newRow("no level off trade bills") << 7 << 3 << 4 << "" << 60.0;
    }
    void trackedPricesToSpecsOnly() {
        QFETCH(int, typeId);
        QFETCH(int, lineLevel);
        QFETCH(int, tpLevel);
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        bm.typeId = typeId;
        bm.tp.id = 3;
        // 0 in the data means leave the level unset, so that the next source in the order is
        // tried.
        if (tpLevel)
            bm.tp.levelId = tpLevel;
        CartGoods &line = tshirtTwoSpecs(bm);
        if (lineLevel)
            line.levelId = lineLevel;
        // 66 differs from every piecePrice in the data, so a tracked price that leaked into the
        // SKU would show.
        GoodsSku &piece = addSku(line, 1, 66, {}, 0, 1);
        QCoro::waitFor(line.loadGoodsTrackPrice());
        QTEST(sent(sb, "tp_level_id"), "sentLevel");
        QTEST(*line.specList[0].price, "piecePrice");
        QCOMPARE(piece.price, 66.0);
    }

    // A refused tracking reply leaves every price as it was.
    void refusedTrackingKeepsPrices() {
        TestSandbox sb;
        nettest::signIn(sb);
        ToastRecorder toasts;
        BM bm;
        bm.typeId = 1;
        CartGoods &line = tshirtTwoSpecs(bm);
        GoodsSku &piece = addSku(line, 1, 38, {}, 0, 1);
        // Queued before the coroutine starts, since it answers the next GET on that path.
        sb.server().answerNext("GET", "base/price/track", SandboxReply::refusal("价格跟踪暂不可用"));
        QCoro::waitFor(line.setsPriceType(1));
        QCOMPARE(sent(sb, "tp_id"), QString("0")); // no partner yet
        // The SKU has 38 and its spec 60, so copying either one onto the other would fail here
        // too.
        QCOMPARE(piece.price, 38.0);
        QCOMPARE(line.specList[0].price, std::optional<double>(60));
        QCOMPARE(toasts.texts(), QStringList{"价格跟踪暂不可用"});
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output must be included below it for the
// meta-object code to be built.
KELVO_TEST_CLASS(TestLinePrices);
#include "tst_line_prices.moc"
