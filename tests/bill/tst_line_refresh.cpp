#include "lines_fixture.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QTest>

using namespace billtest;

namespace {

Decimal D(double v) { return Decimal::fromDouble(v); }

// Figures of every kind a line meets: typed amounts, binary noise, huge ones,
// halves (whose products with cents end on a half cent), and cents an ulp
// beside the typed value, as a price worked out in binary is: their products
// with halves lie a hair off a half.
double figure(QRandomGenerator &rng) {
    const double typed = double(qint64(rng.bounded(2000000))) / std::pow(10.0, rng.bounded(7));
    const double cents = double(rng.bounded(2000000)) / 100;
    const double half = rng.bounded(40) + 0.5;
    switch (rng.bounded(15)) {
    case 0: return 0;
    case 1: return typed * 0.85;
    case 2: return typed / 7;
    case 3: return typed + 0.1;
    case 4: return typed * 1e7; // beyond the integers' comfortable range
    case 5: return -typed;
    case 10: return std::nextafter(cents, 1e300);
    case 11: return std::nextafter(cents, -1e300);
    case 12: return std::nextafter(cents * 1e7, 1e300); // 17 digits past 64 bits in a product
    case 13: return half;
    case 14: return -half; // a return
    default: return typed;
    }
}

QString exact(double v) { return Decimal::fromDouble(v).toString(); }

} // namespace

// A line's refresh gives, figure for figure, what exact decimals give.
class TestLineRefresh : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsDecimal_data() {
        QTest::addColumn<int>("places");    // amounts
        QTest::addColumn<int>("qtyPlaces"); // quantities
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("4") << 4 << 4;
        QTest::newRow("cents, whole pieces") << 2 << 0;
        QTest::newRow("cents, grams of a kilo") << 2 << 3;
    }
    void sameAsDecimal() {
        QFETCH(int, places);
        QFETCH(int, qtyPlaces);
        setFirmDecimals(qtyPlaces, 2, places, 2);
        setUser();
        QRandomGenerator rng(20261217 + places + 10 * qtyPlaces);
        BM bm;
        bm.typeId = 4;
        for (int n = 0; n < 3000; ++n) {
            CartGoods &line = addLine(bm);
            const int skus = 1 + rng.bounded(4);
            for (int k = 0; k < skus; ++k) {
                const double rates[] = {1, 1, 20, 0, 0.5, 1.0 / 3};
                GoodsSku &sku = addSku(line, figure(rng), figure(rng), figure(rng), 0, 31, rates[rng.bounded(6)]);
                sku.round = rng.bounded(3) ? 0 : figure(rng);
                sku.stockQty = figure(rng);
                sku.setQty(sku.qty());
            }
            line.refreshTotal();

            Decimal qty, round, diff, total, cartTotal, amount;
            for (const auto &sku : line.skuList) {
                const Decimal q = D(sku->qty());
                const Decimal skuTotal = (D(sku->price) * q).rounded(places);
                const Decimal skuAmount = q * D(sku->cartPrice());
                const Decimal skuCartTotal = (skuAmount - D(sku->round)).rounded(places);
                QCOMPARE(exact(sku->total), exact(skuTotal.toDouble()));
                QCOMPARE(exact(sku->cartTotal), exact(skuCartTotal.toDouble()));
                qty = qty + (q * D(sku->unitRate)).rounded(qtyPlaces);
                round = round + D(sku->round);
                diff = diff + D(sku->diffQty);
                total = total + skuTotal;
                cartTotal = cartTotal + skuCartTotal;
                amount = amount + skuAmount;
            }
            QCOMPARE(exact(line.qty), exact(qty.toDouble()));
            QCOMPARE(exact(line.round), exact(round.toDouble()));
            QCOMPARE(exact(line.diffQty), exact(diff.toDouble()));
            QCOMPARE(exact(line.total), exact(total.rounded(places).toDouble()));
            QCOMPARE(exact(line.cartTotal), exact(cartTotal.rounded(places).toDouble()));
            QCOMPARE(exact(line.cartAmount), exact(amount.rounded(places).toDouble()));
            const double t = total.toDouble();
            const double discount = t != 0 ? D(cartTotal.toDouble() / t).rounded(2).toDouble() : 1;
            QCOMPARE(exact(line.discount), exact(discount));
        }
    }

    // A price an ulp beside a typed one counts as its shortest text: beside a
    // half cent the two round apart, also summed over the line and for returns.
    void aHairOffAHalf_data() {
        QTest::addColumn<QList<double>>("qtys");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("cartAmount");
        const double up = std::nextafter(10.07, 1e300);    // 10.070000000000002
        const double down = std::nextafter(10.07, -1e300); // 10.069999999999999
        QTest::newRow("above") << QList<double>{2.5} << QList<double>{up} << "25.18" << "25.18";
        QTest::newRow("below") << QList<double>{2.5} << QList<double>{down} << "25.17" << "25.17";
        QTest::newRow("return above") << QList<double>{-2.5} << QList<double>{up} << "-25.18" << "-25.18";
        QTest::newRow("return below") << QList<double>{-2.5} << QList<double>{down} << "-25.17" << "-25.17";
        // each SKU rounds to nothing; the amounts before rounding add up to a hair off half a cent
        QTest::newRow("sum above") << QList<double>{1, 1} << QList<double>{std::nextafter(0.0025, 1.0), 0.0025} << "0"
                                   << "0.01";
        QTest::newRow("sum below") << QList<double>{1, 1} << QList<double>{std::nextafter(0.0025, 0.0), 0.0025} << "0"
                                   << "0";
        QTest::newRow("return sum above") << QList<double>{-1, -1} << QList<double>{std::nextafter(0.0025, 1.0), 0.0025}
                                          << "0" << "-0.01";
    }
    void aHairOffAHalf() {
        QFETCH(QList<double>, qtys);
        QFETCH(QList<double>, prices);
        setFirmDecimals();
        setUser();
        BM bm;
        bm.typeId = 4;
        CartGoods &line = addLine(bm);
        for (qsizetype i = 0; i < qtys.size(); ++i)
            addSku(line, qtys[i], prices[i]);
        line.refreshTotal();
        QTEST(txt(line.total), "total");
        QTEST(txt(line.cartTotal), "total");
        QTEST(txt(line.cartAmount), "cartAmount");
        if (qtys.size() == 1)
            QTEST(txt(line.skuList[0]->cartTotal), "total");
    }
};

KELVO_TEST_CLASS(TestLineRefresh);
#include "tst_line_refresh.moc"
