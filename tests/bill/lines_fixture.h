/*
 * Supplies the goods data that bill-line tests share. tshirt() appends a line to a bill and fills
 * it from spec(), stock() and named(), while key() and names() build the id and label arguments
 * for adding a SKU to such a line. The lists are tied together only by ids, so an id changed in
 * one must change in the others.
 */
#pragma once

#include "bill_fixture.h"

// The demo shop's T-shirt as a bill line takes it: specs 件 (60, discount 0.9)
// and a 箱 of 20 (1150), colours 黑 白 藏青 (11–13), sizes M L XL (21–23),
// stock per SKU in the warehouse.
namespace linestest {

inline BillGoodsDataSpec spec(int id, const QString &name, std::optional<double> price, double discount = 1,
                              double unitRate = 1) {
    BillGoodsDataSpec s;
    s.id = id;
    s.name = name;
    s.price = price;
    s.discount = discount;
    s.unitRate = unitRate;
    return s;
}

// All three ids are plain ints in the order spec, size, colour, so swapped arguments still
// compile.
inline BillGoodsDataStock stock(int specId, int sizeId, int colorId, double qty) {
    BillGoodsDataStock s;
    s.specId = specId;
    s.sizeId = sizeId;
    s.colorId = colorId;
    s.qty = qty;
    return s;
}

template <class T>
T named(int id, const QString &name) {
    T t;
    t.id = id;
    t.name = name;
    return t;
}

// The reference points at the line inside the bill, so later edits through it change the bill.
inline CartGoods &tshirt(BM &bm) {
    CartGoods &line = billtest::addLine(bm);
    line.id = 2051;
    line.name = QStringLiteral("男士纯棉圆领T恤");
    line.specCount = 2;
    line.colorCount = 3;
    line.sizeCount = 3;
    line.defaultSpecId = 1;
    line.defaultSpecName = QStringLiteral("件");
    line.specList = {spec(1, QStringLiteral("件"), 60.0, 0.9), spec(2, QStringLiteral("箱"), 1150.0, 1, 20)};
    line.colorList = {named<BillGoodsDataColor>(11, QStringLiteral("黑色")),
                      named<BillGoodsDataColor>(12, QStringLiteral("白色")),
                      named<BillGoodsDataColor>(13, QStringLiteral("藏青"))};
    line.sizeList = {named<BillGoodsDataSize>(21, QStringLiteral("M")), named<BillGoodsDataSize>(22, QStringLiteral("L")),
                     named<BillGoodsDataSize>(23, QStringLiteral("XL"))};
    // Only six of the nine size and colour pairs have a row: white XL, navy M and navy XL are
    // absent, as is all of spec 2.
    line.stockList = {stock(1, 21, 11, 24), stock(1, 22, 11, 18), stock(1, 23, 11, 6),
                      stock(1, 21, 12, 30), stock(1, 22, 12, 26), stock(1, 22, 13, 44)};
    return line;
}

// An omitted size or colour is still present in the key, with id 0.
inline SkuIds key(int specId, int sizeId = 0, int colorId = 0) {
    return {{SkuKey::spec, specId}, {SkuKey::size, sizeId}, {SkuKey::color, colorId}};
}

inline SkuNames names(const QString &spec, const QString &size = QString(), const QString &color = QString()) {
    return {{SkuKey::spec, spec}, {SkuKey::size, size}, {SkuKey::color, color}};
}

// The shortest exact text of a figure: "0.38", never "0.37999999999999995".
using billtest::txt;

} // namespace linestest
