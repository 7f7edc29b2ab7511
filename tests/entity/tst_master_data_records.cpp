/*
 * Checks how unit, warehouse and SKU group records pass between JSON and typed members when the
 * input is partial, of mixed kinds or broken. Each slot builds its own record, by hand or from
 * inline text, and inspects either the members read or the JSON written, so no slot depends on
 * another having run. Reading tolerates gaps that writing then refuses, which is why several
 * checks need both directions.
 */
#include "entity/base/sku_group_entity.h"
#include "entity/base/unit_entity.h"
#include "entity/base/whse_entity.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using kelvo::test::parse;
using kelvo::test::keysOf;

class TestMasterDataRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void partialWarehouseWritesEveryKey() {
        // With only id set, seven of the eight keys must hold null: an unset member is written as
        // null, not left out.
        WhseData w;
        w.id = 2;
        const Json out = w.toJson();
        QCOMPARE(keysOf(out), (QStringList{"address", "create_time", "firm_id", "id", "name", "status", "sys", "tel"}));
        int nulls = 0;
        for (const Json &v : out)
            nulls += v.is_null();
        QCOMPARE(nulls, 7);
    }

    void packageRatesStayReals() {
        const UnitData u = UnitData::fromJson(parse(
            "{\"default_spec_id\": 1, \"unit_type\": 3, \"spec_list\": [{\"id\": 1, \"name\": \"件\", \"unit_rate\": 1},"
            " {\"id\": 2, \"name\": \"包\", \"unit_rate\": \"10\"}, {\"id\": 3, \"name\": \"箱\", \"unit_rate\": 500}]}"));
        const Json out = u.toJson();
        // Compared as text because Json counts 500 and 500.0 as equal; only the dump shows that an
        // integer rate was stored as a real.
        QCOMPARE(QString::fromStdString(out["spec_list"][2]["unit_rate"].dump()), QString("500.0"));
        const UnitData again = UnitData::fromJson(out);
        QVERIFY(again == u);
        QCOMPARE(again.specList[1].unitRate, Opt<double>(10.0));
    }

    void unitWithoutIdsCannotBeWritten() {
        const UnitData noDefault = UnitData::fromJson(parse("{\"id\": 4, \"name\": \"件\"}"));
        QVERIFY(noDefault.specList.isEmpty());
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, noDefault.toJson());

        // a unit whose spec lacks its id fails as a whole, not just the spec
        const UnitData noSpecId =
            UnitData::fromJson(parse("{\"default_spec_id\": 1, \"spec_list\": [{\"id\": 1}, {\"name\": \"箱\"}]}"));
        QCOMPARE(noSpecId.specList.size(), 2);
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, noSpecId.toJson());
    }

    void badItemEmptiesValueList() {
        // The null after a valid item costs the whole sku_list, item 101 included, while the group
        // and its group_id survive.
        const auto e = JsonConvert::fromJsonAsT<SkuGroupEntity>(parse(
            "{\"data\": [{\"group_id\": 1, \"sku_list\": [{\"id\": 101, \"name\": \"黑色\"}, null]}], \"retCode\": 0}"));
        QCOMPARE(e->data->size(), 1);
        QVERIFY(e->data->at(0).skuList.isEmpty());
        QCOMPARE(e->data->at(0).groupId, Opt<int>(1));
        QVERIFY(e->data->at(0).toJson()["sku_list"] == Json::array());
    }
};

KELVO_TEST_CLASS(TestMasterDataRecords);
#include "tst_master_data_records.moc"
