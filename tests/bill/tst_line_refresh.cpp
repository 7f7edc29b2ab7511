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

// The first figure of the line (or one of its SKUs) that differs from what
// exact decimals give, "" when none does.
QString firstDifference(const CartGoods &line, int places, int qtyPlaces) {
    // -0 shows as "-0": a zero has its sign compared too
    auto differ = [](const char *what, double got, double want) {
        if (exact(got) == exact(want) && std::signbit(got) == std::signbit(want))
            return QString();
        return QStringLiteral("%1: %2%3, not %4").arg(QLatin1String(what), std::signbit(got) ? "-" : "", exact(got), exact(want));
    };
    Decimal qty, round, diff, total, cartTotal, amount;
    QString out;
    for (const auto &sku : line.skuList) {
        const Decimal q = D(sku->qty());
        const Decimal skuTotal = (D(sku->price) * q).rounded(places);
        const Decimal skuAmount = q * D(sku->cartPrice());
        const Decimal skuCartTotal = (skuAmount - D(sku->round)).rounded(places);
        if (out = differ("SKU total", sku->total, skuTotal.toDouble()); !out.isEmpty())
            return out;
        if (out = differ("SKU cartTotal", sku->cartTotal, skuCartTotal.toDouble()); !out.isEmpty())
            return out;
        qty = qty + (q * D(sku->unitRate)).rounded(qtyPlaces);
        round = round + D(sku->round);
        diff = diff + D(sku->diffQty);
        total = total + skuTotal;
        cartTotal = cartTotal + skuCartTotal;
        amount = amount + skuAmount;
    }
    const double t = total.toDouble();
    const double discount = t != 0 ? D(cartTotal.toDouble() / t).rounded(2).toDouble() : 1;
    const std::pair<const char *, std::pair<double, double>> lineFigures[] = {
        {"qty", {line.qty, qty.toDouble()}},
        {"round", {line.round, round.toDouble()}},
        {"diffQty", {line.diffQty, diff.toDouble()}},
        {"total", {line.total, total.rounded(places).toDouble()}},
        {"cartTotal", {line.cartTotal, cartTotal.rounded(places).toDouble()}},
        {"cartAmount", {line.cartAmount, amount.rounded(places).toDouble()}},
        {"discount", {line.discount, discount}},
    };
    for (const auto &[what, figures] : lineFigures)
        if (out = differ(what, figures.first, figures.second); !out.isEmpty())
            return out;
    return out;
}

// How a bill's SKUs change between two refreshes.
enum class Change { nothing, quantities, prices, shares, toZero, returns, scribbled };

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
            const QString difference = firstDifference(line, places, qtyPlaces);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
    }

    // A refresh leaves figures that came out as they were unwritten: refreshed
    // again after its SKUs changed (or its figures were written over), a bill
    // gives what exact decimals give, in lines of any length, the assembly's
    // products left out of its sums.
    void refreshedAgainSameAsDecimal_data() {
        QTest::addColumn<QList<int>>("skusPerLine");
        QTest::addColumn<Change>("change");
        const QList<int> mixed{10, 0, 1, 16, 17, 3, 40, 10, 10, 2, 15, 10, 33, 1, 10, 10};
        QTest::newRow("nothing changed") << mixed << Change::nothing;
        QTest::newRow("quantities") << mixed << Change::quantities;
        QTest::newRow("prices and discounts") << mixed << Change::prices;
        QTest::newRow("rounding-off shares") << mixed << Change::shares;
        QTest::newRow("down to zero") << mixed << Change::toZero;
        QTest::newRow("turned into returns") << mixed << Change::returns;
        QTest::newRow("figures written over") << mixed << Change::scribbled;
        QTest::newRow("one long line") << QList<int>{200} << Change::quantities;
        QTest::newRow("many short lines") << QList<int>(300, 2) << Change::prices;
    }
    void refreshedAgainSameAsDecimal() {
        QFETCH(QList<int>, skusPerLine);
        QFETCH(Change, change);
        setFirmDecimals();
        setUser();
        QRandomGenerator rng(20261219 + int(change) + int(skusPerLine.size()));
        BM bm;
        bm.typeId = 4;
        for (qsizetype n = 0; n < skusPerLine.size(); ++n) {
            CartGoods &line = addLine(bm, n % 7 == 5);
            for (int k = 0; k < skusPerLine[n]; ++k) {
                const double rates[] = {1, 1, 20, 0.5};
                const double price = figure(rng);
                // one in three undiscounted
                const double cartPrice = rng.bounded(3) ? figure(rng) : price;
                GoodsSku &sku = addSku(line, figure(rng), price, cartPrice, 0, 31, rates[rng.bounded(4)]);
                sku.round = rng.bounded(3) ? 0 : figure(rng);
                sku.stockQty = figure(rng);
                sku.setQty(sku.qty());
            }
        }
        for (int pass = 0; pass < 2; ++pass) {
            bm.refreshTotal();
            Decimal qty, total, cartTotal;
            for (const auto &line : bm.cartGoodsList) {
                const QString difference = firstDifference(*line, 2, 2);
                QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("pass %1: ").arg(pass) + difference));
                if (line->expand)
                    continue;
                qty = qty + D(line->qty);
                total = total + D(line->total);
                cartTotal = cartTotal + D(line->cartTotal);
            }
            QCOMPARE(exact(bm.qty), exact(qty.rounded(2).toDouble()));
            QCOMPARE(exact(bm.total), exact(total.rounded(2).toDouble()));
            QCOMPARE(exact(bm.cartTotal), exact(cartTotal.rounded(2).toDouble()));
            if (pass == 1)
                break;
            // every other SKU changes; the rest keep what they had
            for (const auto &line : bm.cartGoodsList) {
                if (change == Change::scribbled) {
                    line->qty = line->total = line->cartTotal = line->cartAmount = 12345.67;
                    line->discount = line->round = line->diffQty = -0.0;
                }
                for (qsizetype k = 0; k < line->skuList.size(); k += 2) {
                    GoodsSku &sku = *line->skuList[k];
                    switch (change) {
                    case Change::nothing: break;
                    case Change::quantities: sku.setQty(figure(rng)); break;
                    case Change::prices:
                        sku.price = figure(rng);
                        sku.setCartPrice(figure(rng));
                        break;
                    case Change::shares: sku.round = figure(rng); break;
                    case Change::toZero:
                        sku.setQty(0);
                        sku.round = 0;
                        break;
                    case Change::returns: sku.setQty(-sku.qty()); break;
                    case Change::scribbled:
                        sku.total = 9876.5;
                        sku.cartTotal = -0.0;
                        break;
                    }
                }
            }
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
