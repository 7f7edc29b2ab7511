/*
 * Checks how quantities, prices and totals turn into shown text: rounding, plus signs, masking
 * with *** and the style of the ￥ beside a number. The tests build a view from its arguments and
 * read the text and spans of its SuperRichText child, without painting. Decimals and the right to
 * see cost prices come from shared Firm state, and a bill type can come from SharedBillType.
 * init() sets the firm values again but leaves the bill type provider alone, so a test that sets
 * one has to clear it.
 */
#include "support/test_registry.h"
#include "util/firm.h"
#include "widget_helpers.h"
#include "widgets/ex_icon.h"
#include "widgets/text/money_text.h"

#include <QTest>

namespace {
// The shown text of a view's marked text.
QString shown(QWidget *w) { return w->findChild<SuperRichText *>()->shownText(); }
// The same of a view made for it, deleted after.
QString shownOnce(QWidget *w) {
    // The returned string is built before owned goes out of scope, so the view is deleted after
    // its text has been read.
    const std::unique_ptr<QWidget> owned(w);
    return shown(w);
}
} // namespace

class TestNumberTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so a useFirm() call inside
    // one test does not carry over to the next.
    void init() { useFirm(2, 2, 3, false, true); }
    // The firm data and the provider are static and outlive this object; left set, they would
    // reach whatever runs later in the same process.
    void cleanupTestCase() {
        Firm::config.reset();
        Firm::data.viewCostPrice.reset();
        SharedBillType::setProvider({});
    }

    void qtyText_data() {
        QTest::addColumn<std::optional<double>>("qty");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << std::optional<double>() << false << "库存：0";
        // Zero gets no plus sign, even when signs are asked for.
        QTest::newRow("zero with sign") << std::optional<double>(0) << true << "库存：0";
        QTest::newRow("positive with sign") << std::optional<double>(3) << true << "库存：+3";
        QTest::newRow("rounded") << std::optional<double>(2.345) << false << "库存：2.35";
        // The double nearest to 2.005 lies slightly below it, so rounding its exact binary value
        // would give -2.00. The expected -2.01 needs rounding that works on the decimal value.
        QTest::newRow("half away from zero") << std::optional<double>(-2.005) << false << "库存：-2.01";
    }
    void qtyText() {
        QFETCH(std::optional<double>, qty);
        QFETCH(bool, sign);
        QFETCH(QString, text);
        QtyText view({.title = "库存：", .qty = qty, .style = {.fontSize = 13}, .showSign = sign});
        QCOMPARE(shown(&view), text);
        // The number is the marked run, in its own style.
        QCOMPARE(*view.text()->spans().last().style.fontSize, 13.0);
    }

    void priceAndTotal() {
        QCOMPARE(shownOnce(new PriceText({.title = "￥", .price = std::nullopt, .emptyText = "未定价"})), QString("￥未定价"));
        QCOMPARE(shownOnce(new PriceText({.title = "￥"})), QString("￥0.0"));
        // Masking replaces the number but keeps the title.
        QCOMPARE(shownOnce(new PriceText({.title = "￥", .price = 9.5, .hidden = true})), QString("￥***"));
        // A total is written with the price decimals; the label with the total decimals.
        QCOMPARE(shownOnce(new TotalText({.title = "欠款：", .total = 12.3456})), QString("欠款：12.35"));
        QCOMPARE(shownOnce(new TotalLabel({.total = 12.3456, .style = {.fontSize = 15}, .billTypeId = 4})),
                 QString("￥12.346"));
        // The sign stays in front of the mask, so a hidden total still tells that it is positive.
        QCOMPARE(shownOnce(new TotalText({.title = "", .total = 5, .showSign = true, .hidden = true})), QString("+***"));
        useFirm(0, 0, 0, false, true);
        // With no decimals 2.5 gives 3 and -2.5 gives -3: halves go away from zero, where rounding
        // to even would give 2. The minus stands after the ￥.
        QCOMPARE(shownOnce(new TotalLabel({.total = 2.5, .style = {.fontSize = 15}})), QString("￥3"));
        QCOMPARE(shownOnce(new TotalLabel({.total = -2.5, .style = {.fontSize = 15}})), QString("￥-3"));
    }

    void costMasking_data() {
        QTest::addColumn<bool>("isCost");
        QTest::addColumn<std::optional<int>>("billType");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("masked");
        QTest::newRow("purchase without the right") << true << std::optional<int>(1) << false << true;
        QTest::newRow("purchase with the right") << true << std::optional<int>(1) << true << false;
        QTest::newRow("sale without the right") << true << std::optional<int>(4) << false << false;
        QTest::newRow("transfer without the right") << true << std::optional<int>(7) << false << true;
        QTest::newRow("stock without movement") << true << std::optional<int>(12) << false << true;
        QTest::newRow("payment") << true << std::optional<int>(13) << false << false;
        QTest::newRow("not a cost amount") << false << std::optional<int>(1) << false << false;
        // With neither a bill type of its own nor one from a provider, a cost amount is masked
        // when the right is missing.
        QTest::newRow("unknown bill type") << true << std::optional<int>() << false << true;
    }
    void costMasking() {
        QFETCH(bool, isCost);
        QFETCH(std::optional<int>, billType);
        QFETCH(bool, right);
        QFETCH(bool, masked);
        useFirm(2, 2, 2, false, right);
        TotalLabel label({.total = 88, .style = {.fontSize = 15}, .isCost = isCost, .billTypeId = billType});
        // 88 is shown without trailing zeros although two decimals are set.
        QCOMPARE(shown(&label), masked ? QString("￥***") : QString("￥88"));
    }

    // The row's own bill type decides, not the shared bill's.
    void rowTypeWinsOverTheSharedBill() {
        useFirm(2, 2, 2, false, false);
        SharedBillType::setProvider([] { return std::optional<int>(4); });
        // Without a type of its own the label falls back to the provider's 4, a sale, which is not
        // masked; its own type 1 in the next check is masked despite the provider.
        QCOMPARE(shownOnce(new TotalLabel({.total = 5, .style = {.fontSize = 15}, .isCost = true})), QString("￥5"));
        QCOMPARE(shownOnce(new TotalLabel({.total = 5, .style = {.fontSize = 15}, .isCost = true, .billTypeId = 1})),
                 QString("￥***"));
        SharedBillType::setProvider({});
        // Before login nobody holds the right.
        Firm::data.viewCostPrice.reset();
        QVERIFY(hideCostAmount(true, 1));
    }

    void labelStyles() {
        TotalLabel label({.total = 5, .style = {.fontSize = 15, .fontWeight = 700, .color = QColor(Qt::red)}, .align = 2});
        const auto spans = label.text()->spans();
        QCOMPARE(spans[0].text, QString("￥"));
        QCOMPARE(*spans[0].style.fontSize, 12.0);
        // The ￥ takes the colour of the given style but not its weight of 700 or its size of 15.
        QCOMPARE(*spans[0].style.fontWeight, 400);
        QCOMPARE(*spans[0].style.letterSpacing, 2.0);
        QCOMPARE(*spans[0].style.color, QColor(Qt::red));
        QCOMPARE(*spans[1].style.height, 1.2);

        QtyLabel qty(std::optional<double>(1234.5678), 2);
        QCOMPARE(qty.text()->shownText(), QString("1234.57"));
        QVERIFY(qty.findChild<ExIcon *>());
        QCOMPARE(qty.findChild<ExIcon *>()->codePoint(), 59040);
    }

    void moneyTextHasASmallYuan() {
        MoneyText money(textView("合计"), "100", {.fontSize = 20});
        QStringList texts;
        // A span without a font size is written as 0, which tells the untouched title apart from
        // the two sized parts.
        for (auto *t : money.findChildren<SuperRichText *>())
            texts << t->text() + "/" + QString::number(t->spans()[0].style.fontSize.value_or(0));
        QCOMPARE(texts, (QStringList{"合计/0", "￥/12", "100/20"}));
    }
};

KELVO_TEST_CLASS(TestNumberTexts);
#include "tst_money_text.moc"
