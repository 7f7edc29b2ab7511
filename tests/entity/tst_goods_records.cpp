// Goods records: what their readers rely on beyond the plain mapping.

#include "entity/base/goods_info_entity.h"
#include "json/json_convert.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

namespace {
Json parse(const char *text) { return Json::parse(text); }

// Keeps the diagnostic lines of bad values off the test output.
struct QuietLines {
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    ~QuietLines() { qInstallMessageHandler(previous); }
};
} // namespace

class TestGoodsRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void goodsDetailFromReply() {
        const auto e = JsonConvert::fromJsonAsT<GoodsInfoEntity>(loadSandboxData("base/goods_info.json"));
        QVERIFY(e && e->data && e->data->size() == 1);
        const GoodsInfoData &g = e->data->first();
        QCOMPARE(*g.unitDefaultSpecId, 1);
        QCOMPARE(g.spec.size(), 2);
        QCOMPARE(g.spec[1].unitRate.value(), 20.0);
        QCOMPARE(g.colorCount, 3);
        QCOMPARE(g.photoList.value().size(), 2);
        QCOMPARE(g.attr[1].attrList->at(1).name.value(), QString("氨纶"));
        QCOMPARE(g.moq.value(), 2.0);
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
        QVERIFY(g.attr.isEmpty());
        QCOMPARE(g.photoList.value(), (QStringList{"a", "5"}));
        QCOMPARE(g.price[0].price, 12.5);
        QCOMPARE(g.price[1].price, 0.0);
        
        QCOMPARE(g.spec[0].name, QString());
        QCOMPARE(g.spec[0].unitRate.value(), 6.0);
        QCOMPARE(g.status.value(), 1);
        const Json out = g.toJson();
        QVERIFY(out["photo"] == "" && out["video_thumbnail"] == "");
        QVERIFY(out["attr"].is_array() && out["attr"].empty());
        QVERIFY(out["price"][1]["price"].is_number_float());
        QVERIFY(out["photo_list"] == parse("[\"a\", \"5\"]"));
    }

    // A goods-list row turned into a goods detail, as price tracking does.
    void goodsDetailFromListRow() {
        const GoodsInfoData g = GoodsInfoData::fromJson(
            parse("{\"id\": 7, \"name\": \"牛仔裤\", \"code\": \"J01\", \"photo\": \"p.jpg\", \"stock_qty\": 3.0}"));
        QCOMPARE(g.id.value(), 7);
        QCOMPARE(g.code.value(), QString("J01"));
        QVERIFY(!g.unitDefaultSpecId.isSet());
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, g.toJson());
        // a spec, size or colour without id makes the goods unwritable too
        GoodsInfoData withSpec;
        withSpec.unitDefaultSpecId = 1;
        withSpec.spec.append(GoodsInfoDataSpec{});
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, withSpec.toJson());
    }

    void priceOfSpecAtLevel() {
        const auto e = JsonConvert::fromJsonAsT<GoodsInfoEntity>(loadSandboxData("base/goods_info.json"));
        const GoodsInfoData &g = e->data->first();
        QCOMPARE(g.priceOf(3, 1).value(), 59.0);
        QCOMPARE(g.priceOf(1, 2).value(), 700.0);
        QVERIFY(!g.priceOf(4, 2).has_value()); // no VIP price for the box
        QVERIFY(!g.priceOf(9, 1).has_value());
    }

    void specCaption_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("caption");
        QTest::newRow("box of 20") << "{\"id\": 2, \"name\": \"箱\", \"unit_rate\": 20.0}" << "箱(20件)";
        QTest::newRow("rate cut") << "{\"id\": 3, \"name\": \"包\", \"unit_rate\": 12.8}" << "包(12件)";
        QTest::newRow("base spec") << "{\"id\": 1, \"name\": \"件\", \"unit_rate\": 1.0}" << "件";
        QTest::newRow("no rate") << "{\"id\": 1, \"name\": \"件\"}" << "件";
        QTest::newRow("below one") << "{\"id\": 4, \"name\": \"半件\", \"unit_rate\": 0.5}" << "半件";
    }
    void specCaption() {
        QFETCH(QString, json);
        QFETCH(QString, caption);
        QCOMPARE(GoodsInfoDataSpec::fromJson(Json::parse(json.toStdString())).caption("件"), caption);
    }
};

KELVO_TEST_CLASS(TestGoodsRecords);
#include "tst_goods_records.moc"
