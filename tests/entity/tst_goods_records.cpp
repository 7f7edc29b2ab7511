// Goods detail, goods list, share price, SKU, class and goods attribute records.

#include "entity/base/goods_attr_entity.h"
#include "entity/base/goods_class_entity.h"
#include "entity/base/goods_info_entity.h"
#include "entity/base/goods_list_entity.h"
#include "entity/base/goods_list_price_entity.h"
#include "entity/base/goods_price_entity.h"
#include "entity/base/goods_sku_entity.h"
#include "json/json_convert.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

// The two overrides list reply files and sample positions for the base class. The slots then cover
// what depends on the single record: which fields must be set before writing, how texts and nulls
// are converted, and how prices and captions are looked up. Many of these records are rebuilt from
// their own JSON, so reading and writing have to stay in step.
class TestGoodsRecords : public RecordFamilyTest {
    Q_OBJECT

    void replyRows() override {
        replyRow(recordKind<GoodsInfoEntity>(), "base/goods_info.json");
        replyRow(recordKind<GoodsListEntity>(), "base/goods_list.json");
        replyRow(recordKind<GoodsListPriceEntity>(), "base/goods_list_price.json");
        replyRow(recordKind<GoodsPriceEntity>(), "base/goods_price.json");
        replyRow(recordKind<GoodsSkuEntity>(), "base/goods_sku.json");
        replyRow(recordKind<GoodsClassEntity>(), "base/goods_class.json");
        replyRow(recordKind<GoodsAttrEntity>(), "base/goods_attr.json");
    }

    void kindRows() override {
        const char *info = "base/goods_info.json";
        kindRow(recordKind<GoodsInfoEntity>(), info, "", {});
        // Of the whole goods detail only unit_default_spec_id is named as a key without a
        // fallback; goodsDetailFromListRow shows that writing throws while it is unset. The text
        // after it holds the values for lists, counts and media that are blank instead of null.
        kindRow(recordKind<GoodsInfoData>(), info, "/data/0", {"unit_default_spec_id"},
                "{\"attr\": [], \"color\": [], \"color_count\": 0, \"photo\": \"\", \"price\": [], \"size\": [],"
                " \"size_count\": 0, \"spec\": [], \"video\": \"\", \"video_thumbnail\": \"\"}");
        kindRow(recordKind<GoodsInfoDataAttr>(), info, "/data/0/attr/0", {});
        kindRow(recordKind<GoodsInfoDataAttrAttrList>(), info, "/data/0/attr/0/attr_list/0", {});
        kindRow(recordKind<GoodsInfoDataColor>(), info, "/data/0/color/0", {"id"});
        // The fallback is the real 0.0, not the integer 0, in line with the is_number_float check
        // in goodsDetailNullsAndTexts.
        kindRow(recordKind<GoodsInfoDataPrice>(), info, "/data/0/price/0", {}, "{\"price\": 0.0}");
        kindRow(recordKind<GoodsInfoDataSize>(), info, "/data/0/size/0", {"id"});
        kindRow(recordKind<GoodsInfoDataSpec>(), info, "/data/0/spec/0", {"id"}, "{\"name\": \"\"}");

        const char *list = "base/goods_list.json";
        kindRow(recordKind<GoodsListEntity>(), list, "", {}, "{\"data\": []}");
        kindRow(recordKind<GoodsListData>(), list, "/data/0", {"id"},
                "{\"on_shelves\": false, \"photo\": \"\", \"selected\": false, \"batch_state\": false,"
                " \"exp_state\": false}");
        kindRow(recordKind<GoodsListDataPrice>(), list, "/data/0/price/0", {});

        const char *share = "base/goods_list_price.json";
        // This reply names msg and retCode as well, which the other reply types in this table do
        // not, while data falls back to an empty list.
        kindRow(recordKind<GoodsListPriceEntity>(), share, "", {"msg", "retCode"}, "{\"data\": []}");
        kindRow(recordKind<GoodsListPriceData>(), share, "/data/0",
                {"code", "def_price", "id", "name", "photo", "price_list", "unit_name", "def_spec_id"});
        kindRow(recordKind<GoodsListPriceDataPriceList>(), share, "/data/0/price_list/0",
                {"price", "level_price", "spec_id", "spec_name"});

        kindRow(recordKind<GoodsPriceEntity>(), "base/goods_price.json", "", {});
        kindRow(recordKind<GoodsPriceData>(), "base/goods_price.json", "/data/0", {});

        const char *sku = "base/goods_sku.json";
        kindRow(recordKind<GoodsSkuEntity>(), sku, "", {});
        // The SKU reply holds one object under data, not a list, hence the path without an index.
        // skuTextsAndData shows that a list in that place leaves data unset.
        kindRow(recordKind<GoodsSkuData>(), sku, "/data", {});
        kindRow(recordKind<GoodsSkuDataColor>(), sku, "/data/color/0", {});
        kindRow(recordKind<GoodsSkuDataSize>(), sku, "/data/size/0", {});
        kindRow(recordKind<GoodsSkuDataSpec>(), sku, "/data/spec/0", {});
        kindRow(recordKind<GoodsSkuDataAttr>(), sku, "/data/attr/0", {});
        kindRow(recordKind<GoodsSkuDataAttrAttrList>(), sku, "/data/attr/0/attr_list/0", {});

        kindRow(recordKind<GoodsClassEntity>(), "base/goods_class.json", "", {});
        // The second class is the sample here, the same row that classTreeRow takes for its node.
        kindRow(recordKind<GoodsClassData>(), "base/goods_class.json", "/data/1", {"id"},
                "{\"name\": \"\", \"space\": \"\", \"expand\": false, \"isSelected\": false, \"son_count\": 0}");
        kindRow(recordKind<GoodsAttrEntity>(), "base/goods_attr.json", "", {});
        kindRow(recordKind<GoodsAttrData>(), "base/goods_attr.json", "/data/0", {});
    }

private Q_SLOTS:
    void goodsDetailFromReply() {
        const auto e = JsonConvert::fromJsonAsT<GoodsInfoEntity>(loadSandboxData("base/goods_info.json"));
        // The size is tested last, after the reply and its data are known to exist, and protects
        // the call to first() below.
        QVERIFY(e && e->data && e->data->size() == 1);
        const GoodsInfoData &g = e->data->first();
        QCOMPARE(*g.unitDefaultSpecId, 41);
        QCOMPARE(g.spec.size(), 2);
        QCOMPARE(g.spec[1].unitRate.value(), 20.0);
        QCOMPARE(g.colorCount, 3);
        QCOMPARE(g.photoList.value().size(), 2);
        QCOMPARE(g.attr[1].attrList->at(1).name.value(), QString("氨纶"));
        QCOMPARE(g.moq.value(), 2.0);
        // Writing and reading again must give an equal record, nested lists included, so a field
        // added to only one direction shows up here if the sample fills it.
        QVERIFY(GoodsInfoData::fromJson(g.toJson()) == g);
    }

    void goodsDetailNullsAndTexts() {
        QuietLines quiet;
        const GoodsInfoData g = GoodsInfoData::fromJson(
            parse("{\"unit_default_spec_id\": \"3\", \"photo\": null, \"video\": null, \"attr\": [\"x\"],"
                  " \"photo_list\": [\"a\", 5], \"price\": [{\"price\": \"12.5\", \"spec_id\": 1}, {\"spec_id\": 2}],"
                  " \"spec\": [{\"id\": 1, \"unit_rate\": \"6\"}], \"status\": \"1\"}"));
        QCOMPARE(*g.unitDefaultSpecId, 3);
        QCOMPARE(g.photo, QString());
        QCOMPARE(g.video, QString());
        // A text where an object belongs empties the attribute list, as one bad row does in the
        // goods list.
        QVERIFY(g.attr.isEmpty());
        // Lists of texts are more lenient: the number 5 is converted to "5" and its neighbour is
        // kept.
        QCOMPARE(g.photoList.value(), (QStringList{"a", "5"}));
        QCOMPARE(g.price[0].price, 12.5);
        // An entry without a price reads as 0.0, so a zero here does not prove that a price was
        // sent.
        QCOMPARE(g.price[1].price, 0.0);
        
        QCOMPARE(g.spec[0].name, QString());
        QCOMPARE(g.spec[0].unitRate.value(), 6.0);
        QCOMPARE(g.status.value(), 1);
        const Json out = g.toJson();
        QVERIFY(out["photo"] == "" && out["video_thumbnail"] == "");
        QVERIFY(out["attr"].is_array() && out["attr"].empty());
        // The kind is checked because a plain 0 would compare equal to 0.0 and hide a change from
        // real to integer.
        QVERIFY(out["price"][1]["price"].is_number_float());
        QVERIFY(out["photo_list"] == parse("[\"a\", \"5\"]"));
    }

    // A goods-list row turned into a goods detail, as price tracking does.
    void goodsDetailFromListRow() {
        const GoodsInfoData g = GoodsInfoData::fromJson(
            parse("{\"id\": 7, \"name\": \"牛仔裤\", \"code\": \"J01\", \"photo\": \"p.jpg\", \"stock_qty\": 3.0}"));
        QCOMPARE(g.id.value(), 7);
        QCOMPARE(g.code.value(), QString("J01"));
        // A list row does not carry this key, so the detail can be read and shown but throws when
        // written. Set the default spec before storing such a goods.
        QVERIFY(!g.unitDefaultSpecId.isSet());
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, g.toJson());
        // a spec, size or colour without id makes the goods unwritable too
        GoodsInfoData withSpec;
        // The default spec is set first so that the exception can come only from the spec without
        // an id.
        withSpec.unitDefaultSpecId = 1;
        withSpec.spec.append(GoodsInfoDataSpec{});
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, withSpec.toJson());
    }

    void priceOfSpecAtLevel() {
        const auto e = JsonConvert::fromJsonAsT<GoodsInfoEntity>(loadSandboxData("base/goods_info.json"));
        const GoodsInfoData &g = e->data->first();
        // The level comes first and the spec second. Both are integers, so swapped arguments would
        // compile and look up the wrong entry.
        QCOMPARE(g.priceOf(3, 41).value(), 59.0);
        QCOMPARE(g.priceOf(1, 42).value(), 700.0);
        QVERIFY(!g.priceOf(4, 42).has_value()); // no VIP price for the box
        // An unknown level gives no value; there is no fallback to another level's price for the
        // same spec.
        QVERIFY(!g.priceOf(9, 41).has_value());
    }

    void specCaption_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("caption");
        // A rate above one is shown in brackets with the base unit's name: rate 20.0 gives 箱(20件).
        QTest::newRow("box of 20") << "{\"id\": 2, \"name\": \"箱\", \"unit_rate\": 20.0}" << "箱(20件)";
        // The rate is cut, not rounded: 12.8 shows as 12, where rounding would show 13.
        QTest::newRow("rate cut") << "{\"id\": 3, \"name\": \"包\", \"unit_rate\": 12.8}" << "包(12件)";
        QTest::newRow("base spec") << "{\"id\": 1, \"name\": \"件\", \"unit_rate\": 1.0}" << "件";
        QTest::newRow("no rate") << "{\"id\": 1, \"name\": \"件\"}" << "件";
        // Rates of one or less, and an absent rate, leave the name alone. Cutting 0.5 would
        // otherwise show a misleading 0.
        QTest::newRow("below one") << "{\"id\": 4, \"name\": \"半件\", \"unit_rate\": 0.5}" << "半件";
    }
    void specCaption() {
        QFETCH(QString, json);
        QFETCH(QString, caption);
        // The argument is the name of the base unit that goes inside the brackets.
        QCOMPARE(GoodsInfoDataSpec::fromJson(Json::parse(json.toStdString())).caption("件"), caption);
    }

    void goodsListWithoutRows_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("no data") << "{\"retCode\": 0, \"msg\": \"\"}";
        QTest::newRow("null data") << "{\"data\": null}";
        QTest::newRow("a row that is no map") << "{\"data\": [{\"id\": 1}, 7]}";
        // An object under data is not taken as a single row, although it has an id; it ends as an
        // empty list like the other three cases.
        QTest::newRow("data a map") << "{\"data\": {\"id\": 1}}";
    }
    void goodsListWithoutRows() {
        QFETCH(QString, json);
        QuietLines quiet;
        const GoodsListEntity e = GoodsListEntity::fromJson(Json::parse(json.toStdString()));
        QVERIFY(e.data.isEmpty());
        // The list is written as an empty array in all four cases, even if data was null or absent
        // on the way in.
        QVERIFY(e.toJson()["data"] == Json::array());
    }

    void goodsListRowTextsAndLevelPrices() {
        const GoodsListData row = GoodsListData::fromJson(
            parse("{\"id\": 9, \"status\": \"1\", \"stock_qty\": \"2.5\", \"on_shelves\": 1,"
                  " \"price\": [{\"price\": 59.0, \"price_id\": 3}, {\"price_id\": 4}, {\"price\": 1.0, \"price_id\": 3}]}"));
        QCOMPARE(row.status.value(), 1);
        QCOMPARE(row.stockQty.value(), 2.5);
        QVERIFY(row.onShelves);
        QCOMPARE(row.levelPrice(3).value(), 59.0); // the first entry of the level
        QCOMPARE(row.levelPrice(4).value(), 0.0);  // an entry without price
        // Within a price list that exists, a level without an entry gives 0.0, the same as an
        // entry without a price. Only a row with no price list gives no value, as noPrices shows,
        // so callers can tell "not sent" from "nothing for this level".
        QCOMPARE(row.levelPrice(2).value(), 0.0);  // no entry for the level
        const GoodsListData noPrices = GoodsListData::fromJson(parse("{\"id\": 9}"));
        QVERIFY(!noPrices.levelPrice(3).has_value());
        QVERIFY(noPrices.toJson()["price"].is_null());
    }

    // A row made by hand, as the cloud lookup by barcode does: no id until the goods is saved.
    void goodsListRowByHand() {
        GoodsListData row;
        row.barcode = "6901234567892";
        row.defPrice = 3.5;
        QCOMPARE(row.photo, QString());
        QVERIFY(!row.id.isSet());
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, row.toJson());
        // Any assigned id makes the row writable, even a negative one. The other fields left unset
        // do not prevent writing.
        row.id = -1;
        QVERIFY(row.toJson()["barcode"] == "6901234567892");
    }

    void sharePriceWithoutData() {
        QuietLines quiet;
        const auto e = JsonConvert::fromJsonAsT<GoodsListPriceEntity>(parse("{\"msg\": \"\", \"retCode\": 0}"));
        // A reply without data is still a valid one with an empty list, so a caller can loop over
        // it without a further check.
        QVERIFY(e && e->data.isEmpty());
        const GoodsListPriceData g = GoodsListPriceData::fromJson(
            loadSandboxData("base/goods_list_price.json")["data"][0]);
        QCOMPARE(g.priceList->size(), 2);
        // The level price is read with get() from the second entry, so the sample must keep two
        // specs in this order.
        QCOMPARE(g.priceList->at(1).levelPrice.get(), 1160.0);
        QCOMPARE(*g.defSpecId, 41);
    }

    void skuTextsAndData() {
        QuietLines quiet;
        const GoodsSkuData sku = GoodsSkuData::fromJson(parse("{\"spec\": [{\"id\": \"3\", \"unit_rate\": \"12\"}]}"));
        // Ids and rates sent as text become numbers inside nested specs as well: "3" reads as 3
        // and "12" as 12.0.
        QCOMPARE(sku.spec->at(0).id.value(), 3);
        QCOMPARE(sku.spec->at(0).unitRate.value(), 12.0);
        // Lists not sent are unset here, not empty as in the goods detail, so they need a check
        // before use.
        QVERIFY(!sku.color && !sku.size && !sku.attr);
        const GoodsSkuEntity listed = GoodsSkuEntity::fromJson(parse("{\"data\": [{\"color\": []}], \"retCode\": 0}"));
        // A list where the single object belongs leaves data unset without spoiling the rest:
        // retCode is still read, and data is written as null.
        QVERIFY(!listed.data.has_value());
        QCOMPARE(listed.retCode.value(), 0);
        QVERIFY(listed.toJson()["data"].is_null());
    }

    // The class tree keeps its rows as maps and rebuilds each node from its row.
    void classTreeRow() {
        const auto e = JsonConvert::fromJsonAsT<GoodsClassEntity>(loadSandboxData("base/goods_class.json"));
        // The node is a copy, so the changes below leave the parsed reply untouched.
        GoodsClassData node = e->data->at(1);
        node.sonCount += 1;
        node.expand = false;
        const GoodsClassData again = GoodsClassData::fromJson(node.toJson());
        QVERIFY(again == node);
        // The six blanks must come back exactly; trimming texts while reading would lose them.
        QCOMPARE(again.space, QString(6, ' '));
        QVERIFY(again.isSelected);
        // A count sent as text is converted, so adding to sonCount stays arithmetic.
        QCOMPARE(GoodsClassData::fromJson(parse("{\"id\": 1, \"son_count\": \"3\"}")).sonCount, 3);

        GoodsClassData made; // the client's pseudo class and new tree nodes
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, made.toJson());
        // Zero counts as an assigned id, which is enough to make the node writable. Before this
        // line toJson throws.
        made.id = 0;
        made.name = "全部";
        const Json out = made.toJson();
        // Apart from id and name nothing was set: flags are written as false and space as blank
        // text, but the parent is null, so a reader must expect a node without one.
        QVERIFY(out["expand"] == false && out["isSelected"] == false && out["space"] == "" && out["par_id"].is_null());
    }
};

KELVO_TEST_CLASS(TestGoodsRecords);
#include "tst_goods_records.moc"
