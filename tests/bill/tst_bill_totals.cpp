/*
 * Checks the money figures a bill derives from its goods lines, cash and expenses, along with some
 * of its line and partner bookkeeping. Most tests fill a BM through the fixture helpers, call
 * refreshTotal and compare the results, usually as text from txt so that binary residue in the
 * doubles does not decide a test. Whole-bill discounts and rounding-off are set once the SKUs are
 * in place and before refreshTotal, because they write into the SKUs that refreshTotal then sums.
 * The bill's typeId decides which figures count and with what sign.
 */
#include "bill_fixture.h"
#include "support/test_registry.h"
#include "util/num_util.h"

#include <QTest>

using namespace billtest;

namespace {
QStringList txts(const QList<double> &values) {
    QStringList out;
    for (double v : values)
        out << txt(v);
    return out;
}

// A cash account holding `money`.
void addCash(BM &bm, double money, const QString &code = QStringLiteral("1001")) {
    auto item = std::make_shared<SubjectItem>();
    item->code = code;
    item->name = QStringLiteral("现金");
    item->money = money;
    bm.cash.items.append(item);
    // The item's money was set directly, so the subject list has to sum itself again before the
    // bill's refreshTotal uses the cash.
    bm.cash.refreshMoney();
}
} // namespace

// Qt Test finds the private slots by name and runs X once for each row that X_data adds. Q_OBJECT
// in a .cpp needs the moc include at the end of the file, or the class does not link.
class TestBillTotals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no case depends on
    // settings left by the one before.
    void init() {
        setFirmDecimals();
        setUser();
    }

    void sums_data() {
        QTest::addColumn<QList<double>>("qtys");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QList<double>>("cartPrices");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("cartTotal");
        QTest::addColumn<QString>("discountTotal");
        QTest::addColumn<QString>("discountTips");
        QTest::newRow("list prices") << QList<double>{2, 3} << QList<double>{79, 12} << QList<double>{79, 12} << "5"
                                     << "194" << "194" << "0" << "";
        // 2 × 67.15 + 3 × 10.2 = 164.9 against a list total of 194. The discount total is signed
        // (-29.1), while the tips show the same figure without the sign.
        QTest::newRow("discounted") << QList<double>{2, 3} << QList<double>{79, 12} << QList<double>{67.15, 10.2}
                                    << "5" << "194" << "164.9" << "-29.1" << "合计：29.1";
        // Added as plain doubles, 0.1 + 0.2 + 0.3 gives 0.6000000000000001.
        QTest::newRow("cents add up exactly") << QList<double>{1, 1, 1} << QList<double>{0.1, 0.2, 0.3}
                                              << QList<double>{0.1, 0.2, 0.3} << "3" << "0.6" << "0.6" << "0" << "";
        // The quantities add up to 1, yet 0.99 is expected: each is rounded to 0.33 before the
        // sum. The amounts must still come from the unrounded quantities (9.99 + 9.99 + 10.02 =
        // 30), since 0.33 × 30 three times would give only 29.7.
        QTest::newRow("thirds of a piece") << QList<double>{0.333, 0.333, 0.334} << QList<double>{30, 30, 30}
                                           << QList<double>{30, 30, 30} << "0.99" << "30" << "30" << "0" << "";
    }
    void sums() {
        QFETCH(QList<double>, qtys);
        QFETCH(QList<double>, prices);
        QFETCH(QList<double>, cartPrices);
        BM bm;
        bm.typeId = 4;
        for (qsizetype i = 0; i < qtys.size(); ++i)
            addSku(addLine(bm), qtys[i], prices[i], cartPrices[i]);
        bm.refreshTotal();
        QTEST(txt(bm.qty), "qty");
        QTEST(txt(bm.total), "total");
        QTEST(txt(bm.cartTotal), "cartTotal");
        // These bills have no expenses and no rounding-off, so cartAmount, cartTotal and
        // finalTotal must agree and share one data column.
        QTEST(txt(bm.cartAmount), "cartTotal");
        QTEST(txt(bm.discountTotal), "discountTotal");
        QTEST(bm.discountTips, "discountTips");
        QTEST(txt(bm.finalTotal), "cartTotal");
    }

    // A mall promotion's tips hold back the discount tips until the next discount.
    void promoteTipsHoldBackDiscountTips() {
        BM bm;
        bm.typeId = 4;
        addSku(addLine(bm), 1, 100, 90);
        bm.promoteTips = QStringLiteral("满100减10");
        bm.refreshTotal();
        QCOMPARE(bm.discountTips, QString());
        // A rounding-off of 0 moves no money but still counts as a new discount, which ends the
        // hold. The next refresh then shows the 10 between list price 100 and cart price 90.
        bm.setBillRound(0);
        bm.refreshTotal();
        QCOMPARE(bm.discountTips, QString("合计：10"));
    }

    // The whole-bill discount changes the normal SKUs only; gifts stay at price 0.
    void wholeBillDiscount_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QStringList>("cartPrices");
        QTest::addColumn<QString>("cartTotal");
        QTest::newRow("nine tenths") << 0.9 << "0.9" << QStringList{"71.1", "10.8", "0"} << "174.6";
        // The rate becomes 0.85 before it meets a price: 79 × 0.85 = 67.15. With the raw 0.8549
        // the price would be 67.54.
        QTest::newRow("rate rounded first") << 0.8549 << "0.85" << QStringList{"67.15", "10.2", "0"} << "164.9";
        // 0.33 gives 79 × 0.33 = 26.07 and 12 × 0.33 = 3.96, so the cart total is 2 × 26.07 + 3 ×
        // 3.96 = 64.02.
        QTest::newRow("a third") << 0.333 << "0.33" << QStringList{"26.07", "3.96", "0"} << "64.02";
        QTest::newRow("none") << 1.0 << "1" << QStringList{"79", "12", "0"} << "194";
    }
    void wholeBillDiscount() {
        QFETCH(double, rate);
        BM bm;
        bm.typeId = 4;
        CartGoods &line = addLine(bm);
        addSku(line, 2, 79);
        addSku(line, 3, 12, {}, 0, 32);
        addSku(line, 1, 79, 0, 1); // a gift
        bm.setBillDiscount(rate);
        // Read before refreshTotal, so setBillDiscount itself has to round and store the rate.
        QTEST(txt(bm.discount), "discount");
        QTEST(txt(line.discount), "discount"); // until the line's own sums replace it
        bm.refreshTotal();
        QStringList got;
        for (const auto &sku : line.skuList)
            got << txt(sku->cartPrice());
        QTEST(got, "cartPrices");
        QTEST(txt(bm.cartTotal), "cartTotal");
        // 158 + 36 + 79: the gift adds its list price here and nothing to cartTotal.
        QCOMPARE(txt(bm.total), QString("273")); // list amounts include the gift
    }

    // 5,000 rows at two discounts: every figure is to the cent.
    void wholeBillDiscountOverManyRows() {
        BM bm;
        bm.typeId = 4;
        for (int i = 0; i < 5000; ++i) {
            // One row in ten is a gift with an explicit cart price of 0, which the bill discount
            // must not overwrite. The other rows pass no cart price.
            const bool gift = i % 10 == 0;
            addSku(addLine(bm), 1, 0.35, gift ? std::optional<double>(0) : std::nullopt, gift ? 1 : 0);
        }
        bm.setBillDiscount(0.9);
        bm.refreshTotal();
        // 4,500 normal rows at 0.32 (0.315 rounds up), 500 gifts at 0.
        QCOMPARE(txt(bm.cartTotal), QString("1440"));
        // 5,000 × 0.35 = 1750, gifts included, and 1440 - 1750 = -310. If unit prices kept the raw
        // 0.315, the cart total would be 1417.5 instead of 1440.
        QCOMPARE(txt(bm.total), QString("1750"));
        QCOMPARE(txt(bm.discountTotal), QString("-310"));
    }

    // Rounding-off shares go by what each SKU is paid for, over the normal SKUs
    // of the counted lines; the remainder lands on the last of them.
    void roundingOffShares_data() {
        QTest::addColumn<QList<double>>("amounts");  // list prices, quantity 1
        QTest::addColumn<QList<int>>("kinds");       // 0 normal, 1 gift, 2 product line of an assembly
        QTest::addColumn<double>("amount");
        QTest::addColumn<QStringList>("shares");
        // The shares are 3 × 10/100, 3 × 20/100 and 3 × 70/100, with no remainder.
        QTest::newRow("by amount") << QList<double>{10, 20, 70} << QList<int>{0, 0, 0} << 3.0
                                   << QStringList{"0.3", "0.6", "2.1"};
        QTest::newRow("thirds") << QList<double>{10, 10, 10} << QList<int>{0, 0, 0} << 1.0
                                << QStringList{"0.33", "0.33", "0.34"};
        // 0.05 / 3 rounds up to 0.02, so the last SKU takes what is left, 0.05 - 0.04 = 0.01. The
        // remainder can be smaller than a regular share as well as larger.
        QTest::newRow("remainder below") << QList<double>{1, 1, 1} << QList<int>{0, 0, 0} << 0.05
                                         << QStringList{"0.02", "0.02", "0.01"};
        // The gift's list price of 50 stays out of the divisor: each normal SKU gets 10/30 of the
        // amount.
        QTest::newRow("gift takes none") << QList<double>{10, 50, 10, 10} << QList<int>{0, 1, 0, 0} << 1.0
                                         << QStringList{"0.33", "0", "0.33", "0.34"};
        // The remainder goes to the last normal SKU, here the third, and not to the last SKU on
        // the bill.
        QTest::newRow("gift last") << QList<double>{10, 10, 10, 50} << QList<int>{0, 0, 0, 1} << 1.0
                                   << QStringList{"0.33", "0.33", "0.34", "0"};
        QTest::newRow("product line takes none") << QList<double>{10, 10, 40} << QList<int>{0, 0, 2} << 1.0
                                                 << QStringList{"0.5", "0.5", "0"};
        // With all weights at 0 there is nothing to divide by, so the whole amount falls on one
        // SKU and is not lost.
        QTest::newRow("nothing priced: first SKU") << QList<double>{0, 0} << QList<int>{0, 0} << 1.0
                                                   << QStringList{"1", "0"};
        QTest::newRow("only gifts: first SKU") << QList<double>{20, 30} << QList<int>{1, 1} << 0.5
                                               << QStringList{"0.5", "0"};
        // The fallback prefers a normal SKU even when it is unpriced and a gift comes first. Only
        // a bill without normal SKUs puts the amount on a gift.
        QTest::newRow("first normal before a gift") << QList<double>{30, 0} << QList<int>{1, 0} << 0.5
                                                    << QStringList{"0", "0.5"};
    }
    void roundingOffShares() {
        QFETCH(QList<double>, amounts);
        QFETCH(QList<int>, kinds);
        QFETCH(double, amount);
        BM bm;
        // An assembly bill, the type whose product lines are left out of the totals, so one setup
        // serves all three kinds.
        bm.typeId = 11;
        QList<GoodsSku *> skus;
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            CartGoods &line = addLine(bm, kinds[i] == 2);
            const bool gift = kinds[i] == 1;
            skus << &addSku(line, 1, amounts[i], gift ? 0.0 : amounts[i], gift ? 1 : 0);
        }
        // The shares are read back before refreshTotal, so setBillRound must work them out from
        // the SKUs on its own. refreshTotal later sums them into bm.round.
        bm.setBillRound(amount);
        QStringList got;
        for (GoodsSku *sku : skus)
            got << txt(sku->round);
        QTEST(got, "shares");
        bm.refreshTotal();
        QCOMPARE(txt(bm.round), txt(amount)); // the shares add up to the amount
        double paid = 0;
        for (const auto &line : bm.cartGoodsList)
            if (!line->expand)
                paid += line->cartAmount;
        // A line's cartAmount is taken before rounding-off, and the amount comes off only in
        // cartTotal: 100 - 3 = 97 in the first row.
        QCOMPARE(txt(bm.cartTotal), txt(NumUtil::subtract(BillMath::round(paid, 2), amount)));
    }

    // The debt a bill creates: final total less cash, negated on returns; a
    // payment or receipt lowers the partner's debt by its cash.
    void debts_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<double>("amount"); // of the one goods line
        QTest::addColumn<double>("cash");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("finalTotal");
        for (int type : {1, 3, 4, 6})
            QTest::addRow("type %d unpaid", type) << type << 50.0 << 0.0 << "50" << "50";
        // Returns flip only the debt; the final total stays positive.
        for (int type : {2, 5})
            QTest::addRow("type %d return unpaid", type) << type << 50.0 << 0.0 << "-50" << "50";
        QTest::newRow("sale partly paid") << 4 << 50.0 << 20.3 << "29.7" << "50";
        QTest::newRow("sale return partly paid") << 5 << 50.0 << 20.3 << "-29.7" << "50";
        QTest::newRow("sale overpaid") << 4 << 50.0 << 60.0 << "-10" << "50";
        // 0.3 - 0.1 is 0.19999999999999998 in doubles, and the debt must still read 0.2.
        QTest::newRow("purchase paid in full") << 1 << 0.3 << 0.1 << "0.2" << "0.3";
        for (int type : {7, 8, 9, 10, 12})
            QTest::addRow("stock type %d", type) << type << 50.0 << 0.0 << "50" << "50";
        // A money bill has no goods, so its final total is the cash itself and the debt is that
        // cash negated.
        QTest::newRow("receipt") << 14 << 0.0 << 300.0 << "-300" << "300";
        QTest::newRow("payment") << 13 << 0.0 << 300.0 << "-300" << "300";
        QTest::newRow("receipt of cents") << 14 << 0.0 << 0.3 << "-0.3" << "0.3";
    }
    void debts() {
        QFETCH(int, typeId);
        QFETCH(double, amount);
        QFETCH(double, cash);
        BM bm;
        bm.typeId = typeId;
        // An amount of 0 means no goods line at all, which is how the receipt and payment rows are
        // built.
        if (amount != 0)
            addSku(addLine(bm), 1, amount);
        addCash(bm, cash);
        bm.refreshTotal();
        QTEST(txt(bm.billDebt()), "debt");
        QTEST(txt(bm.finalTotal), "finalTotal");
        if (BillGroup::isMoney(typeId)) {
            QCOMPARE(bm.total, bm.finalTotal);
            QCOMPARE(bm.cartTotal, bm.finalTotal);
        }
    }

    // A receipt above the partner's debt leaves the sum below zero, which the
    // save asks about ("收款金额大于欠款").
    void receiptAboveDebt() {
        BM bm;
        bm.typeId = 14;
        bm.foreDebt = 200;
        addCash(bm, 300);
        bm.refreshTotal();
        QVERIFY(bm.foreDebt + bm.billDebt() < 0);
        // setMoney addresses the cash item by index and needs no refreshMoney call after it. The
        // debt falls from 200 to 200 - 150 = 50, where 300 had taken it to -100.
        bm.cash.setMoney(0, 150);
        bm.refreshTotal();
        QCOMPARE(bm.foreDebt + bm.billDebt(), 50.0);
    }

    // Expense and income bills sum their subjects and leave the debt alone.
    void expenseBills() {
        BM bm;
        bm.typeId = 15;
        // A marker value: if refreshTotal computed a debt for this type, the 12 would be gone.
        bm.setBillDebt(12);
        auto rent = std::make_shared<SubjectItem>();
        rent->code = QStringLiteral("640301");
        rent->name = QStringLiteral("店铺房租");
        rent->money = 3000;
        bm.expenses.items = {rent};
        bm.expenses.refreshMoney();
        bm.refreshTotal();
        // The subject holds a positive 3000, and the expense bill turns it negative in the final
        // total.
        QCOMPARE(txt(bm.finalTotal), QString("-3000"));
        QCOMPARE(bm.billDebt(), 12.0);
        QCOMPARE(bm.cartAmount, 0.0);
    }

    // A goods bill's final total carries the expenses, the debt subtracts the cash.
    void goodsBillWithExpensesAndCash() {
        BM bm;
        bm.typeId = 4;
        addSku(addLine(bm), 2, 79);
        auto freight = std::make_shared<SubjectItem>();
        freight->code = QStringLiteral("600301");
        freight->money = 15.5;
        bm.expenses.items = {freight};
        bm.expenses.refreshMoney();
        addCash(bm, 100);
        bm.refreshTotal();
        // 2 × 79 + 15.5 = 173.5. The cash of 100 leaves this figure alone and lowers only the
        // debt, to 73.5.
        QCOMPARE(txt(bm.finalTotal), QString("173.5"));
        QCOMPARE(txt(bm.billDebt()), QString("73.5"));
    }

    void assemblyCountsMaterialsOnly() {
        BM bm;
        bm.typeId = 11;
        addSku(addLine(bm), 4, 12.5);
        CartGoods &product = addLine(bm, true);
        addSku(product, 1, 60);
        bm.refreshTotal();
        // The product's single piece is not counted: the quantity is 4 and not 5, and the total is
        // 4 × 12.5 without the 60.
        QCOMPARE(txt(bm.qty), QString("4"));
        QCOMPARE(txt(bm.total), QString("50"));
        QCOMPARE(txt(product.total), QString("60")); // the product line is still computed
    }

    void otherTypesStopZeroed() {
        BM bm;
        bm.typeId = 0;
        bm.total = 5;
        bm.finalTotal = 7;
        bm.refreshTotal();
        QCOMPARE(bm.total, 0.0);
        // For a type without totals, refreshTotal clears the sums and stops before it reaches
        // finalTotal, so the earlier 7 survives.
        QCOMPARE(bm.finalTotal, 7.0);
    }

    void secondWarehouseFollowsToLines() {
        BM bm;
        bm.typeId = 7;
        CartGoods &a = addLine(bm);
        // Both references stay valid as the bill grows, because its list holds shared pointers to
        // the lines.
        CartGoods &b = addLine(bm);
        WhseData w;
        w.id = 2;
        w.name = QStringLiteral("九堡仓");
        // Must reach lines that are already on the bill, since both were added before the
        // warehouse was chosen.
        bm.setWarehouseEx(w);
        QCOMPARE(a.whseExId, std::optional<int>(2));
        QCOMPARE(b.whseExId, std::optional<int>(2));
        QCOMPARE(bm.warehouseEx().name, std::optional<QString>(QStringLiteral("九堡仓")));
    }

    void clearCacheStartsOver() {
        BM bm;
        bm.typeId = 4;
        addSku(addLine(bm), 1, 10);
        bm.tp.id = 104;
        bm.tpAccount = AcntTotalData();
        bm.clearCache();
        QVERIFY(!bm.tpAccount);
        QVERIFY(!bm.tp.id);
        // The partner's debt comes back as an explicit 0, while its id becomes empty.
        QCOMPARE(bm.tp.debt, std::optional<double>(0.0));
        QCOMPARE(bm.lastAutoId, 0);
        // Line ids count down from lastAutoId, so the first line after a reset is -1 again.
        QCOMPARE(addLine(bm).autoId, -1);
    }
};

KELVO_TEST_CLASS(TestBillTotals);
#include "tst_bill_totals.moc"
