// How the goods, goods class and customer records are written back for grid
// rows and request bodies.

#include "entity/base/attr_package_entity.h"
#include "entity/base/customer_address_entity.h"
#include "entity/base/customer_apply_entity.h"
#include "entity/base/customer_entity.h"
#include "entity/base/goods_class_entity.h"
#include "entity/base/goods_info_entity.h"
#include "entity/base/tp_entity.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

// Writing is checked from three sides here: how many keys come out, whether another class or a
// derived type can rely on them, and when writing must fail. Samples come from the sandbox
// replies, so the counts hold for complete records.
class TestRecordWriting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every key the reader reads is written, none more.
    void keyCounts_data() {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<int>("keys");
        const auto row = [](const RecordKind &kind, const char *file, const char *pointer, int keys) {
            QTest::newRow(qPrintable(kind.name)) << kind << QString(file) << QString(pointer) << keys;
        };
        const char *goods = "base/goods_info.json";
        // Only top-level keys count towards the 44: a nested list such as spec or color adds one,
        // whatever its length, and its entries have rows of their own below.
        row(recordKind<GoodsInfoData>(), goods, "/data/0", 44);
        row(recordKind<GoodsInfoDataSpec>(), goods, "/data/0/spec/0", 3);
        row(recordKind<GoodsInfoDataSize>(), goods, "/data/0/size/0", 2);
        row(recordKind<GoodsInfoDataColor>(), goods, "/data/0/color/0", 2);
        row(recordKind<GoodsInfoDataPrice>(), goods, "/data/0/price/0", 3);
        row(recordKind<GoodsInfoDataAttr>(), goods, "/data/0/attr/0", 3);
        row(recordKind<GoodsInfoDataAttrAttrList>(), goods, "/data/0/attr/0/attr_list/0", 2);
        row(recordKind<AttrPackageDataAttrList>(), "base/attr_package.json", "/data/0/attr_list/0", 2);
        row(recordKind<GoodsClassData>(), "base/goods_class.json", "/data/1", 9);
        row(recordKind<CustomerData>(), "base/customer.json", "/data/1", 21);
        row(recordKind<CustomerDataLabel>(), "base/customer.json", "/data/1/label/0", 7);
        row(recordKind<CustomerDataAddr>(), "base/customer.json", "/data/1/addr/0", 8);
        row(recordKind<CustomerAddressData>(), "base/customer_address.json", "/data/0", 8);
        row(recordKind<CustomerApplyData>(), "base/customer_apply.json", "/data/0", 16);
    }
    void keyCounts() {
        QFETCH(RecordKind, kind);
        QFETCH(QString, file);
        QFETCH(QString, pointer);
        QFETCH(int, keys);
        // The lookup uses at(), which throws when the pointer leads nowhere, so a changed sandbox
        // reply can't pass as an empty sample.
        const Json sample = loadSandboxData(file).at(Json::json_pointer(pointer.toStdString()));
        // Adding or removing a member in a record's writer changes this size, so the matching
        // number in the table has to change with it.
        QCOMPARE(int(kind.readWrite(sample)->size()), keys);
    }

    // A customer made from a bill head becomes the bill's partner at once.
    void customerBecomesPartner() {
        const CustomerData c = CustomerEntity::fromJson(loadSandboxData("base/customer.json")).data->at(1);
        const Json written = c.toJson();
        // The customer's map is read as a partner and written again, which leaves only the keys
        // that the partner class knows.
        const Json partner = TpData::fromJson(written).toJson();
        QCOMPARE(partner.size(), size_t(14));
        // Each partner key must carry the customer's value under the same name. By the table above
        // a customer writes 21 keys, so the partner's 14 are a subset and a renamed key on either
        // side breaks the hand-over.
        for (auto it = partner.begin(); it != partner.end(); ++it)
            QVERIFY2(it.value() == written[it.key()], it.key().c_str());
        QVERIFY(!partner.contains("level_name") && !partner.contains("addr") && !partner.contains("ini_debt"));
    }

    // The cart line editors derive their items from the spec; writing one
    // writes the spec's own three keys only.
    void derivedSpecWritesSpecKeys() {
        struct SpecWithQty : GoodsInfoDataSpec {
            // If the added member leaked into the written map, a fourth key would appear and the
            // comparison below would fail.
            double qty = 5;
        };
        SpecWithQty s;
        s.id = 2;
        s.name = "箱";
        s.unitRate = 20.0;
        QCOMPARE(keysOf(s.toJson()), (QStringList{"id", "name", "unit_rate"}));
    }

    // One row for each goods list whose entries need an id; the list name doubles as the JSON key
    // to damage.
    void goodsWithoutEntryIdCannotBeWritten_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("spec") << "spec";
        QTest::newRow("size") << "size";
        QTest::newRow("color") << "color";
    }
    void goodsWithoutEntryIdCannotBeWritten() {
        QFETCH(QString, list);
        // The goods is a local copy, so each row starts from a complete sample and damages one
        // list only.
        Json goods = loadSandboxData("base/goods_info.json")["data"][0];
        goods[list.toStdString()][0].erase("id");
        // Reading must accept the entry without its id; the exception is expected from the write
        // alone, and one incomplete entry fails the whole goods.
        const GoodsInfoData g = GoodsInfoData::fromJson(goods);
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, g.toJson());
    }
};

KELVO_TEST_CLASS(TestRecordWriting);
#include "tst_record_writing.moc"
