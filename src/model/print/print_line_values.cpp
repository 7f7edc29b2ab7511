/*
 * Finds, for a print map's key, a function that reads the value straight from a goods line or SKU,
 * so no JSON map has to be built for it. A caller can look a key up once and use the returned
 * reader on many lines. The readers wrap what they read with the `of` overloads, where the
 * member's C++ type picks the kind of LineValue. Cost keys get a masking reader instead when costs
 * are hidden, and a key in neither table gives null, which callers must test before calling.
 */
#include "model/print/print_line_values.h"

#include "model/bill/cart_goods.h"
#include "util/pub_function.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace print_line_values_detail {

// As the maps hold them: an int a whole number, a double a figure, a text its
// UTF-8 (so an unpaired surrogate reads back as the map's replacement), no
// optional none.
LineValue of(int v) { return {LineValue::integer, v, 0, {}}; }
// Kept apart from the int overload so that the kind survives: 5 becomes an integer with whole 5,
// 5.0 a real with figure 5.
LineValue of(double v) { return {LineValue::real, 0, v, {}}; }
// An absent value differs from zero: none prints as an empty text, while a present 0 stays an
// integer 0.
LineValue of(const std::optional<int> &v) { return v ? of(*v) : LineValue{}; }
// The test spares a valid text the trip through UTF-8 and back.
LineValue of(const QString &v) {
    return {LineValue::text, 0, 0, v.isValidUtf16() ? v : QString::fromStdString(v.toStdString())};
}
// The line is ignored; the parameter is there so that the function fits GoodsRead and can take a
// reader's place. The text matches the mask PrintModel::goodsMap writes.
LineValue mask(const CartGoods &) { return of(QStringLiteral("**")); }
LineValue maskSku(const GoodsSku &) { return of(QStringLiteral("**")); }

// Gives one line of text per batch, in the order of the SKU's batches: codes A and B give "A\nB".
// An empty piece still takes its line, so the code, quantity and date columns stay level with each
// other. Without batches the result is an empty text, not none. The batch pointers are
// dereferenced and must not be null.
template <typename F>
LineValue batchTexts(const GoodsSku &s, F &&text) {
    QStringList parts;
    for (const auto &b : s.batchs)
        parts << text(*b);
    return of(parts.join(u'\n'));
}

// The keys of CartGoods::toJson whose values are numbers and texts (its flags
// and lists come from the map).
const auto goodsKeys = std::to_array<std::pair<std::string_view, GoodsRead>>({
    {"auto_id", [](const CartGoods &g) { return of(g.autoId); }},
    {"id", [](const CartGoods &g) { return of(g.id); }},
    {"name", [](const CartGoods &g) { return of(g.name); }},
    {"code", [](const CartGoods &g) { return of(g.code); }},
    {"barcode", [](const CartGoods &g) { return of(g.barcode); }},
    {"unit_type", [](const CartGoods &g) { return of(g.unitType); }},
    {"unit_id", [](const CartGoods &g) { return of(g.unitId); }},
    {"unit_name", [](const CartGoods &g) { return of(g.unitName); }},
    {"spec_count", [](const CartGoods &g) { return of(g.specCount); }},
    {"size_count", [](const CartGoods &g) { return of(g.sizeCount); }},
    {"color_count", [](const CartGoods &g) { return of(g.colorCount); }},
    {"qty", [](const CartGoods &g) { return of(g.qty); }},
    {"diff_qty", [](const CartGoods &g) { return of(g.diffQty); }},
    {"price", [](const CartGoods &g) { return of(g.price()); }},
    {"cart_price", [](const CartGoods &g) { return of(g.cartPrice()); }},
    {"round", [](const CartGoods &g) { return of(g.round); }},
    {"total", [](const CartGoods &g) { return of(g.total); }},
    {"discount", [](const CartGoods &g) { return of(g.discount); }},
    {"cart_total", [](const CartGoods &g) { return of(g.cartTotal); }},
    {"comment", [](const CartGoods &g) { return of(g.comment); }},
    {"whse_id", [](const CartGoods &g) { return of(g.whseId); }},
    {"whse_ex_id", [](const CartGoods &g) { return of(g.whseExId); }},
    {"exp_days", [](const CartGoods &g) { return of(g.expDays); }},
    {"level_id", [](const CartGoods &g) { return of(g.levelId); }},
    {"promote_limit_id", [](const CartGoods &g) { return of(g.promoteLimitId); }},
    {"promote_special_id", [](const CartGoods &g) { return of(g.promoteSpecialId); }},
    {"promote_reach_id", [](const CartGoods &g) { return of(g.promoteReachId); }},
    {"cart_state", [](const CartGoods &g) { return of(g.cartState); }},
});

// The same of GoodsSku::toJson.
const auto skuKeys = std::to_array<std::pair<std::string_view, SkuRead>>({
    {"auto_id", [](const GoodsSku &s) { return of(s.autoId); }},
    {"spec_id", [](const GoodsSku &s) { return of(s.ids[SkuKey::spec]); }},
    {"size_id", [](const GoodsSku &s) { return of(s.ids[SkuKey::size]); }},
    {"color_id", [](const GoodsSku &s) { return of(s.ids[SkuKey::color]); }},
    {"spec_name", [](const GoodsSku &s) { return of(s.names[SkuKey::spec]); }},
    {"size_name", [](const GoodsSku &s) { return of(s.names[SkuKey::size]); }},
    {"color_name", [](const GoodsSku &s) { return of(s.names[SkuKey::color]); }},
    {"qty", [](const GoodsSku &s) { return of(s.qty()); }},
    {"price", [](const GoodsSku &s) { return of(s.price); }},
    {"cart_price", [](const GoodsSku &s) { return of(s.cartPrice()); }},
    {"round", [](const GoodsSku &s) { return of(s.round); }},
    {"total", [](const GoodsSku &s) { return of(s.total); }},
    {"discount", [](const GoodsSku &s) { return of(s.discount()); }},
    {"cart_total", [](const GoodsSku &s) { return of(s.cartTotal); }},
    {"unit_rate", [](const GoodsSku &s) { return of(s.unitRate); }},
    {"batch_code", [](const GoodsSku &s) { return batchTexts(s, [](const GoodsBatch &b) { return b.code; }); }},
    {"batch_qty", [](const GoodsSku &s) { return batchTexts(s, [](const GoodsBatch &b) { return roundToQty(b.qty()); }); }},
    {"batch_date", [](const GoodsSku &s) { return batchTexts(s, [](const GoodsBatch &b) { return b.prodDate; }); }},
    {"diff_qty", [](const GoodsSku &s) { return of(s.diffQty); }},
    {"stock_qty", [](const GoodsSku &s) { return of(s.stockQty); }},
    {"cart_state", [](const GoodsSku &s) { return of(s.cartState); }},
});

// Searches in table order and compares the characters, not the addresses. Null is the answer for
// an unlisted key such as "item_list", whose value has to come from the line's map.
template <typename Read, std::size_t N>
Read find(const std::array<std::pair<std::string_view, Read>, N> &keys, std::string_view key) {
    for (const auto &[k, read] : keys)
        if (k == key)
            return read;
    return nullptr;
}

} // namespace print_line_values_detail

namespace plv = print_line_values_detail;

// The view on one side makes the comparison with the plain C strings one of content.
// PrintModel::goodsMap masks by the same list, so a hidden price shows alike whether read here or
// from a map; a new cost key belongs in that list.
bool isCostKey(std::string_view key) {
    return std::find(kCostKeys.begin(), kCostKeys.end(), key) != kCostKeys.end();
}

GoodsRead goodsValueOf(std::string_view key, bool costMasked) {
    // This has to come before the lookup, as the table also holds the cost keys and would return a
    // reader of the real figure. With masking on, "price" gives the mask and "qty" its normal
    // reader.
    if (costMasked && isCostKey(key))
        return plv::mask;
    return plv::find(plv::goodsKeys, key);
}

SkuRead skuValueOf(std::string_view key, bool costMasked) {
    // The same order matters for SKUs, which need their own mask function because SkuRead takes a
    // GoodsSku.
    if (costMasked && isCostKey(key))
        return plv::maskSku;
    return plv::find(plv::skuKeys, key);
}
