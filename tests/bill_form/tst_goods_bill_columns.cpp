/*
 * Checks the column lists built for a bill type: their titles, which columns are hidden, typed
 * into or summed, and how values turn into text. The helpers shown and summed put a list into one
 * string, so a changed order, title or flag appears as a difference in that string. Cases that
 * depend on cell values place the columns in a grid with a single row. The user's rights are set
 * before the columns are built, because they decide which columns are masked.
 */
#include "bill/bill_fixture.h"
#include "forms/bill/common/goods_bill_columns.h"
#include "grid_engine/grid_fixture.h"
#include "support/test_registry.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"

#include <QTest>

namespace {

// The shown columns of a list, "*" after the editable ones.
QString shown(const FormGridColumns &cols) {
    QStringList out;
    for (const MosraColumnPtr &c : *cols)
        if (!c->hide)
            out << c->title + (c->readOnly ? "" : "*");
    return out.join(u',');
}

// Hidden columns count too, which is why layoutByType can expect the same five fields for types
// that show different columns.
QString summed(const FormGridColumns &cols) {
    QStringList out;
    for (const MosraColumnPtr &c : *cols)
        if (c->showTotal)
            out << c->field;
    return out.join(u',');
}

// Gives null for a field that is not in the list. The cases use the result at once, so they must
// name fields that exist.
MosraColumnPtr column(const FormGridColumns &cols, const QString &field) {
    for (const MosraColumnPtr &c : *cols)
        if (c->field == field)
            return c;
    return nullptr;
}

} // namespace

class TestGoodsBillColumns : public QObject {
    Q_OBJECT
private slots:
    // Each case starts with a user who may see costs; costMask takes that right away itself.
    void init() {
        billtest::setFirmDecimals();
        billtest::setUser(true);
    }

    void layoutByType_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("columns");
        // The price column changes its title with the type: 售价 in a sale, 进价 in a purchase, 新价 in
        // a requisition and 单价 in the others.
        QTest::newRow("sale") << 4 << "货号*,名称*,规格,库存,数量*,原价,售价*,折扣率*,优惠*,成交金额*,备注*";
        QTest::newRow("purchase") << 1 << "货号*,名称*,规格,库存,数量*,原价,进价*,折扣率*,优惠*,成交金额*,备注*";
        QTest::newRow("stock check") << 10 << "货号*,名称*,规格,库存,实盘数*,盈亏数,单价*,金额,备注*";
        QTest::newRow("transfer") << 7 << "货号*,名称*,规格,库存,数量*,单价*,金额,备注*";
        QTest::newRow("requisition") << 12 << "货号*,名称*,规格,库存,数量*,原价,新价*,金额,备注*";
        // The price has no star here: in a loss it is shown but cannot be typed, unlike in the
        // transfer.
        QTest::newRow("loss") << 9 << "货号*,名称*,规格,库存,数量*,单价,金额,备注*";
    }
    void layoutByType() {
        QFETCH(int, typeId);
        QFETCH(QString, columns);
        const FormGridColumns cols = getGoodsBillColumns(typeId);
        // The length is the same for each type tested. Types differ by hiding columns and not by
        // leaving them out.
        QCOMPARE(cols->size(), 20);
        QCOMPARE(shown(cols), columns);
        QCOMPARE(summed(cols), QString("sku_qty,sku_diff_qty,sku_total,sku_round,sku_cart_total"));
        // Where batches come in, their number and date are typed; the expiry date never.
        const bool batchIn = QList<int>{1, 5, 8, 10}.contains(typeId);
        QCOMPARE(!column(cols, "batch_code")->readOnly, batchIn);
        QCOMPARE(!column(cols, "prod_date")->readOnly, batchIn);
        QVERIFY(column(cols, "exp_date")->readOnly);
        QVERIFY(column(cols, "batch_id")->hide);
    }

    // Without the cost right the cost columns show "***" and sum nothing; sales show all.
    void costMask_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("masked");
        QTest::newRow("purchase") << 1 << true;
        QTest::newRow("purchase return") << 2 << true;
        QTest::newRow("stock check") << 10 << true;
        QTest::newRow("sale") << 4 << false;
    }
    void costMask() {
        QFETCH(int, typeId);
        QFETCH(bool, masked);
        // Has to come before the columns are built, since the lost right is already expected in
        // their showTotal and formatter.
        billtest::setUser(false);
        const FormGridColumns cols = getGoodsBillColumns(typeId);
        gridtest::Grid g({.columns = *cols,
                          .rows = {MosraRow::create({{"sku_price", 12.5}, {"sku_total", 25.0}, {"sku_cart_total", 25.0}})}});
        const MosraRowPtr row = g.sm->rows().first();
        for (const char *field : {"sku_price", "sku_total", "sku_cart_total"}) {
            const MosraColumnPtr c = column(cols, field);
            const QString text = c->formattedValueForDisplay(row->cell(field));
            // Works in both directions: a masked type must show the stars and a sale must not.
            QCOMPARE(text == "***", masked);
        }
        // A total under a masked column would give away what its cells hide, so the sum goes
        // together with the mask.
        QCOMPARE(column(cols, "sku_total")->showTotal, !masked);
        QCOMPARE(column(cols, "sku_cart_total")->showTotal, !masked);
        const FormGridColumns products = getGoodsBillExpandColumns(11);
        // An assembly is cost-priced whatever the case's type.
        QVERIFY(bool(column(products, "sku_price")->formatter));
        QVERIFY(!column(products, "sku_price")->showTotal);
    }

    void specAndDiscountTexts_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("discountText");
        QTest::newRow("plain spec, no discount") << 1.0 << 1.0 << "箱" << "";
        QTest::newRow("a box of 12") << 12.0 << 0.85 << "箱=12个" << "0.85";
        // The rate is written without decimals, so 12.4 gives the same text as 12. A rate of 1
        // drops the "=" part, and a discount of 1 is left blank.
        QTest::newRow("rate 12.4") << 12.4 << 0.9 << "箱=12个" << "0.9";
    }
    void specAndDiscountTexts() {
        QFETCH(double, rate);
        QFETCH(double, discount);
        QFETCH(QString, spec);
        QFETCH(QString, discountText);
        const FormGridColumns cols = getGoodsBillColumns(4);
        gridtest::Grid g({.columns = *cols,
                          .rows = {MosraRow::create({{"spec_name", QString("箱")}, {"sku_unit_rate", rate},
                                                     {"unit_name", QString("个")}, {"sku_discount", discount}})}});
        const MosraRowPtr row = g.sm->rows().first();
        QCOMPARE(column(cols, "spec_name")->formattedValueForDisplay(row->cell("spec_name")), spec);
        QCOMPARE(column(cols, "sku_discount")->formattedValueForDisplay(row->cell("sku_discount")), discountText);
    }

    void stockCheckShowsCountedZero() {
        const FormGridColumns cols = getGoodsBillColumns(10);
        // A counted zero is a result and has to be seen, while the sale's column checked next
        // leaves zero blank.
        QCOMPARE(column(cols, "sku_qty")->formattedValueForType(0.0), QString("0"));
        QCOMPARE(getGoodsBillColumns(4)->at(10)->formattedValueForType(0.0), QString());
    }

    // The product lines of an assembly: their own titles; batch number and date typed.
    void productColumns() {
        const FormGridColumns cols = getGoodsBillExpandColumns(11);
        // The product list is shorter than the main one, 14 columns against 20, so a position in
        // one does not fit the other.
        QCOMPARE(cols->size(), 14);
        QCOMPARE(shown(cols), QString("货号*,名称*,规格,库存,入库数量*,单价*,金额,备注*"));
        QVERIFY(!column(cols, "batch_code")->readOnly);
        QVERIFY(!column(cols, "prod_date")->readOnly);
        QVERIFY(column(cols, "sku_total")->readOnly);
        // Only the quantity is summed on the product side, even for a user who may see costs.
        QCOMPARE(summed(cols), QString("sku_qty"));
    }
};

KELVO_TEST_CLASS(TestGoodsBillColumns);
#include "tst_goods_bill_columns.moc"
