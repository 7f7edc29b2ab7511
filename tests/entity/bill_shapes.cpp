// What each bill record holds when a key is missing: null (optional), its
// default, or kRequired; keys in the record's order.
#include "record_shapes.h"

#include "entity/bill/bill_config_entity.h"
#include "entity/bill/bill_goods_attr_entity.h"
#include "entity/bill/bill_goods_entity.h"
#include "entity/bill/bill_goods_stock_detail_entity.h"
#include "entity/bill/bill_goods_stock_entity.h"
#include "entity/bill/bill_info_entity.h"
#include "entity/bill/bill_list_entity.h"
#include "entity/bill/bill_next_entity.h"
#include "entity/bill/bill_rebuy_entity.h"
#include "entity/bill/bill_search_entity.h"

namespace kelvo::test {

namespace {

// Starts with every key null and then marks the exception, so a key missing from this list is
// missing from the expected record as well. The names follow the record's own order, which is not
// alphabetical: summary stands between tp_addr_id and maker_id, and shop_id comes after whse_name.
// Sorting the list would therefore describe another record. A new member's key belongs at the
// place where the record writes it.
Json billInfoData() {
    Json s = nullShape({"account_time", "attach_info", "cart_total", "cash_money", "code", "comment", "courier_code",
                        "create_time", "date", "delivery_name", "discount", "expenses_money", "final_total", "firm_id",
                        "id", "source", "tp_addr_id", "summary", "maker_id", "maker_name", "owner_id", "owner_name",
                        "qty", "round", "rows", "settle", "status", "subject", "promote_tips", "total", "tp_id",
                        "tp_name", "tp_type", "tp_level_id", "fore_debt", "type_id", "whse_ex_id", "whse_ex_name",
                        "whse_id", "whse_name", "shop_id", "shop_name", "write_off"});
    // Assigning to a key that is already there replaces its value and leaves its place, so shop_id
    // stays between whse_name and shop_name. It is the one key of this shape that must be present;
    // shop_name beside it may still be missing and is then null.
    s["shop_id"] = kRequired;
    return s;
}

Json billInfoWriteOff() {
    Json s = nullShape({"cash_money", "code", "date", "final_total", "id", "settle", "status", "type_id",
                        "write_bill_id", "write_money"});
    // The chain runs from right to left, and each key ends up with its own copy of the value. It
    // has to be 0.0 and not 0, because JSON keeps reals and integers as different number kinds and
    // a plain 0 would describe an integer member.
    s["cash_money"] = s["final_total"] = s["write_money"] = 0.0;
    return s;
}

// Works the opposite way to the null-based shapes: the keys in the loop are all required, and the
// one exception is added afterwards. A key that becomes optional must leave the loop or be
// overwritten after it. Here even texts such as comment and photo are required, while
// BillGoodsData gives both an empty text as default.
Json rebuyData() {
    Json s = Json::object();
    for (const char *key : {"barcode", "batch_state", "bill_code", "bill_id", "bill_qty", "bill_total", "bill_type_id",
                            "cart_price", "class_id", "code", "color_count", "color_id", "color_name", "comment",
                            "create_time", "def_price", "default_spec_id", "default_spec_name", "detail_id",
                            "details", "discount", "exp_days", "exp_state", "expand", "id", "name", "on_shelves",
                            "photo", "price", "row_qty", "row_id", "size_count", "size_id", "size_name", "sn_state",
                            "spec_count", "spec_id", "spec_name", "status", "stock_qty", "unit_id", "unit_name",
                            "unit_rate", "unit_type", "warn_days"})
        s[key] = kRequired;
    // Added after the loop, so it stands last, behind warn_days. A reply without this key gives
    // false, not null and not a failure. The name is in camel case, unlike the keys in the loop,
    // and has to be spelled exactly so.
    s["loadDetail"] = false;
    return s;
}

} // namespace

// Each row names a record class, the reply file with its sample, a JSON pointer to the sample
// inside that file, and the expected shape. An empty pointer means the whole reply.
// "/data/rows/1/details/0" means the first detail of the second row, since indexes count from
// zero. Reordering the items of a reply file therefore changes which item a row looks at. Within a
// family, the envelope stands before the records nested in it.
QList<RecordShape> billShapes() {
    // A short name for the marker keeps the inline shapes below readable. Those shapes rely on a
    // rule of nlohmann's brace lists: the outer list becomes an object only if each element is a
    // pair whose first part is a string. One entry with a third value would silently turn the
    // whole shape into an array.
    const Json R = kRequired;
    // BillInfoEntity has two rows: the first gives its shape, and the second passes a null shape
    // with the receipt reply, which also supplies the write_off sample. Not all defaults are zero
    // or empty: BillGoodsData expects discount 1.0, spec_count 1 and status 1. Json::array()
    // stands for an empty list, which differs from null. BillNextEntity spells out its own
    // envelope because it is mixed: data may be missing, while msg and retCode may not.
    return {
        {recordKind<BillInfoEntity>(), "bill/bill_info.json", "", kOptionalEnvelope},
        {recordKind<BillInfoEntity>(), "bill/bill_info_receipt.json", "", Json()},
        {recordKind<BillInfoData>(), "bill/bill_info.json", "/data", billInfoData()},
        {recordKind<BillInfoDataRows>(), "bill/bill_info.json", "/data/rows/0",
         nullShape({"barcode", "batch_state", "bill_id", "cart_total", "color_count", "comment", "details", "discount",
                    "exp_days", "warn_days", "exp_state", "expand", "firm_id", "goods_code", "goods_id", "goods_name",
                    "goods_photo", "goods_unit_id", "goods_unit_name", "goods_unit_type", "id", "qty", "round",
                    "size_count", "sn_state", "spec_count", "total", "whse_ex_id", "whse_id", "level_id",
                    "promote_limit_id", "promote_reach_id", "promote_special_id", "default_spec_id",
                    "default_spec_name"})},
        {recordKind<BillInfoDataRowsDetails>(), "bill/bill_info.json",
         "/data/rows/1/details/0",
         nullShape({"batchs", "bill_id", "cart_total", "color_id", "color_name", "diff_qty", "discount", "firm_id",
                    "goods_id", "id", "price", "cart_price", "qty", "round", "row_id", "size_id", "size_name",
                    "sn_list", "spec_id", "spec_name", "total", "unit_rate", "cart_state"})},
        {recordKind<BillInfoDataRowsDetailsBatchs>(), "bill/bill_info.json",
         "/data/rows/1/details/0/batchs/0", nullShape({"code", "id", "qty", "diff_qty", "prod_date", "stock_batch_id"})},
        {recordKind<BillInfoDataSubject>(), "bill/bill_info.json", "/data/subject/0",
         nullShape({"id", "money", "code", "name", "link_id"})},
        {recordKind<BillInfoDataWriteOff>(), "bill/bill_info_receipt.json", "/data/write_off/0",
         billInfoWriteOff()},

        {recordKind<BillGoodsEntity>(), "bill/bill_goods.json", "", kOptionalEnvelope},
        {recordKind<BillGoodsData>(), "bill/bill_goods.json", "/data/0",
         Json{{"barcode", ""}, {"batch_state", false}, {"class_id", nullptr}, {"code", ""},
              {"default_spec_id", nullptr}, {"default_spec_name", ""}, {"color", Json::array()}, {"color_count", 0},
              {"comment", ""}, {"def_price", 0.0}, {"price", 0.0}, {"discount", 1.0}, {"stock_qty", 0.0},
              {"exp_days", 0}, {"warn_days", 0}, {"exp_state", false}, {"id", R}, {"name", ""},
              {"on_shelves", false}, {"photo", ""}, {"size", Json::array()}, {"size_count", 0}, {"sn_state", false},
              {"spec", Json::array()}, {"spec_count", 1}, {"status", 1}, {"stock", Json::array()},
              {"unit_id", nullptr}, {"unit_name", nullptr}, {"unit_type", 0}, {"level_id", nullptr}}},
        {recordKind<BillGoodsDataSpec>(), "bill/bill_goods.json", "/data/0/spec/1",
         Json{{"id", R}, {"name", ""}, {"price", nullptr}, {"discount", nullptr}, {"unit_rate", nullptr}}},
        {recordKind<BillGoodsDataStock>(), "bill/bill_goods.json", "/data/0/stock/0",
         Json{{"color_id", nullptr}, {"id", nullptr}, {"qty", 0.0}, {"size_id", nullptr}, {"spec_id", nullptr}}},
        {recordKind<BillGoodsDataColor>(), "bill/bill_goods.json", "/data/0/color/2",
         Json{{"id", R}, {"name", ""}}},
        {recordKind<BillGoodsDataSize>(), "bill/bill_goods.json", "/data/0/size/0",
         Json{{"id", R}, {"name", ""}}},
        {recordKind<BillGoodsAttrEntity>(), "bill/bill_goods_attr.json", "", kOptionalEnvelope},
        {recordKind<BillGoodsAttrData>(), "bill/bill_goods_attr.json", "/data/2",
         nullShape({"goods_id", "names", "type_id"})},

        {recordKind<BillConfigEntity>(), "bill/bill_config.json", "", kOptionalEnvelope},
        {recordKind<BillConfigData>(), "bill/bill_config.json", "/data/3",
         nullShape({"class_name", "firm_id", "icons", "max_number", "prefix", "short_name", "status_name", "type_id",
                    "type_name"})},

        {recordKind<BillGoodsStockDetailEntity>(), "bill/bill_goods_stock_detail.json", "",
         kRequiredEnvelope},
        {recordKind<BillGoodsStockDetailData>(), "bill/bill_goods_stock_detail.json",
         "/data/0", Json{{"detail", R}, {"goods_id", R}, {"qty", R}, {"whse_id", R}}},
        {recordKind<BillGoodsStockDetailDataDetail>(), "bill/bill_goods_stock_detail.json", "/data/0/detail/1",
         Json{{"color_id", R}, {"qty", R}, {"size_id", R}, {"spec_id", R}}},
        {recordKind<BillGoodsStockEntity>(), "bill/bill_goods_stock.json", "", kOptionalEnvelope},
        {recordKind<BillGoodsStockData>(), "bill/bill_goods_stock.json", "/data/0",
         nullShape({"goods_id", "qty"})},

        {recordKind<BillRebuyEntity>(), "bill/bill_rebuy.json", "", kRequiredEnvelope},
        {recordKind<BillRebuyData>(), "bill/bill_rebuy.json", "/data/1", rebuyData()},
        {recordKind<BillRebuyDataDetails>(), "bill/bill_rebuy.json", "/data/1/details/0",
         Json{{"batchs", Json::array()}, {"cart_price", R}, {"color_id", R}, {"color_name", ""}, {"discount", R},
              {"qty", R}, {"size_id", R}, {"size_name", ""}, {"spec_id", R}, {"spec_name", R}, {"unit_rate", R},
              {"cart_state", R}, {"sn_list", ""}, {"price", R}}},
        {recordKind<BillRebuyDataDetailsBatchs>(), "bill/bill_rebuy.json",
         "/data/1/details/0/batchs/0",
         Json{{"code", R}, {"detail_id", R}, {"diff_qty", R}, {"id", R}, {"prod_date", R}, {"qty", R}}},

        {recordKind<BillListEntity>(), "bill/bill_list.json", "", kOptionalEnvelope},
        {recordKind<BillListData>(), "bill/bill_list.json", "/data/1",
         [] {
             // The shape is built by a lambda called on the spot, because three of its keys need
             // changing after the null shape is made and the row takes a single expression.
             // isSelected is in camel case among underscored names, and the spelling matters.
             Json s = nullShape({"bill_count", "code", "comment", "create_time", "final_total", "group_key",
                                 "group_name", "id", "isSelected", "maker_id", "maker_name", "qty", "settle", "source",
                                 "status", "summary", "tp_name", "type_id", "whse_name", "whse_ex_name",
                                 "account_time", "owner_name", "date", "send_time", "total", "cart_total",
                                 "cash_money", "expenses_money", "courier_code", "delivery_name", "shop_name"});
             // These three are required in a list item, although billInfoData leaves the same
             // three keys optional for a single bill. Copying a shape from one record to the other
             // would therefore be wrong. All three keep their places in the order above.
             s["settle"] = s["source"] = s["status"] = kRequired;
             return s;
         }()},

        {recordKind<BillNextEntity>(), "bill/bill_next.json", "",
         Json{{"data", nullptr}, {"msg", R}, {"retCode", R}}},
        {recordKind<BillNextData>(), "bill/bill_next.json", "/data", Json{{"id", R}, {"type_id", R}}},
        {recordKind<BillSearchEntity>(), "bill/bill_search.json", "", kOptionalEnvelope},
        {recordKind<BillSearchData>(), "bill/bill_search.json", "/data/0",
         nullShape({"code", "id", "search_str", "type_id"})},
    };
}

} // namespace kelvo::test
