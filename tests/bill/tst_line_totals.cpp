/*
 * Pins down the arithmetic and the editing rules of cart lines, without a server. Each test builds
 * a bill, adds a line and usually SKUs, then either calls refreshTotal, which works amounts up
 * from the SKUs to the line, or uses the setters and getters that tie list price, discounted price
 * and discount together. Inputs go in before refreshTotal and sums are read after it. Many results
 * are compared as text, so a stray binary digit fails the test. Firm decimals and the user live
 * outside the bill and are set anew by init.
 */
#include "bill_fixture.h"
#include "support/test_registry.h"
#include "util/num_util.h"
#include "util/theme.h"

#include <QTest>

using namespace billtest;

namespace {
// The exact shortest text of a double: "0.38", never "0.37999999999999995".
} // namespace

class TestLineTotals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row. displayPrices may switch off the user's view of
    // costs, and without this reset that would carry over into later tests.
    void init() {
        setFirmDecimals();
        setUser();
    }

    // One SKU: amount = quantity × price and discounted amount = quantity ×
    // discounted price − rounding-off share, each rounded half away from zero on
    // the exact decimal product.
    void skuAmounts_data() {
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("cartPrice");
        QTest::addColumn<double>("round");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("cartTotal");
        QTest::addColumn<QString>("cartAmount");
        // 3 × 0.125 = 0.375, a half at the third decimal, which goes up to 0.38.
        QTest::newRow("eighths round up") << 3.0 << 0.125 << 0.125 << 0.0 << "0.38" << "0.38" << "0.38";
        // The double nearest 1.005 lies just below it, so rounding the binary value would give 1.
        // Taken as the decimal 1.005 it is a true half and gives 1.01.
        QTest::newRow("1.005 is a half") << 1.0 << 1.005 << 1.005 << 0.0 << "1.01" << "1.01" << "1.01";
        QTest::newRow("1.5 x 0.67 exact") << 1.5 << 0.67 << 0.67 << 0.0 << "1.01" << "1.01" << "1.01";
        // In binary 3 × 1.1 comes out as 3.3000000000000003; the decimal product is 3.3.
        QTest::newRow("binary noise 3 x 1.1") << 3.0 << 1.1 << 1.1 << 0.0 << "3.3" << "3.3" << "3.3";
        // The share lowers only the discounted total: 3 × 10 − 1 = 29. cartAmount is the amount
        // before the share and stays 30.
        QTest::newRow("share taken off") << 3.0 << 10.0 << 10.0 << 1.0 << "30" << "29" << "30";
        QTest::newRow("discounted") << 2.0 << 79.0 << 67.15 << 0.0 << "158" << "134.3" << "134.3";
        QTest::newRow("return is negative") << -2.0 << 2.675 << 2.675 << 0.0 << "-5.35" << "-5.35" << "-5.35";
        // Half away from zero: −0.125 becomes −0.13. Rounding halves upward would give −0.12, so a
        // return would not mirror its sale.
        QTest::newRow("negative half away") << -1.0 << 0.125 << 0.125 << 0.0 << "-0.13" << "-0.13" << "-0.13";
        QTest::newRow("fractional qty") << 0.333 << 3.0 << 3.0 << 0.0 << "1" << "1" << "1";
    }
    void skuAmounts() {
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, cartPrice);
        QFETCH(double, round);
        BM bm;
        bm.typeId = 4;
        CartGoods &line = addLine(bm);
        GoodsSku &sku = addSku(line, qty, price, cartPrice);
        // The share is a plain field, so it takes effect only with the refresh that follows.
        sku.round = round;
        line.refreshTotal();
        // With a single SKU the line's sums must equal the SKU's own figures, so the same columns
        // serve for both.
        QTEST(txt(sku.total), "total");
        QTEST(txt(sku.cartTotal), "cartTotal");
        QTEST(txt(line.total), "total");
        QTEST(txt(line.cartTotal), "cartTotal");
        QTEST(txt(line.cartAmount), "cartAmount");
        QCOMPARE(line.round, round);
    }

    // Line quantity in base units, and the line discount from the sums.
    void lineSums_data() {
        QTest::addColumn<QList<double>>("qtys");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QList<double>>("cartPrices");
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("cartTotal");
        QTest::addColumn<QString>("discount");
        // Quantity is counted in base units: 2 × 1 + 2 × 12 = 26. Amounts use each SKU's own
        // quantity: 2 × 60 + 2 × 1150 = 2420.
        QTest::newRow("unit rates 1 and 12") << QList<double>{2, 2} << QList<double>{60, 1150} << QList<double>{60, 1150}
                                             << QList<double>{1, 12} << "26" << "2420" << "2420" << "1";
        // The discount is the ratio of the two sums, 16.95 ÷ 20 = 0.8475, rounded to 0.85. It is
        // not an average of the SKUs' rates.
        QTest::newRow("discount 0.8475 rounds up") << QList<double>{1, 1} << QList<double>{10, 10}
                                                   << QList<double>{8.5, 8.45} << QList<double>{1, 1} << "2" << "20"
                                                   << "16.95" << "0.85";
        // Added up as doubles, 0.1 + 0.2 + 0.3 gives 0.6000000000000001, so the sums have to be
        // decimal as well.
        QTest::newRow("tenths sum exactly") << QList<double>{1, 1, 1} << QList<double>{0.1, 0.2, 0.3}
                                            << QList<double>{0.1, 0.2, 0.3} << QList<double>{1, 1, 1} << "3" << "0.6"
                                            << "0.6" << "1";
        // The refresh sets the prices of such a SKU to 0, so both totals are 0 too, and the
        // discount falls back to 1.
        QTest::newRow("unit rate 0 counts nothing") << QList<double>{5} << QList<double>{12} << QList<double>{10}
                                                    << QList<double>{0} << "0" << "0" << "0" << "1";
        // The ratio would divide 10 by 0, so the discount is set to 1 although the discounted
        // total is not 0.
        QTest::newRow("list total 0 gives discount 1") << QList<double>{2} << QList<double>{0} << QList<double>{5}
                                                       << QList<double>{1} << "2" << "0" << "10" << "1";
        QTest::newRow("no SKUs") << QList<double>{} << QList<double>{} << QList<double>{} << QList<double>{} << "0"
                                 << "0" << "0" << "1";
    }
    void lineSums() {
        QFETCH(QList<double>, qtys);
        QFETCH(QList<double>, prices);
        QFETCH(QList<double>, cartPrices);
        QFETCH(QList<double>, rates);
        BM bm;
        bm.typeId = 4;
        CartGoods &line = addLine(bm);
        for (qsizetype i = 0; i < qtys.size(); ++i) {
            GoodsSku &sku = addSku(line, qtys[i], prices[i], {}, 0, 1, rates[i]);
            // List price first: setCartPrice works out the discount rate from the price the SKU
            // has at that moment.
            sku.price = prices[i];
            sku.setCartPrice(cartPrices[i]);
        }
        line.refreshTotal();
        QTEST(txt(line.qty), "qty");
        QTEST(txt(line.total), "total");
        QTEST(txt(line.cartTotal), "cartTotal");
        QTEST(txt(line.discount), "discount");
    }

    // refreshTotal does more than add up: for a unit rate of 0 it overwrites the SKU's own 12 and
    // 10 with 0 and puts the discount back to 1.
    void unitRateZeroClearsPrices() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = addLine(bm);
        GoodsSku &sku = addSku(line, 5, 12, 10, 0, 1, 0);
        line.refreshTotal();
        QCOMPARE(sku.price, 0.0);
        QCOMPARE(sku.cartPrice(), 0.0);
        QCOMPARE(sku.discount(), 1.0);
        QCOMPARE(sku.total, 0.0);
    }

    // The setters that keep discounted price and discount rate in step.
    void skuSetters() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = addLine(bm);
        GoodsSku &gift = addSku(line, 1, 50, 0, 1);
        gift.setDiscount(0.9);
        QCOMPARE(gift.discount(), 0.0); // 0 ÷ 50 when it was made, and a gift keeps it
        QCOMPARE(gift.cartPrice(), 0.0);

        GoodsSku &noList = addSku(line, 1, 0, 20);
        QCOMPARE(noList.discount(), 1.0); // no list price: rate 1
        // With no list price to discount, the current discounted price 20 is first made the list
        // price, then 20 × 0.9 = 18.
        noList.setDiscount(0.9);
        QCOMPARE(noList.price, 20.0);
        QCOMPARE(noList.cartPrice(), 18.0);

        GoodsSku &third = addSku(line, 1, 3);
        // 1 ÷ 3 is kept as a rate of two decimals, 0.33.
        third.setCartPrice(1);
        QCOMPARE(txt(third.discount()), QString("0.33"));

        third.setQty(4);
        third.stockQty = 1.5;
        // Setting the same quantity again is deliberate: stockQty is a plain field, and diffQty is
        // worked out inside setQty, 4 − 1.5 = 2.5. An early return for an unchanged quantity would
        // leave it stale.
        third.setQty(4);
        QCOMPARE(third.diffQty, 2.5);
    }

    void displayPrices_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("viewCost");
        QTest::addColumn<QList<double>>("specPrices"); // -1: a spec without price
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cartPrice");
        // The lowest and highest price are joined by "~". Equal ones collapse to a single figure,
        // and a spec without a price counts as 0.
        QTest::newRow("range") << 4 << true << QList<double>{8, 12.5} << "8~12.5" << "8~12.5";
        QTest::newRow("one price") << 4 << true << QList<double>{10, 10} << "10" << "10";
        QTest::newRow("spec without price") << 4 << true << QList<double>{-1, 10} << "0~10" << "0~10";
        // Only the purchase bill, type 1, hides its prices from a user who may not view costs; the
        // sale row below has the same user and shows them.
        QTest::newRow("purchase masked") << 1 << false << QList<double>{8, 12.5} << "***" << "***";
        QTest::newRow("sale shows to all") << 4 << false << QList<double>{8, 12.5} << "8~12.5" << "8~12.5";
    }
    void displayPrices() {
        QFETCH(int, typeId);
        QFETCH(bool, viewCost);
        QFETCH(QList<double>, specPrices);
        setUser(viewCost);
        BM bm;
        bm.typeId = typeId;
        CartGoods &line = addLine(bm);
        int specId = 1;
        for (double p : specPrices) {
            BillGoodsDataSpec spec;
            // Leaves the optional price empty for -1, which is not the same as a price of 0 being
            // set.
            spec.id = specId;
            if (p >= 0)
                spec.price = p;
            line.specList.append(spec);
            // The SKU shares its id with the spec just appended; the increment comes last so that
            // both get the same one.
            addSku(line, 1, std::max(p, 0.0), {}, 0, specId++);
        }
        QTEST(line.price(), "price");
        QTEST(line.cartPrice(), "cartPrice");
    }

    // Without specs or SKUs the price is the average of the amount.
    void displayPriceFromTotals() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = addLine(bm);
        // The quantity is still 0, so the text is empty rather than the result of a division by
        // zero. Later 10 ÷ 3 shows as 3.33.
        QCOMPARE(line.price(), QString());
        QCOMPARE(line.cartPrice(), QString());
        line.qty = 3;
        line.total = 10;
        line.cartTotal = 9;
        QCOMPARE(line.price(), QString("3.33"));
        QCOMPARE(line.cartPrice(), QString("3"));
    }

    void specPrices() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = addLine(bm);
        line.defPrice = 55.555;
        BillGoodsDataSpec spec;
        spec.id = 1;
        spec.price = 60.126;
        line.specList = {spec};
        QCOMPARE(line.getSpecPrice(1), 60.13);
        QCOMPARE(line.getSpecPrice(99), 55.555); // the default price, unrounded
        // Once a SKU of the spec is on the line, its discounted price goes before the spec's own:
        // 57.004 rounds to 57, where 60.13 was given before.
        addSku(line, 1, 60, 57.004);
        QCOMPARE(line.getSpecPrice(1), 57.0);
        // Turning the line into a gift overrides both the SKU and the spec price with 0.
        line.setCartState(1);
        QCOMPARE(line.getSpecPrice(1), 0.0);
    }

    void editPrices() {
        BM bm;
        bm.typeId = 4;
        bm.promoteTips = QStringLiteral("满减");
        CartGoods &line = addLine(bm);
        GoodsSku &listed = addSku(line, 1, 10, {}, 0, 5);
        GoodsSku &unlisted = addSku(line, 1, 0, {}, 0, 5);
        GoodsSku &gift = addSku(line, 1, 10, 0, 1, 5);
        // Only SKUs of spec 5 that are not gifts follow. The listed one keeps its 10 and gets the
        // rate 8 ÷ 10 = 0.8; the unlisted one takes 8 as its list price at rate 1. The edit also
        // empties the bill's promotion tip.
        line.updateGoodsCartPrice(5, 8);
        QCOMPARE(listed.discount(), 0.8);
        QCOMPARE(listed.cartPrice(), 8.0);
        QCOMPARE(unlisted.price, 8.0);
        QCOMPARE(unlisted.discount(), 1.0);
        QCOMPARE(gift.cartPrice(), 0.0);
        QCOMPARE(bm.promoteTips, QString());

        BillGoodsDataSpec spec;
        spec.id = 5;
        line.specList = {spec};
        // Unlike the edit above, this replaces the list price and drops the earlier rate of 0.8:
        // the discounted price becomes 12 as well and the rate returns to 1. The gift keeps its
        // list price of 10.
        line.updateGoodsSpecPrice(5, 12);
        QCOMPARE(line.specList[0].price, std::optional<double>(12));
        QCOMPARE(listed.price, 12.0);
        QCOMPARE(listed.cartPrice(), 12.0);
        QCOMPARE(listed.discount(), 1.0);
        QCOMPARE(gift.price, 10.0);
    }

    void lineDiscountInTenths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("cartPrice");
        // The text is in tenths, so "9" means 0.9 and 79 × 0.9 = 71.1. Empty text means no
        // discount, rate 1.
        QTest::newRow("nine") << "9" << "0.9" << "71.1";
        QTest::newRow("eight and a half") << "8.5" << "0.85" << "67.15";
        QTest::newRow("empty is none") << "" << "1" << "79";
    }
    void lineDiscountInTenths() {
        BM bm;
        bm.typeId = 4;
        CartGoods &line = addLine(bm);
        // The starting price of 60 must not matter: the new one is worked out from the list price
        // 79.
        GoodsSku &sku = addSku(line, 1, 79, 60);
        GoodsSku &gift = addSku(line, 1, 79, 0, 1);
        QFETCH(QString, text);
        line.setGoodsDiscount(text);
        QTEST(txt(line.discount), "discount");
        QTEST(txt(sku.discount()), "discount");
        QTEST(txt(sku.cartPrice()), "cartPrice");
        QCOMPARE(gift.cartPrice(), 0.0);
    }

    void batches() {
        BM bm;
        bm.typeId = 1;
        CartGoods &line = addLine(bm);
        line.expDays = 180;
        GoodsSku &sku = addSku(line, 0, 12.5);
        // Each batch points back to its SKU, which has to outlive it. The ids go on to -2 although
        // neither batch is in the SKU's list yet, so they are not taken from the list's length.
        auto a = std::make_shared<GoodsBatch>(&sku);
        auto b = std::make_shared<GoodsBatch>(&sku);
        QCOMPARE(a->id, -1);
        QCOMPARE(b->id, -2);
        a->code = QStringLiteral("A");
        a->setQty(2);
        a->prodDate = QStringLiteral("2026-03-01");
        b->code = QStringLiteral("B");
        b->setQty(3.5);
        b->prodDate = QStringLiteral("2026-13-01");
        sku.batchs = {a, b};
        // Set while the quantity is still 0, to show that a batch's part of the share is then 0.
        sku.round = 1;
        QCOMPARE(a->round(), 0.0); // the SKU has no quantity yet
        sku.setQty(5.5);
        QCOMPARE(sku.sumBatchQty(), 5.5);
        // 180 days after 2026-03-01. The other batch has month 13, which is no date, so its expiry
        // is empty.
        QCOMPARE(a->expDate(), QString("2026-08-28"));
        QCOMPARE(b->expDate(), QString());
        QCOMPARE(txt(b->total()), QString("43.75"));
        // The batches are flattened into parallel texts, one row per batch in list order. The
        // invalid date goes out as it was typed.
        const auto j = sku.toJson();
        QCOMPARE(QString::fromStdString(j["batch_code"].get<std::string>()), QString("A\nB"));
        QCOMPARE(QString::fromStdString(j["batch_qty"].get<std::string>()), QString("2\n3.5"));
        QCOMPARE(QString::fromStdString(j["batch_date"].get<std::string>()), QString("2026-03-01\n2026-13-01"));
    }

    // Temporary ids count down per owner, and the JSON keeps its key order.
    void idsAndJson() {
        BM bm;
        bm.typeId = 4;
        CartGoods &first = addLine(bm);
        CartGoods &second = addLine(bm);
        QCOMPARE(first.autoId, -1);
        QCOMPARE(second.autoId, -2);
        // A line without SKUs must still write an empty array; a JSON value never assigned would
        // be null.
        QVERIFY(second.toJson()["item_list"].is_array());
        QVERIFY(second.toJson()["item_list"].empty());
        GoodsSku &s1 = addSku(first, 1, 10);
        GoodsSku &s2 = addSku(first, 1, 10);
        QCOMPARE(s1.autoId, -1);
        QCOMPARE(s2.autoId, -2);
        QStringList keys;
        // Kept in a named variable because items() only refers to the object, and a temporary
        // would be gone before the loop reads it.
        const auto lineJson = first.toJson();
        for (const auto &[k, v] : lineJson.items())
            keys << QString::fromStdString(k);
        // The default nlohmann::json sorts keys by name, so this order holds only with the
        // order-keeping kind. Adding or moving a field means changing this list too.
        QCOMPARE(keys.join(u','),
                 QString("auto_id,id,name,code,barcode,unit_type,unit_id,unit_name,spec_count,size_count,color_count,"
                         "qty,diff_qty,price,cart_price,round,total,discount,cart_total,comment,whse_id,whse_ex_id,"
                         "item_list,batch_state,exp_state,exp_days,sn_state,expand,level_id,promote_limit_id,"
                         "promote_special_id,promote_reach_id,cart_state"));
        keys.clear();
        const auto skuJson = s1.toJson();
        for (const auto &[k, v] : skuJson.items())
            keys << QString::fromStdString(k);
        QCOMPARE(keys.join(u','),
                 QString("auto_id,spec_id,size_id,color_id,spec_name,size_name,color_name,qty,price,cart_price,round,"
                         "total,discount,cart_total,unit_rate,batchs,batch_code,batch_qty,batch_date,sn_list,diff_qty,"
                         "stock_qty,cart_state"));
    }

    // The model keeps the state; the look colours it.
    void giftColours() {
        BM bm;
        CartGoods &line = addLine(bm);
        QCOMPARE(ThemeColor::cartLineState(line.cartState), RGB::primary);
        int notified = 0;
        // Connected before the first change, so each of the two setCartState calls below is
        // counted: one signal per change, to gift and back.
        connect(&line, &CartGoods::changed, this, [&] { ++notified; });
        line.setCartState(1);
        QCOMPARE(ThemeColor::cartLineState(line.cartState), QColor::fromRgba(0xFF59B21E));
        QCOMPARE(ThemeColor::cartLineText(line.cartState), QColor::fromRgba(0xFF59B21E));
        line.setCartState(0);
        QCOMPARE(ThemeColor::cartLineText(line.cartState), QColor::fromRgba(0xFF333333));
        QCOMPARE(notified, 2);
    }
};

KELVO_TEST_CLASS(TestLineTotals);
#include "tst_line_totals.moc"
