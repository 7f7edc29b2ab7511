#include "lines_fixture.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QTest>

using namespace billtest;

namespace {

Decimal D(double v) { return Decimal::fromDouble(v); }

// Figures of every kind a line meets: typed amounts, binary noise, huge ones.
double figure(QRandomGenerator &rng) {
    const double typed = double(qint64(rng.bounded(2000000))) / std::pow(10.0, rng.bounded(7));
    switch (rng.bounded(10)) {
    case 0: return 0;
    case 1: return typed * 0.85;
    case 2: return typed / 7;
    case 3: return typed + 0.1;
    case 4: return typed * 1e7; // beyond the integers' comfortable range
    case 5: return -typed;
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
        QTest::addColumn<int>("places"); // quantities and amounts
        QTest::newRow("0") << 0;
        QTest::newRow("2") << 2;
        QTest::newRow("4") << 4;
    }
    void sameAsDecimal() {
        QFETCH(int, places);
        setFirmDecimals(places, 2, places, 2);
        setUser();
        QRandomGenerator rng(20261217 + places);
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
                qty = qty + (q * D(sku->unitRate)).rounded(places);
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
};

KELVO_TEST_CLASS(TestLineRefresh);
#include "tst_line_refresh.moc"
