// The mall's records: storefront blocks, promotion blocks, dashboard, goods
// rows, coupons, schemes, points, recharge and shares.
#include "entity/mall/coupon_list_entity.h"
#include "entity/mall/limit_info_entity.h"
#include "entity/mall/limit_list_entity.h"
#include "entity/mall/mall_album_entity.h"
#include "entity/mall/mall_category_entity.h"
#include "entity/mall/mall_coupon_entity.h"
#include "entity/mall/mall_desktop_entity.h"
#include "entity/mall/mall_goods_entity.h"
#include "entity/mall/mall_home_entity.h"
#include "entity/mall/mall_limit_entity.h"
#include "entity/mall/mall_reach_entity.h"
#include "entity/mall/mall_selection_entity.h"
#include "entity/mall/mall_shop_entity.h"
#include "entity/mall/mall_special_entity.h"
#include "entity/mall/mall_swiper_entity.h"
#include "entity/mall/points_info_entity.h"
#include "entity/mall/raw_goods_entity.h"
#include "entity/mall/reach_info_entity.h"
#include "entity/mall/reach_list_entity.h"
#include "entity/mall/recharge_info_entity.h"
#include "entity/mall/share_list_entity.h"
#include "entity/mall/shelves_entity.h"
#include "entity/mall/special_goods_entity.h"
#include "entity/mall/special_info_entity.h"
#include "entity/mall/special_list_entity.h"
#include "record_shapes.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

namespace {

// One file holds all the samples, with the envelope's class name as top-level key. The pointers in
// mallShapes() start at that key.
const char *const kReplies = "mall/replies.json";

// Builds the shape of a record whose missing keys do not all leave null. The shape starts from
// nullShape(keys), then the entries of defaults replace the values of the same name. For example,
// keys auto_play and image_list with the default image_list: [] leave auto_play as nullShape made
// it and image_list as an empty array.
Json withDefaults(std::initializer_list<const char *> keys, const Json &defaults) {
    Json shape = nullShape(keys);
    // Assigning through operator[] adds a key that is not there yet, so a misspelt name in
    // defaults would widen the shape instead of failing. Names in defaults must therefore also
    // stand in keys.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        shape[it.key()] = it.value();
    return shape;
}

// Each class, where its sample stands in the replies and what a missing key leaves.
QList<RecordShape> mallShapes() {
    // The entries below address nested records by position: /MallHomeEntity/data/1/widget is the
    // widget of the second block. Inserting or reordering blocks in the sample file shifts these
    // indexes, and the pointers must move with them.
    const char *f = kReplies;
    // Shared by the goods rows of the category, special and reach blocks. The limit block has a
    // different set of keys and spells out its own shape.
    const Json blockGoods = nullShape({"code", "color_count", "def_price", "id", "name", "photo", "size_count", "spec_count"});
    const Json envelope = kOptionalEnvelope;
    return {
        {recordKind<MallHomeEntity>(), f, "/MallHomeEntity", envelope},
        {recordKind<MallHomeData>(), f, "/MallHomeEntity/data/1",
         nullShape({"id", "widget_id", "show_goods_count", "type_id", "status", "type_name", "goods_cols", "goods_rows", "widget"})},
        {recordKind<MallSwiperEntity>(), f, "/MallHomeEntity/data/1/widget",
         withDefaults({"auto_play", "id", "image_list", "ratio", "style"}, {{"image_list", Json::array()}})},
        {recordKind<MallSwiperImageList>(), f, "/MallHomeEntity/data/1/widget/image_list/0",
         nullShape({"image_id", "image_url", "link_id", "link_type"})},
        {recordKind<MallAlbumEntity>(), f, "/MallHomeEntity/data/2/widget",
         withDefaults({"caption", "goods_list", "id", "goods_cols", "goods_rows", "image", "name", "style"},
                      {{"image", ""}, {"name", ""}})},
        {recordKind<MallAlbumGoodsList>(), f, "/MallHomeEntity/data/2/widget/goods_list/0",
         nullShape({"code", "id", "name", "photo", "defPrice"})},
        {recordKind<MallCategoryEntity>(), f, "/MallHomeEntity/data/3/widget",
         withDefaults({"category_id", "category_type", "goods_list", "id", "name"}, {{"category_type", 0}})},
        {recordKind<MallCategoryGoodsList>(), f, "/MallHomeEntity/data/3/widget/goods_list/0", blockGoods},
        {recordKind<MallShopData>(), f, "/MallHomeEntity/data/4/widget",
         nullShape({"address", "firm_id", "logo", "name", "profile", "shop_image", "tel"})},
        {recordKind<MallSpecialEntity>(), f, "/MallHomeEntity/data/5/widget",
         withDefaults({"begin_date", "create_time", "day_begin_time", "day_end_time", "end_date", "firm_id", "goods_list",
                       "id", "name", "repeat_days", "repeat_type", "status", "tp_list", "user_id"},
                      {{"goods_list", Json::array()}})},
        {recordKind<MallSpecialGoodsList>(), f, "/MallHomeEntity/data/5/widget/goods_list/0", blockGoods},
        {recordKind<MallLimitEntity>(), f, "/MallHomeEntity/data/6/widget",
         withDefaults({"begin_date", "create_time", "day_begin_time", "day_end_time", "end_date", "firm_id", "goods_list",
                       "id", "name", "repeat_days", "repeat_type", "select_goods_type", "status", "user_id"},
                      {{"goods_list", Json::array()}})},
        {recordKind<MallLimitGoodsList>(), f, "/MallHomeEntity/data/6/widget/goods_list/0",
         nullShape({"code", "def_price", "default_spec_id", "id", "name", "cart_price", "photo", "stock_qty"})},
        {recordKind<MallReachEntity>(), f, "/MallHomeEntity/data/7/widget",
         nullShape({"begin_date", "create_time", "end_date", "firm_id", "goods_list", "id", "name", "reach",
                    "repeat_other_promote", "select_goods_type", "status", "tp_list", "user_id"})},
        {recordKind<MallReachGoodsList>(), f, "/MallHomeEntity/data/7/widget/goods_list/0", blockGoods},
        {recordKind<MallReachReach>(), f, "/MallHomeEntity/data/7/widget/reach/0",
         nullShape({"reach", "reach_type", "reduce", "reduce_type"})},
        {recordKind<MallCouponEntity>(), f, "/MallHomeEntity/data/8/widget",
         Json{{"color_style", nullptr}, {"data", nullptr}, {"show_all", kRequired}}},
        {recordKind<MallCouponData>(), f, "/MallHomeEntity/data/8/widget/data/0",
         nullShape({"begin_date", "end_date", "firm_id", "id", "name", "reach", "reduce", "stock", "tp_limit"})},
        {recordKind<MallSelectionEntity>(), f, "/MallSelectionEntity", envelope},
        {recordKind<MallSelectionData>(), f, "/MallSelectionEntity/data",
         withDefaults({"create_time", "firm_id", "ls", "style", "user_id"}, {{"ls", Json::array()}})},
        {recordKind<MallSelectionDataL>(), f, "/MallSelectionEntity/data/ls/0", nullShape({"list_id", "list_name", "list_type"})},
        {recordKind<MallShopEntity>(), f, "/MallShopEntity", envelope},
        {recordKind<MallGoodsEntity>(), f, "/MallGoodsEntity", envelope},
        {recordKind<MallGoodsData>(), f, "/MallGoodsEntity/data",
         nullShape({"firm_id", "show_attr", "show_comment", "show_name", "show_photos", "show_price", "show_promote",
                    "show_stock", "show_swiper"})},
        {recordKind<MallDesktopEntity>(), f, "/MallDesktopEntity", envelope},
        {recordKind<MallDesktopData>(), f, "/MallDesktopEntity/data",
         nullShape({"register_count", "sum_count", "sum_need_audit", "sum_need_pay", "sum_need_send", "sum_pay",
                    "sum_total", "trade_count", "visitor_apply", "visitor_count", "goods_count", "goods_total",
                    "goods_trade_count"})},
        {recordKind<RawGoodsEntity>(), f, "/RawGoodsEntity", envelope},
        {recordKind<RawGoodsData>(), f, "/RawGoodsEntity/data/0", nullShape({"code", "id", "name", "photo", "price"})},
        {recordKind<ShelvesEntity>(), f, "/ShelvesEntity", envelope},
        {recordKind<ShelvesData>(), f, "/ShelvesEntity/data/0",
         nullShape({"all_tp", "comment", "create_time", "id", "moq", "sale_limit", "status", "total_goods", "tp_list",
                    "user_id"})},
        {recordKind<ShelvesDataTpList>(), f, "/ShelvesEntity/data/0/tp_list/0", nullShape({"level_id", "level_name"})},
        {recordKind<ShelvesGoodsEntity>(), f, "/ShelvesGoodsEntity", envelope},
        {recordKind<ShelvesGoodsData>(), f, "/ShelvesGoodsEntity/data/0", nullShape({"code", "id", "name", "photo"})},
        {recordKind<CouponListEntity>(), f, "/CouponListEntity", envelope},
        {recordKind<CouponListData>(), f, "/CouponListEntity/data/0",
         nullShape({"begin_date", "comment", "create_time", "end_date", "firm_id", "id", "name", "reach", "reduce",
                    "expire", "select_goods_type", "stock", "tp_count", "tp_limit", "tp_list", "user_id"})},
        {recordKind<LimitListEntity>(), f, "/LimitListEntity", envelope},
        {recordKind<LimitListData>(), f, "/LimitListEntity/data/0",
         nullShape({"begin_date", "create_time", "day_begin_time", "day_end_time", "end_date", "firm_id", "id", "name",
                    "repeat_days", "repeat_type", "select_goods_type", "status", "user_id"})},
        {recordKind<LimitInfoEntity>(), f, "/LimitInfoEntity", envelope},
        {recordKind<LimitInfoData>(), f, "/LimitInfoEntity/data",
         nullShape({"begin_date", "create_time", "day_begin_time", "day_end_time", "discount", "end_date", "firm_id",
                    "id", "name", "repeat_days", "repeat_type", "select_goods_type", "status", "user_id"})},
        {recordKind<LimitInfoDataDiscount>(), f, "/LimitInfoEntity/data/discount/0",
         nullShape({"discount", "level_id", "level_name"})},
        {recordKind<ReachListEntity>(), f, "/ReachListEntity", envelope},
        {recordKind<ReachListData>(), f, "/ReachListEntity/data/0",
         nullShape({"begin_date", "create_time", "end_date", "firm_id", "id", "name", "select_goods_type", "status",
                    "tp_list", "user_id", "repeat_other_promote"})},
        {recordKind<ReachInfoEntity>(), f, "/ReachInfoEntity", envelope},
        {recordKind<ReachInfoData>(), f, "/ReachInfoEntity/data",
         withDefaults({"begin_date", "create_time", "end_date", "firm_id", "id", "name", "reach", "repeat_other_promote",
                       "select_goods_type", "status", "tp_list", "user_id"},
                      {{"reach", Json::array()}})},
        {recordKind<ReachInfoDataReach>(), f, "/ReachInfoEntity/data/reach/0",
         nullShape({"reach", "reach_type", "reduce", "reduce_type"})},
        {recordKind<SpecialListEntity>(), f, "/SpecialListEntity", envelope},
        {recordKind<SpecialListData>(), f, "/SpecialListEntity/data/0",
         nullShape({"begin_date", "create_time", "day_begin_time", "day_end_time", "end_date", "firm_id", "id", "name",
                    "repeat_days", "repeat_type", "status", "tp_list", "user_id"})},
        {recordKind<SpecialInfoEntity>(), f, "/SpecialInfoEntity", envelope},
        {recordKind<SpecialInfoData>(), f, "/SpecialInfoEntity/data",
         withDefaults({"begin_date", "create_time", "day_begin_time", "day_end_time", "end_date", "firm_id",
                       "goods_id_list", "id", "name", "repeat_days", "repeat_type", "status", "tp_list", "user_id"},
                      {{"goods_id_list", Json::array()}})},
        {recordKind<SpecialGoodsEntity>(), f, "/SpecialGoodsEntity", envelope},
        {recordKind<SpecialGoodsData>(), f, "/SpecialGoodsEntity/data/0",
         nullShape({"code", "def_price", "default_spec_id", "id", "name", "photo", "price_list"})},
        {recordKind<SpecialGoodsDataPriceList>(), f, "/SpecialGoodsEntity/data/0/price_list/0",
         nullShape({"price", "spec_id", "spec_name", "special_price"})},
        {recordKind<PointsInfoEntity>(), f, "/PointsInfoEntity", envelope},
        {recordKind<PointsInfoData>(), f, "/PointsInfoEntity/data",
         withDefaults({"bonus_points", "bonus_total", "bonus_type", "comment", "expire_month", "firm_id", "pay_money",
                       "pay_permit", "pay_rate", "pay_points", "remind_days", "remind_permit", "repeat_other_promote",
                       "select_goods_type", "status", "tp_list"},
                      {{"comment", ""}, {"repeat_other_promote", false}, {"tp_list", ""}})},
        {recordKind<RechargeInfoEntity>(), f, "/RechargeInfoEntity", envelope},
        {recordKind<RechargeInfoData>(), f, "/RechargeInfoEntity/data",
         withDefaults({"all_tp", "firm_id", "recharge", "status", "tp_list"}, {{"recharge", Json::array()}})},
        {recordKind<RechargeInfoDataRecharge>(), f, "/RechargeInfoEntity/data/recharge/0",
         nullShape({"bonus_money", "bonus_points", "recharge_money"})},
        {recordKind<RechargeInfoDataTpList>(), f, "/RechargeInfoEntity/data/tp_list/0", nullShape({"level_id", "level_name"})},
        {recordKind<ShareListEntity>(), f, "/ShareListEntity", envelope},
        {recordKind<ShareListData>(), f, "/ShareListEntity/data/0",
         nullShape({"count", "create_time", "id", "ids", "names", "owner_id", "owner_name", "share_type", "code_image",
                    "tips"})},
    };
}

// A record class by name, for the tables of cases.
RecordKind kindNamed(const QString &name) {
    // The list is built anew on each call and lives until the loop ends, so the kind is returned
    // by value and not as a reference into it. The cost is a linear search, which is fine for a
    // table of cases.
    for (const RecordShape &s : mallShapes())
        if (s.kind.name == name)
            return s.kind;
    // qFatal ends the program, so a mistyped class name in a table stops the whole run instead of
    // failing one row. It does not return, which is why no value follows.
    qFatal("no record class %s", qPrintable(name));
}

} // namespace

// Supplies the base class with rows made from mallShapes() and adds the cases that a shape cannot
// express. A new mall record needs an entry in mallShapes() first, because the base rows, the
// readings table and the lookup by class name all draw on that list.
class TestMallRecords : public RecordFamilyTest {
    Q_OBJECT

    // Every envelope once, read from its reply.
    void replyRows() override {
        // The name alone does not pick out an envelope, since the widgets of home blocks also end
        // in Entity. The slash count settles it: /MallHomeEntity has one and is taken, while
        // MallSwiperEntity at /MallHomeEntity/data/1/widget has four and is skipped.
        for (const RecordShape &s : mallShapes())
            if (s.kind.name.endsWith(QLatin1String("Entity")) && QString(s.pointer).count(u'/') == 1)
                replyRow(s.kind, s.file, s.pointer);
    }
    // Gives a row to every entry, nested records included, and splits the shape into its required
    // keys and its defaults. The text passed last belongs to a temporary string that is gone once
    // the call returns, so kindRow must not keep the bare pointer.
    void kindRows() override {
        for (const RecordShape &s : mallShapes())
            kindRow(s.kind, s.file, s.pointer, requiredOf(s.shape), defaultsOf(s.shape).dump().c_str());
    }

private Q_SLOTS:
    // What a record reads from a reply and writes back: the keys listed, as
    // written (numbers keep their kind); "absent" when the record cannot be read.
    void readings_data() {
        // The kind column holds a class name that kindNamed() looks up, and the other two hold
        // JSON text. A row's written column lists just the keys that matter to it, since
        // readings() ignores any further keys in the output.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        QTest::newRow("block list without data") << "MallHomeEntity" << R"({"msg": "", "retCode": 0})"
                                                 << R"({"data": null, "retCode": 0})";
        // The first block is well formed, yet the stray 5 costs the whole list: data comes out as
        // [] and not as a list of one.
        QTest::newRow("block list with a non-object item")
            << "MallHomeEntity" << R"({"data": [{"id": 1, "type_id": 1}, 5], "retCode": 0})" << R"({"data": []})";
        // The widget passes through untouched: b stays ahead of a, 1 stays an integer and 2.0
        // keeps its fraction.
        QTest::newRow("widget kept as decoded")
            << "MallHomeData" << R"({"id": 7, "widget": {"b": [1, 2.0], "a": "x"}})" << R"({"widget": {"b": [1, 2.0], "a": "x"}})";
        // Three kinds of absence meet in one record: goods_list goes out as null, while image and
        // name fall back to an empty text.
        QTest::newRow("brochure without image and name")
            << "MallAlbumEntity" << R"({"id": 301})" << R"({"goods_list": null, "id": 301, "image": "", "name": ""})";
        // A wrong type is not treated like a missing key. Without goods_list the record reads with
        // null, as in the row before, but with a text in its place the record itself cannot be
        // read.
        QTest::newRow("brochure goods list that is no list") << "MallAlbumEntity" << R"({"goods_list": "x"})" << "absent";
        // These goods use the key defPrice, so a value under def_price is not picked up and the
        // price stays null. Other goods records in this family do use def_price, which makes the
        // two easy to mix up.
        QTest::newRow("brochure goods with def_price has no price")
            << "MallAlbumGoodsList" << R"({"id": 2051, "def_price": 69.0})" << R"({"id": 2051, "defPrice": null})";
        // A carousel without images writes an empty array, unlike the brochure's goods_list above,
        // which becomes null.
        QTest::newRow("carousel without image_list") << "MallSwiperEntity" << R"({"id": 201})"
                                                     << R"({"image_list": []})";
        // The field is a floating-point number, so an integer in the reply gains a fraction when
        // written. The comparison is on text, and 1 would not match 1.0.
        QTest::newRow("ratio 1 reads 1.0") << "MallSwiperEntity" << R"({"ratio": 1})" << R"({"ratio": 1.0})";
        QTest::newRow("show_price \"1\"") << "MallGoodsData" << R"({"show_price": "1"})" << R"({"show_price": true})";
        // The text \"0\" must read as false, although it is a non-empty string. Together with the
        // row before it, this pins both values of a flag sent as text.
        QTest::newRow("show_price \"0\"") << "MallGoodsData" << R"({"show_price": "0"})" << R"({"show_price": false})";
        // Numeric text is converted to a number. The default 0 applies when the key is missing, as
        // the next row shows, and must not override a value that is present.
        QTest::newRow("category_type \"2\"") << "MallCategoryEntity" << R"({"category_type": "2"})"
                                             << R"({"category_type": 2, "goods_list": null})";
        QTest::newRow("category bar without category_type") << "MallCategoryEntity" << R"({"id": 401})"
                                                            << R"({"category_type": 0})";
        // Both keys are present with different ids, so the result shows which one was read: id 1
        // from ls, not id 2 from list. The keys missing from the entry are filled in with null.
        QTest::newRow("category page sent back under ls")
            << "MallSelectionData" << R"({"ls": [{"list_id": 1}], "list": [{"list_id": 2}]})"
            << R"({"ls": [{"list_id": 1, "list_name": null, "list_type": null}]})";
        QTest::newRow("coupon block without data") << "MallCouponEntity" << R"({"show_all": true})"
                                                   << R"({"data": null, "show_all": true})";
        // The null coupon keeps its place in the list, in contrast to the block list above, where
        // a bad item empties everything. The second coupon also shows \"100\" turning into 100.0
        // and \"1\" into true.
        QTest::newRow("coupon block with a null coupon")
            << "MallCouponEntity" << R"({"data": [null, {"id": 3, "reach": "100"}], "show_all": "1"})"
            << R"({"data": [null, {"begin_date": null, "end_date": null, "firm_id": null, "id": 3, "name": null, "reach": 100.0, "reduce": null, "stock": null, "tp_limit": null}], "show_all": true})";
        // Both lists go out as null here, whereas the reduction scheme further down writes [] for
        // a missing reach. The two records share many keys but not this default.
        QTest::newRow("reduction block without lists") << "MallReachEntity" << R"({"id": 2})"
                                                       << R"({"goods_list": null, "reach": null})";
        // An absent tier stays at index 0, so the tier after it keeps its position. Both amounts
        // become floating point, whether they came as \"100\" or as 10.
        QTest::newRow("reduction block keeps a null tier")
            << "MallReachEntity" << R"({"reach": [null, {"reach": "100", "reach_type": "y", "reduce": 10, "reduce_type": "y"}]})"
            << R"({"reach": [null, {"reach": 100.0, "reach_type": "y", "reduce": 10.0, "reduce_type": "y"}]})";
        // The amounts become floating point whatever the two type codes are, and the codes
        // themselves pass through unchanged.
        QTest::newRow("pieces and discount tier")
            << "MallReachReach" << R"({"reach": 3, "reach_type": "j", "reduce": 8, "reduce_type": "d"})"
            << R"({"reach": 3.0, "reach_type": "j", "reduce": 8.0, "reduce_type": "d"})";
        QTest::newRow("repeat_other_promote \"1\" in a block") << "MallReachEntity" << R"({"repeat_other_promote": "1"})"
                                                               << R"({"repeat_other_promote": true})";
        // The same flag is read by two separate classes, the block above and the list row here, so
        // the conversion from \"1\" has to hold in both.
        QTest::newRow("repeat_other_promote \"1\" in a row") << "ReachListData" << R"({"repeat_other_promote": "1"})"
                                                             << R"({"repeat_other_promote": true})";
        // Limit and special blocks write [] when goods_list is missing; the reduction block writes
        // null. Code that walks the output has to allow for both.
        QTest::newRow("limited-time block without goods") << "MallLimitEntity" << R"({"id": 4})"
                                                          << R"({"goods_list": []})";
        QTest::newRow("special-price block without goods") << "MallSpecialEntity" << R"({"id": 1})"
                                                           << R"({"goods_list": []})";
        QTest::newRow("scheme without discount") << "LimitInfoData" << R"({"id": 3})" << R"({"discount": null})";
        // An entry of the wrong type inside the discount list turns into null at its own index,
        // and the good entry before it is kept. If discount itself is no list, the damage goes
        // further, as the next row shows.
        QTest::newRow("discount entry that is no map")
            << "LimitInfoData" << R"({"discount": [{"discount": 0.8, "level_id": 2, "level_name": "零售价"}, 7]})"
            << R"({"discount": [{"discount": 0.8, "level_id": 2, "level_name": "零售价"}, null]})";
        // The failure stops at the envelope: the scheme is lost and data becomes null, but msg and
        // retCode still come through. Reading LimitInfoData directly would have no such outer
        // record to fall back on.
        QTest::newRow("discount that is no list leaves no scheme")
            << "LimitInfoEntity" << R"({"data": {"id": 3, "discount": "x"}, "msg": "", "retCode": 0})"
            << R"({"data": null, "msg": "", "retCode": 0})";
        QTest::newRow("reduction scheme without tiers") << "ReachInfoData" << R"({"id": 1})" << R"({"reach": []})";
        // The row with id 1 is lost as well, because one entry that is no map empties the list.
        QTest::newRow("coupon list with a non-map row")
            << "CouponListEntity" << R"({"data": [{"id": 1}, "x"], "retCode": 0})" << R"({"data": []})";
        // Two counters of different kinds: \"12\" is written as the integer 12, while 3 in
        // goods_count is written as 3.0. sum_total is listed to show that a missing counter is
        // null and not 0.
        QTest::newRow("counter \"12\" and goods_count 3")
            << "MallDesktopData" << R"({"sum_count": "12", "goods_count": 3})"
            << R"({"sum_count": 12, "sum_total": null, "goods_count": 3.0})";
        QTest::newRow("dashboard without data") << "MallDesktopEntity" << R"({"retCode": 0})" << R"({"data": null})";
        QTest::newRow("raw goods with a non-map row")
            << "RawGoodsEntity" << R"({"data": [{"id": 2051}, [1]], "retCode": 0})" << R"({"data": []})";
        QTest::newRow("shelving without tp_list") << "ShelvesData" << R"({"id": 1})" << R"({"tp_list": null})";
        // The two lists of this record differ when missing: recharge becomes [] and tp_list
        // becomes null.
        QTest::newRow("recharge without lists") << "RechargeInfoData" << R"({"status": 1})"
                                                << R"({"recharge": [], "tp_list": null})";
        QTest::newRow("price level without its keys") << "RechargeInfoDataTpList" << R"({})"
                                                      << R"({"level_id": null, "level_name": null})";
        QTest::newRow("share row with one key")
            << "ShareListData" << R"({"id": 5003})"
            << R"({"count": null, "id": 5003, "ids": null, "share_type": null, "tips": null})";
        // An empty object still gives an envelope, with null in all three keys, and not an absent
        // record.
        QTest::newRow("share reply with nothing") << "ShareListEntity" << R"({})"
                                                  << R"({"data": null, "msg": null, "retCode": null})";
        // The fault lies two levels down and still empties the outer list. The first row, with a
        // proper empty price_list, goes with it, so data is [] and not a list holding id 2.
        QTest::newRow("special goods price list that is no list")
            << "SpecialGoodsEntity" << R"({"data": [{"id": 2, "price_list": []}, {"id": 1, "price_list": 5}], "retCode": 0})"
            << R"({"data": [], "retCode": 0})";
        // Of the keys listed, three have defaults of their own, while pay_permit stays null. It is
        // a flag like repeat_other_promote but does not fall back to false.
        QTest::newRow("new points programme") << "PointsInfoData" << R"({})"
                                              << R"({"comment": "", "repeat_other_promote": false, "tp_list": "", "pay_permit": null})";
    }
    // Reads the input as the named record, writes it again and compares the listed keys. The
    // result is empty when the record could not be read, which is kept distinct from an exception.
    void readings() {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, written);
        QuietLines quiet;
        std::optional<Json> out;
        // An exception from parsing, reading or writing becomes a failure of this row with its
        // message. QFAIL returns from the slot, so nothing below runs without a result.
        try {
            out = kindNamed(kind).readWrite(Json::parse(input.toStdString()));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        if (written == QLatin1String("absent")) {
            QVERIFY2(!out, out ? out->dump().c_str() : "");
            // The word absent is no JSON, so the slot has to stop before the parse below.
            return;
        }
        // The loop dereferences out, so an unread record has to fail here first.
        QVERIFY(out);
        const Json want = Json::parse(written.toStdString());
        // Walks the expected keys and not the written ones, so extra keys in the output do not
        // fail the row. Missing ones do, and they are checked first because at() would throw on
        // them.
        for (auto it = want.begin(); it != want.end(); ++it) {
            QVERIFY2(out->contains(it.key()), it.key().c_str());
            // Comparing dumps instead of JSON values keeps 3 and 3.0 apart, since the library
            // treats the two numbers as equal. Key order inside nested objects counts for the same
            // reason.
            QCOMPARE(QString::fromStdString(out->at(it.key()).dump()), QString::fromStdString(it.value().dump()));
        }
    }

    // Every envelope converts by its class name, as the request layer asks for it.
    void envelopesByName() {
        const Json replies = loadReplySample(kReplies);
        for (const RecordShape &s : mallShapes()) {
            // Nested records have no top-level key in the replies, so the same slash count as in
            // replyRows() leaves them out.
            if (QString(s.pointer).count(u'/') != 1)
                continue;
            // There are two layers to check: whether the name led to a result at all, and whether
            // that result holds a value. The class name is the message, since one slot covers all
            // envelopes and a bare failure would not say which one broke.
            const auto converted = JsonConvert::fromJsonByName(s.kind.name, replies.at(Json::json_pointer(s.pointer)));
            QVERIFY2(converted && converted->has_value(), qPrintable(s.kind.name));
        }
    }

    // A coupon row kept as a grid map comes back as the same record.
    void couponRowThroughAMap() {
        const Json replies = loadReplySample(kReplies); // kept: the loop reads into it
        for (const Json &row : replies["CouponListEntity"]["data"]) {
            // The sample row is not compared directly, because writing may add null keys or change
            // the kind of a number. The first pass settles the form, and a second read and write
            // must then reproduce it exactly.
            const Json map = CouponListData::fromJson(row).toJson();
            QCOMPARE(QString::fromStdString(CouponListData::fromJson(map).toJson().dump()), QString::fromStdString(map.dump()));
        }
    }

    // A block without a row's coupon settings can be read, but not written before it is set.
    void couponBlockWithoutShowAll() {
        // show_all is the key marked kRequired in mallShapes(). Reading without it leaves the
        // member unset and does not throw; toJson() throws until a value is assigned, after which
        // the same block can be written.
        MallCouponEntity block = MallCouponEntity::fromJson(Json{{"color_style", 2}});
        QVERIFY(!block.showAll.isSet());
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, block.toJson());
        block.showAll = true;
        QVERIFY(block.toJson()["show_all"] == Json(true));
    }

    void shareTypes_data() {
        // An int column cannot be empty, so one value outside the tested codes stands for no code
        // and is turned into nullopt in shareTypes().
        QTest::addColumn<int>("code"); // -99: none
        QTest::addColumn<QString>("text");
        const char *texts[] = {"整个商城", "单个商品", "多个商品", "商品分类", "商品属性", "系统分类", "促销活动"};
        // The position in texts is the code, so the order of the entries matters: 0 is the first
        // text and 6 the last. The loop bound has to follow the length of the array.
        for (int i = 0; i < 7; ++i)
            QTest::addRow("%d", i) << i << QString::fromUtf8(texts[i]);
        // The values just past either end, 7 and -1, and a missing code all give the same fallback
        // text.
        QTest::newRow("7") << 7 << "其他";
        QTest::newRow("-1") << -1 << "其他";
        QTest::newRow("none") << -99 << "其他";
    }
    void shareTypes() {
        QFETCH(int, code);
        QTEST(shareTypeText(code == -99 ? std::nullopt : std::optional<qint64>(code)), "text");
    }
};

KELVO_TEST_CLASS(TestMallRecords);
#include "tst_mall_records.moc"
