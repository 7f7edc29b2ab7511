/*
 * Checks that the unit nested in a default goods reply can be handed over to the separate unit
 * record. The reply is parsed, its unit is written to JSON, and that JSON is read as the other
 * type, so both must agree on key names. The remaining tests remove or empty parts of the reply to
 * show which gaps the hand-over tolerates and which make it throw.
 */
#include "entity/base/unit_entity.h"
#include "entity/other/default_goods_entity.h"
#include "json/json_convert.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using kelvo::test::loadSandboxData;

namespace {
// The firm store's default unit: the reply's unit written and read as a unit record.
UnitData handOver(const DefaultGoodsEntity &e) { return UnitData::fromJson(e.data->unit->toJson()); }
} // namespace

// Each test loads the reply for itself, so keys erased in one cannot affect another.
class TestDefaultGoodsRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unitPassesToUnitRecord() {
        const auto e = JsonConvert::fromJsonAsT<DefaultGoodsEntity>(loadSandboxData("other/default_goods.json"));
        QVERIFY(e.has_value());
        // This refers into e, which must outlive the comparisons below.
        const DefaultGoodsDataUnit &src = *e->data->unit;
        const UnitData u = handOver(*e);
        QCOMPARE(*u.defaultSpecId, *src.defaultSpecId);
        // The two types wrap their fields differently, so the source value is taken out and
        // wrapped again to compare like with like.
        QCOMPARE(u.id, Opt<int>(*src.id));
        QCOMPARE(u.name, Opt<QString>(*src.name));
        QCOMPARE(u.unitType, Opt<int>(*src.unitType));
        QCOMPARE(u.specNames, Opt<QString>(*src.specNames));
        QCOMPARE(u.sys, Opt<bool>(*src.sys));
        // A difference in length ends the test here, before the loop could index past the shorter
        // list.
        QCOMPARE(u.specList.size(), src.specList->size());
        for (qsizetype i = 0; i < u.specList.size(); ++i) {
            const auto &a = u.specList[i];
            const auto &b = src.specList->at(i);
            QCOMPARE(*a.id, *b.id);
            QCOMPARE(a.name, *b.name);
            QCOMPARE(a.sortId, Opt<int>(*b.sortId));
            QCOMPARE(a.unitRate, Opt<double>(*b.unitRate));
        }
        QCOMPARE(e->data->goodsClass->parId.get(), 11);
    }

    void carriedKeysMayBeMissing() {
        Json reply = loadSandboxData("other/default_goods.json");
        reply["data"]["goods_class"].erase("top_id");
        reply["data"]["unit"].erase("firm_id");
        // The loop takes references because a copy would leave the keys in the reply.
        for (Json &spec : reply["data"]["unit"]["spec_list"]) {
            spec.erase("firm_id");
            spec.erase("unit_id");
        }
        const auto e = JsonConvert::fromJsonAsT<DefaultGoodsEntity>(reply);
        QVERIFY(e.has_value());
        const UnitData u = handOver(*e);
        QCOMPARE(u.specList.size(), 2);
        QCOMPARE(*u.defaultSpecId, 1);
        // A missing top_id is written as null, unlike a missing unit_rate, which throws in the
        // next test.
        QVERIFY(e->toJson()["data"]["goods_class"]["top_id"].is_null());
    }

    void missingKeyOfTheUnitStopsTheHandOver() {
        Json reply = loadSandboxData("other/default_goods.json");
        reply["data"]["unit"]["spec_list"][0].erase("unit_rate");
        const auto e = JsonConvert::fromJsonAsT<DefaultGoodsEntity>(reply);
        // Reading succeeds despite the gap; the exception comes only in handOver, once the unit is
        // passed on.
        QVERIFY(e.has_value());
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, handOver(*e));
    }

    void emptySpecListIsWritten() {
        Json reply = loadSandboxData("other/default_goods.json");
        reply["data"]["unit"]["spec_list"] = Json::array();
        const auto e = JsonConvert::fromJsonAsT<DefaultGoodsEntity>(reply);
        // An empty list must stay an array and not turn into null on the way.
        QVERIFY(e->data->unit->toJson()["spec_list"] == Json::array());
        QVERIFY(handOver(*e).specList.isEmpty());
    }
};

KELVO_TEST_CLASS(TestDefaultGoodsRecords);
#include "tst_default_goods_records.moc"
