// Attribute type, attribute value and attribute package records.

#include "entity/base/attr_entity.h"
#include "entity/base/attr_package_entity.h"
#include "entity/base/attr_type_entity.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

// The two overrides hand tables of record types and samples to the base class and are not slots,
// so Qt Test does not run them as tests. The slots below add what the tables don't spell out, such
// as flags sent as text and the exact written form.
class TestAttrRecords : public RecordFamilyTest {
    Q_OBJECT

    void replyRows() override {
        replyRow(recordKind<AttrTypeEntity>(), "base/attr_type.json");
        replyRow(recordKind<AttrEntity>(), "base/attr.json");
        replyRow(recordKind<AttrPackageEntity>(), "base/attr_package.json");
    }

    void kindRows() override {
        kindRow(recordKind<AttrTypeEntity>(), "base/attr_type.json", "", {});
        kindRow(recordKind<AttrTypeData>(), "base/attr_type.json", "/data/0", {}, "{\"multi\": false}");
        kindRow(recordKind<AttrEntity>(), "base/attr.json", "", {});
        // Here id is named in the key list and select gets false, which agrees with
        // chosenValueWireForm, where select is written without being set.
        kindRow(recordKind<AttrData>(), "base/attr.json", "/data/0", {"id"}, "{\"select\": false}");
        kindRow(recordKind<AttrPackageEntity>(), "base/attr_package.json", "", {});
        kindRow(recordKind<AttrPackageData>(), "base/attr_package.json", "/data/0", {}, "{\"attr_list\": []}");
        kindRow(recordKind<AttrPackageDataAttrList>(), "base/attr_package.json", "/data/0/attr_list/0", {});
    }

private Q_SLOTS:
    void multiFromTexts_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("multi");
        QTest::newRow("text 1") << "{\"multi\": \"1\"}" << true;
        QTest::newRow("text 0") << "{\"multi\": \"0\"}" << false;
        QTest::newRow("number 1") << "{\"multi\": 1}" << true;
        // An absent key and an explicit null both end as plain false, so a reader of multi has no
        // third state to handle.
        QTest::newRow("absent") << "{}" << false;
        QTest::newRow("null") << "{\"multi\": null}" << false;
    }
    void multiFromTexts() {
        QFETCH(QString, json);
        QFETCH(bool, multi);
        QCOMPARE(AttrTypeData::fromJson(Json::parse(json.toStdString())).multi, multi);
    }

    // class 0 marks a stock attribute; a type without class is none
    void stockAttributeClass() {
        const auto types = AttrTypeEntity::fromJson(loadSandboxData("base/attr_type.json")).data.value();
        // Zero has to survive as a value: the third type reads as 0, while null leaves classId
        // unset. Treating 0 as empty would merge the two cases.
        QCOMPARE(types[2].classId, Opt<int>(0));
        QVERIFY(!AttrTypeData::fromJson(parse("{\"class_id\": null}")).classId.has_value());
    }

    // A value taken over from a goods detail carries id and name only; its map is
    // the wire form of the goods save.
    void chosenValueWireForm() {
        AttrData v;
        v.id = 311;
        v.name = "纯棉";
        // The comparison is on dumped text, so key order counts too, and unset fields must appear
        // as null instead of being left out.
        QCOMPARE(QString::fromStdString(v.toJson().dump()),
                 QString("{\"id\":311,\"name\":\"纯棉\",\"sort_id\":null,\"sys\":null,\"type_id\":null,\"std\":null,"
                         "\"select\":false}"));
        AttrData picked = AttrData::fromJson(parse("{\"id\": \"312\", \"select\": true}"));
        QCOMPARE(*picked.id, 312);
        QVERIFY(picked.select);
    }
};

KELVO_TEST_CLASS(TestAttrRecords);
#include "tst_attr_records.moc"
