#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <string_view>

class CartGoods;
class GoodsSku;

// A value of a bill's goods line or SKU as its print map holds it: a whole
// number, a figure, a text, or none.
struct LineValue {
    enum Kind : quint8 { none, integer, real, text };
    Kind kind = none;
    qint64 whole = 0;
    double figure = 0;
    QString str;
};

// The values a table reads straight from the bill's lines, by the map's key;
// a key not here is read from the line's map. A cost price the user may not
// see reads as the maps' mask.
using GoodsRead = LineValue (*)(const CartGoods &);
using SkuRead = LineValue (*)(const GoodsSku &);
GoodsRead goodsValueOf(std::string_view key, bool costMasked);
SkuRead skuValueOf(std::string_view key, bool costMasked);
// The keys a cost-masked bill's lines and SKUs show as "**".
inline constexpr std::array<const char *, 4> kCostKeys{"price", "cart_price", "total", "cart_total"};
bool isCostKey(std::string_view key);
