#include "entity/report/stock_goods_sn_entity.h"

#include "json/record_io.h"

namespace stock_goods_sn_entity {
namespace {

// A null is no serial number: like a bad item of any strict list it empties the
// list, where the text of every other value is taken as a serial number.
template <class V>
bool emptiesList(const V &data) {
    if (!data.isArray())
        return false;
    for (const auto item : data) {
        if (item.isNull()) {
            kelvo::detail::printFailure("String", "Null check operator used on a null value");
            return true;
        }
    }
    return false;
}

} // namespace
} // namespace stock_goods_sn_entity

StockGoodsSnEntity StockGoodsSnEntity::fromJson(const kelvo::Json &json) {
    StockGoodsSnEntity entity = kelvo::detail::recordFromJson<StockGoodsSnEntity>(json);
    const auto data = json.find("data");
    if (data != json.end() && stock_goods_sn_entity::emptiesList(kelvo::detail::TreeView(*data)))
        entity.data = QList<QString>();
    return entity;
}

StockGoodsSnEntity StockGoodsSnEntity::fromDom(const kelvo::JsonDomValue &json) {
    StockGoodsSnEntity entity = kelvo::detail::recordFromDom<StockGoodsSnEntity>(json);
    kelvo::JsonDomValue data;
    if (json.find("data", data) && stock_goods_sn_entity::emptiesList(data))
        entity.data = QList<QString>();
    return entity;
}

kelvo::Json StockGoodsSnEntity::toJson() const { return kelvo::detail::recordToJson(*this); }

static const kelvo::detail::ClassRegistrar kelvo_registrar_StockGoodsSnEntity(
    "StockGoodsSnEntity", [](const kelvo::Json &json) { return std::any(StockGoodsSnEntity::fromJson(json)); });
