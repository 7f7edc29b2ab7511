/*
 * Checks that a goods table printed straight from a bill's lines equals the one built from the
 * JSON maps of the same bill. fillBill makes one awkward bill that all the tests share in kind,
 * each filling its own. The first test compares single values, the second whole tables, and the
 * third switches from lines to maps after the first layout and then destroys the bill. All of them
 * work on global state, the PrintModel instance and Firm::data, so each case sets what it needs,
 * and init and cleanup reset the rest around it.
 */
#include "print_fixture.h"
#include "model/bill/bill_model.h"
#include "support/test_registry.h"
#include "util/firm.h"

#include <QTest>

using namespace printtest;
using namespace billtest;

namespace {

using Json = nlohmann::ordered_json;

// Both arrays run unit, size, colour: {31, 22, 11} goes with 件, XL, 黑色. An id of 0 with an empty
// name stands for a part the SKU lacks. The returned pointer is the one in the line's list, so a
// caller can go on to add batches or serials to it.
std::shared_ptr<GoodsSku> skuOf(CartGoods &line, std::array<int, 3> ids, std::array<QString, 3> names, double price,
                                double qty, int cartState = 0) {
    auto sku = std::make_shared<GoodsSku>(&line);
    sku->ids = ids;
    sku->names = names;
    sku->cartState = cartState;
    sku->price = price;
    sku->setCartPrice(price);
    sku->setQty(qty);
    line.skuList.append(sku);
    return sku;
}

// Goods in colours × sizes with a gift and a zero quantity; batches; serials;
// empty and missing values; long figures; wide, four-byte and broken texts.
void fillBill(BM &bm, int typeId) {
    // The table test later asks the model for its rows by this id.
    bm.id = 77;
    bm.typeId = typeId;
    bm.code = QStringLiteral("CG2026122800001");
    // The goods are in the bill before they are filled; what a caller sets afterwards through the
    // returned pointer still lands there.
    const auto line = [&](int id, const QString &name) {
        auto g = std::make_shared<CartGoods>(&bm);
        g->id = id;
        g->name = name;
        g->code = QStringLiteral("C%1").arg(id);
        g->unitName = QStringLiteral("件");
        g->unitId = 3;
        g->whseId = 1;
        g->specCount = 1;
        bm.cartGoodsList.append(g);
        return g;
    };
    auto shirt = line(1, QStringLiteral("纯棉圆领T恤😀加长款"));
    shirt->sizeCount = 2;
    shirt->colorCount = 2;
    shirt->barcode = QStringLiteral("6901234567890");
    shirt->comment = QStringLiteral("备注\n第二行");
    // k % 2 picks the size and k / 2 the colour: S black, XL black, S white, XL white, with
    // quantities 1, 0, 3 and 4 and prices from 38.5 to 38.8.
    for (int k = 0; k < 4; ++k)
        skuOf(*shirt, {31, 21 + k % 2, 11 + k / 2}, {QStringLiteral("件"), k % 2 ? QStringLiteral("XL") : QStringLiteral("S"),
                                                    k / 2 ? QStringLiteral("白色") : QStringLiteral("黑色")},
              38.5 + k * 0.1, k == 1 ? 0 : 1 + k);
    // The gift repeats the ids of the first SKU, S in black, at price 0 and cart state 1, so two
    // SKUs compete for the same colour and size.
    skuOf(*shirt, {31, 21, 11}, {QStringLiteral("件"), QStringLiteral("S"), QStringLiteral("黑色")}, 0, 2, 1);

    auto rice = line(2, QStringLiteral("东北大米"));
    // 123456789.125 × 3.5 is 432098761.9375, long enough to show any difference in rounding or
    // number format. The two batches below, 1.5 and 2, add up to the 3.5.
    auto sku = skuOf(*rice, {32, 0, 0}, {QStringLiteral("袋"), QString(), QString()}, 123456789.125, 3.5);
    for (const auto &[code, date, qty] : {std::tuple{"B2026A", "2026-01-02", 1.5}, std::tuple{"B2026B", "", 2.0}}) {
        auto b = std::make_shared<GoodsBatch>(sku.get());
        b->code = QString::fromUtf8(code);
        b->prodDate = QString::fromUtf8(date);
        b->setQty(qty);
        sku->batchs.append(b);
    }
    sku->stockQty = -4.25;

    // Here the optional ids are cleared, not zero, and name and code are null strings; both paths
    // have to print such gaps alike.
    auto phone = line(3, QString());
    phone->unitId.reset();
    phone->whseId.reset();
    phone->code = QString();
    auto s = skuOf(*phone, {0, 0, 0}, {}, 0.1, 2);
    s->snList = {QStringLiteral("SN0001"), QStringLiteral("SN0002")};
    s->diffQty = -3;

    // Half a surrogate pair has no valid UTF-8 form, so a path through UTF-8 has to replace it,
    // and the direct path must end with the same text. The SKU below carries the other half, also
    // alone.
    auto broken = line(4, QString(QChar(0xD800)) + QStringLiteral("x")); // a lone surrogate
    broken->setCartState(1);
    skuOf(*broken, {33, 0, 0}, {QString(QChar(0xDC00)), QString(), QString()}, 0, 1, 1);
    // Comes last, when every line and SKU is in the bill.
    bm.refreshTotal();
}

// The keys the goods tables' templates offer.
const QStringList kGoodsKeys = QStringLiteral("name code barcode unit_name qty diff_qty price cart_price round total "
                                              "discount cart_total comment spec_count size_count color_count cart_state")
                                   .split(u' ');
const QStringList kSkuKeys = QStringLiteral("spec_name size_name color_name qty price cart_price round total discount "
                                            "cart_total unit_rate batch_code batch_qty batch_date diff_qty stock_qty "
                                            "cart_state spec_id size_id color_id")
                                 .split(u' ');

// One table to lay out: its columns and the border setting handed to row().
struct Case {
    QString name;
    QList<F> fields;
    qint64 border = 0;
};

// A column of the goods line itself. The key doubles as the title, which makes a heading in the
// wrong place easy to spot.
F item(const QString &key, qint64 wrap = 0, qint64 flex = 1) {
    return F{.type = "field", .flex = flex, .wrap = wrap, .style = "一级明细", .entity = "goods", .key = key, .title = key};
}
// A column of the SKUs, which the goods map keeps as an array under item_list.
F sub(const QString &key, const QString &pivotKey = {}) {
    return F{.type = "field", .style = "二级明细", .entity = "goods", .key = key, .subEntity = "item_list",
             .pivotKey = pivotKey, .title = key};
}

// Every cell as the page painter takes it.
QStringList cellsOf(const QList<PrintRowPtr> &rows) {
    // One string per row: index, height and the two table line flags, then value, width and
    // whole-text flag of each cell. Comparing these lists makes a failure name the first row that
    // differs.
    QStringList out;
    for (const PrintRowPtr &r : rows) {
        QString l = QStringLiteral("%1 %2 %3%4 |").arg(r->rowIndex).arg(r->rowHeight).arg(r->startTableLine).arg(r->endTableLine);
        for (const PrintCell &c : r->cells)
            l += QStringLiteral("[%1|%2|%3]").arg(c.value).arg(c.cellWidth).arg(c.wholeText);
        out << l;
    }
    return out;
}

} // namespace

// Lets QVariant carry a Case through the test's data table; the macro has to stand at global
// scope, outside the namespace.
Q_DECLARE_METATYPE(Case)

// A bill's goods table reads its lines' values straight from the lines; what
// it reads must be what their print maps hold, to the character.
class TestLineValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        resetEngine();
        setGarmentShop();
    }
    // viewCostPrice is global, so a value left set would decide the masking in the next case.
    void cleanup() {
        resetEngine();
        Firm::data.viewCostPrice.reset();
    }

    void valuesAreTheMapsTexts_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("viewCost");
        QTest::newRow("purchase, cost hidden") << 1 << false;
        QTest::newRow("purchase, cost seen") << 1 << true;
        QTest::newRow("sale") << 4 << false;
    }
    // Walks every entry of each map and compares it with the direct reader for that key, if there
    // is one.
    void valuesAreTheMapsTexts() {
        QFETCH(int, typeId);
        QFETCH(bool, viewCost);
        Firm::data.viewCostPrice = viewCost;
        BM bm;
        fillBill(bm, typeId);
        const bool masked = PrintModel::costMasked(bm);
        // Cost is hidden just for a purchase, type 1, seen by someone without the right; the sale
        // keeps its prices with the same right missing.
        QCOMPARE(masked, typeId == 1 && !viewCost);
        int compared = 0;
        for (const auto &line : bm.cartGoodsList) {
            const Json map = PrintModel::goodsMap(*line, masked);
            for (const auto &[key, value] : map.items()) {
                if (const GoodsRead read = goodsValueOf(key, masked)) {
                    // Both sides go through valueText, so the printed text is compared and not the
                    // raw value.
                    QCOMPARE(PrintModel::valueText(read(*line)), PrintModel::valueText(value));
                    ++compared;
                }
            }
            // The loop above skips a key without a reader, so a lost reader would go unnoticed
            // there; this one fails on it.
            for (const QString &key : kGoodsKeys)
                QVERIFY2(goodsValueOf(key.toStdString(), masked), qPrintable(key)); // read without a map
            const Json &skus = map["item_list"];
            // SKUs are paired by position. The equal count is checked first because the loop
            // indexes the JSON array without a bounds check.
            QCOMPARE(qsizetype(skus.size()), line->skuList.size());
            for (qsizetype i = 0; i < line->skuList.size(); ++i)
                for (const auto &[key, value] : skus[size_t(i)].items())
                    if (const SkuRead read = skuValueOf(key, masked)) {
                        QCOMPARE(PrintModel::valueText(read(*line->skuList[i])), PrintModel::valueText(value));
                        ++compared;
                    }
            for (const QString &key : kSkuKeys)
                QVERIFY2(skuValueOf(key.toStdString(), masked), qPrintable(key));
        }
        // Guards against a pass with hardly anything compared. Were every listed key in the maps,
        // eight SKUs × 20 keys and four lines × 17 would give 228.
        QVERIFY(compared > 150);
        // A key the values lack is the map's, never an empty text of their own.
        for (const char *key : {"batchs", "sn_list", "item_list", "batch_state", "no_such_key"}) {
            QVERIFY(!goodsValueOf(key, masked));
            QVERIFY(!skuValueOf(key, masked));
        }
    }

    // The tables laid out from the bill's lines are those laid out from its maps.
    void tablesAreTheMapsTables_data() {
        QTest::addColumn<Case>("table");
        QTest::addColumn<bool>("viewCost");
        const QList<F> grid{item("name", 1, 3), sub("color_name"), sub("size_name"), sub("qty"), sub("price"), sub("total")};
        QTest::newRow("full grid, cost seen") << Case{"grid", grid, 3} << true;
        QTest::newRow("full grid, cost hidden") << Case{"grid", grid, 3} << false;
        // sn_list and no_such_key have no reader, yet a table with such columns must still count
        // as one read from the lines.
        QTest::newRow("batches, serials and a key of no value")
            << Case{"batch", {F{.type = "field", .style = "一级明细", .entity = "goods", .key = "row_no", .title = "序"},
                              item("code"), item("name", 0, 2), sub("spec_name"), sub("batch_code"), sub("batch_qty"),
                              sub("batch_date"), sub("sn_list", "join"), sub("no_such_key"), sub("stock_qty")},
                    0}
            << true;
        QTest::newRow("name below, comment across, figures")
            << Case{"below", {item("name", 3), item("comment", 2), sub("cart_price"), sub("discount"), sub("unit_rate"),
                              sub("diff_qty"), sub("cart_total"), item("qty"), item("price")},
                    1}
            << false;
        QTest::newRow("a pattern of the goods' keys")
            << Case{"pattern", {F{.type = "field", .style = "组合展示", .entity = "goods", .key = "code,name",
                                  .subEntity = "item_list", .pivotKey = "{0}/{1}", .title = "货品"},
                                sub("color_name"), sub("qty")},
                    2}
            << true;
    }
    // Lays the same bill out twice, first from its lines and then from maps, and compares the
    // rows.
    void tablesAreTheMapsTables() {
        QFETCH(Case, table);
        QFETCH(bool, viewCost);
        Firm::data.viewCostPrice = viewCost;
        BM bm;
        // Type 1 is a purchase, so viewCost alone decides whether prices are masked.
        fillBill(bm, 1);
        PrintModel &m = PrintModel::instance();
        PrtTemplateData t;
        t.pageType = 4;
        m.initTemplate(t);
        auto r = row(QStringLiteral("table"), table.fields, table.border, qint64(TableStyle::DETAIL));
        r->data.rowTableHideTitle = false;
        // Replaces the rows after initTemplate, leaving the table under test as the single row.
        m.printTemplate.rows = {r};
        // Without this the first layout could come from maps too, and the test would compare maps
        // with maps.
        QVERIFY(PrintModel::readsBillLines(*r));

        m.buildPrintData(bm);
        const QStringList fromLines = cellsOf(m.billRows(bm.id));
        // Has to be checked before _getPrtModuleData below, which fills this very entry.
        QVERIFY(m.moduleData["goods"].empty()); // no maps made for it

        m._getPrtModuleData(bm);
        // The table's starting line is made by hand: one cell per template field, holding that
        // field's own value.
        auto line = std::make_shared<PrintRow>();
        line->templateRow = r;
        for (const auto &f : r->fields)
            line->cells.append(PrintCell(fieldValue(*f), f));
        const QStringList fromMaps = cellsOf(m.buildTableData(line, m.moduleData["goods"]));
        // Two empty tables would be equal as well.
        QVERIFY(fromMaps.size() > 10);
        QCOMPARE(fromLines, fromMaps);
    }

    // Laid out again later (the template editor's paper) in a style that needs
    // the maps: they are made from the bill's lines while the bill lives.
    void mapsMadeLaterFromTheLines() {
        Firm::data.viewCostPrice = false;
        // On the heap, so that the test can destroy the bill while the model lives on.
        auto bm = std::make_unique<BM>();
        fillBill(*bm, 1);
        PrintModel &m = PrintModel::instance();
        PrtTemplateData t;
        t.pageType = 4;
        m.initTemplate(t);
        auto r = row(QStringLiteral("table"), {item("name"), sub("color_name"), sub("size_name"), sub("qty"), sub("price")}, 3,
                     qint64(TableStyle::DETAIL));
        m.printTemplate.rows = {r};
        m.buildPrintData(*bm);
        QVERIFY(m.moduleData["goods"].empty());

        // The model's template holds the same row object, so the new style reaches it without
        // another initTemplate.
        r->data.rowTableStyle = qint64(TableStyle::LEVEL);
        QVERIFY(!PrintModel::readsBillLines(*r));
        // No bill is passed here: the model has to find the one from the last buildPrintData by
        // itself.
        m.buildPrintRowList();
        const QStringList later = cellsOf(m.printRowList);
        QCOMPARE(m.moduleData["goods"].size(), size_t(bm->cartGoodsList.size()));
        // The masking must hold for maps made late, or a reprint in another style would show the
        // cost.
        QVERIFY(m.moduleData["goods"][0]["item_list"][0]["price"] == Json("**"));
        m._getPrtModuleData(*bm);
        auto line = std::make_shared<PrintRow>();
        line->templateRow = r;
        QCOMPARE(later, cellsOf(m.buildTableData(line, m.moduleData["goods"])));

        // A bill gone before: its table prints no goods, and reads nothing of it.
        r->data.rowTableStyle = qint64(TableStyle::DETAIL);
        m.buildPrintData(*bm);
        // Shows that the goods were printed while the bill lived, so their absence below means
        // something.
        QVERIFY(linesOf(m.printRowList).join(u'\n').contains(QStringLiteral("纯棉圆领")));
        bm.reset();
        m.buildPrintRowList();
        // An explicit empty array, since a default Json would be null. The table without its bill
        // must equal one laid out from no goods.
        Json none = Json::array();
        QCOMPARE(cellsOf(m.printRowList), cellsOf(m.buildTableData(line, none)));
    }
};

KELVO_TEST_CLASS(TestLineValues);
#include "tst_line_values.moc"
