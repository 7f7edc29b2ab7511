/*
 * Checks the partner record against loosely typed input, against a supplier's written map and
 * inside its reply envelope. The supplier slot chains two record classes: the reply is read into
 * suppliers, the first one is written to JSON, and that JSON is read as a partner.
 */
#include "entity/base/supplier_entity.h"
#include "entity/base/tp_entity.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using kelvo::test::parse;
using kelvo::test::loadSandboxData;

class TestPartnerRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numbersAndFlagsAsTexts() {
        const TpData t = TpData::fromJson(
            parse("{\"level_id\": \"3\", \"sys\": \"1\", \"debt\": \"-12.5\", \"discount\": 1, \"id\": 201.0}"));
        QCOMPARE(t.levelId, Opt<int>(3));
        QCOMPARE(t.sys, Opt<bool>(true));
        QCOMPARE(t.debt, Opt<double>(-12.5));
        QCOMPARE(t.discount, Opt<double>(1.0));
        QCOMPARE(t.id, Opt<int>(201));
        // The discount arrived as the integer 1, so this shows that it is written back as a real.
        QVERIFY(t.toJson()["discount"].is_number_float());
    }

    void supplierBecomesPartner() {
        const auto suppliers = JsonConvert::fromJsonAsT<SupplierEntity>(loadSandboxData("base/supplier.json"));
        const SupplierData &s = suppliers->data->at(0);
        const TpData t = TpData::fromJson(s.toJson());
        // Type is held to the fixed value 0, while the members below are compared with the
        // supplier they came from.
        QCOMPARE(t.type, Opt<int>(0));
        QCOMPARE(t.debt, s.debt); // the accumulated payable
        QCOMPARE(t.id, s.id);
        QCOMPARE(t.name, s.name);
        QCOMPARE(t.levelId, s.levelId);
        QCOMPARE(t.createTime, s.createTime);
        QVERIFY(!t.discount && !t.birthday && !t.img && !t.ownerId);
    }

    void envelopeDataAbsentOrEmpty() {
        TpEntity e;
        QVERIFY(e.toJson()["data"].is_null());
        e.data = QList<TpData>();
        QVERIFY(e.toJson()["data"] == Json::array());
        // The inner list [2] is no partner object, so the valid first entry is dropped too. Data
        // is then present but empty, unlike the absent data at the top of this slot.
        const auto bad = JsonConvert::fromJsonAsT<TpEntity>(parse("{\"data\": [{\"id\": 1}, [2]], \"retCode\": 0}"));
        QVERIFY(bad->data && bad->data->isEmpty());
    }
};

KELVO_TEST_CLASS(TestPartnerRecords);
#include "tst_partner_records.moc"
