// Customer, address, label, level count, application and delivery records.

#include "entity/base/customer_address_entity.h"
#include "entity/base/customer_apply_entity.h"
#include "entity/base/customer_entity.h"
#include "entity/base/customer_label_entity.h"
#include "entity/base/customer_level_count_entity.h"
#include "entity/base/delivery_entity.h"
#include "entity/base/label_group_entity.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

// The two overrides give the base class its reply files and sample positions. The slots check what
// ties the records together: an address or label must read and write the same way whether it
// arrives inside a customer or in a reply of its own.
class TestCustomerRecords : public RecordFamilyTest {
    Q_OBJECT

    void replyRows() override {
        replyRow(recordKind<CustomerEntity>(), "base/customer.json");
        replyRow(recordKind<CustomerAddressEntity>(), "base/customer_address.json");
        replyRow(recordKind<CustomerLabelEntity>(), "base/customer_label.json");
        replyRow(recordKind<LabelGroupEntity>(), "base/label_group.json");
        replyRow(recordKind<CustomerLevelCountEntity>(), "base/customer_level_count.json");
        replyRow(recordKind<CustomerApplyEntity>(), "base/customer_apply.json");
        replyRow(recordKind<DeliveryEntity>(), "base/delivery.json");
    }

    void kindRows() override {
        const char *customer = "base/customer.json";
        kindRow(recordKind<CustomerEntity>(), customer, "", {});
        // The second customer is the sample because it has addresses and labels. The first has an
        // empty address list, so the nested paths on the next lines would find nothing there.
        kindRow(recordKind<CustomerData>(), customer, "/data/1", {}, "{\"select\": false, \"sys\": false}");
        kindRow(recordKind<CustomerDataAddr>(), customer, "/data/1/addr/0", {});
        kindRow(recordKind<CustomerDataLabel>(), customer, "/data/1/label/0", {});
        kindRow(recordKind<CustomerAddressEntity>(), "base/customer_address.json", "", {});
        kindRow(recordKind<CustomerAddressData>(), "base/customer_address.json", "/data/0", {});
        kindRow(recordKind<CustomerLabelEntity>(), "base/customer_label.json", "", {});
        kindRow(recordKind<CustomerLabelData>(), "base/customer_label.json", "/data/0", {});
        kindRow(recordKind<LabelGroupEntity>(), "base/label_group.json", "", {});
        kindRow(recordKind<LabelGroupData>(), "base/label_group.json", "/data/0", {});
        // The path goes through the first group to its first label, so the sample file must keep
        // at least one label in that group.
        kindRow(recordKind<LabelGroupDataLabelList>(), "base/label_group.json", "/data/0/label_list/0", {});
        kindRow(recordKind<CustomerLevelCountEntity>(), "base/customer_level_count.json", "", {});
        kindRow(recordKind<CustomerLevelCountData>(), "base/customer_level_count.json", "/data/0", {});
        kindRow(recordKind<CustomerApplyEntity>(), "base/customer_apply.json", "", {});
        kindRow(recordKind<CustomerApplyData>(), "base/customer_apply.json", "/data/0", {});
        kindRow(recordKind<DeliveryEntity>(), "base/delivery.json", "", {});
        kindRow(recordKind<DeliveryData>(), "base/delivery.json", "/data/0", {});
    }

private Q_SLOTS:
    void customerWithAddressesAndLabels() {
        const auto customers = CustomerEntity::fromJson(loadSandboxData("base/customer.json")).data.value();
        // The reference points into the local list, so customers has to stay alive as long as c is
        // used.
        const CustomerData &c = customers[1];
        QCOMPARE(c.addr->size(), 2);
        QVERIFY(c.addr->at(1).defAddress.value());
        QCOMPARE(c.label->at(1).typeName.value(), QString("结算方式"));
        QCOMPARE(c.discount.value(), 0.9);
        // The first customer's address list is present but empty, which differs from the unset
        // list an empty object produces further down.
        QVERIFY(customers[0].sys && customers[0].addr->isEmpty());
        // the customer list keeps rows as maps and reopens a customer from its row
        QVERIFY(CustomerData::fromJson(c.toJson()) == c);

        const CustomerData empty = CustomerData::fromJson(Json::object());
        const Json out = empty.toJson();
        // All 21 keys are written even though nothing was read. The cast gives the literal the
        // same unsigned type as size().
        QCOMPARE(out.size(), size_t(21));
        // Lists that were never sent are written as null, not as empty arrays, whereas the select
        // flag falls back to false.
        QVERIFY(out["addr"].is_null() && out["label"].is_null() && out["select"] == false);
    }

    // An address inside a customer writes exactly what the address record writes.
    void addressInsideCustomerSameAsAddress() {
        const Json a = loadSandboxData("base/customer_address.json")["data"][1];
        const CustomerDataAddr inside = CustomerDataAddr::fromJson(a);
        const CustomerAddressData alone = CustomerAddressData::fromJson(a);
        // Both types read the same row, so a key added to only one of them breaks this comparison.
        QVERIFY(inside.toJson() == alone.toJson());
        // Comparing the dumps is stricter than comparing the values: key order and the form of
        // numbers must also match the sample itself.
        QCOMPARE(QString::fromStdString(alone.toJson().dump()), QString::fromStdString(a.dump()));
        // This line needs an implicit conversion from the nested address type to the standalone
        // one. Dropping that conversion stops the test from compiling.
        const CustomerAddressData chosen = inside; // the bill takes a customer's address as its own
        QCOMPARE(chosen.linkman.value(), QString("仓库小周"));

        const Json l = loadSandboxData("base/label_group.json")["data"][0]["label_list"][2];
        // The same rule holds for labels: the one inside a customer and the one inside a label
        // group must write identical JSON from one row.
        QVERIFY(CustomerDataLabel::fromJson(l).toJson() == LabelGroupDataLabelList::fromJson(l).toJson());
    }

    void labelGroupWithoutLabels() {
        const LabelGroupData g = LabelGroupData::fromJson(parse("{\"type_name\": \"输入属性类型\"}"));
        // A group sent without its label list keeps the list unset and writes null, so callers
        // must check before walking the labels. An empty list would wrongly say that the group was
        // sent with none.
        QVERIFY(!g.labelList.has_value());
        QVERIFY(g.toJson()["label_list"].is_null());
    }

    void applicationsInTheirStates() {
        const auto applies = CustomerApplyEntity::fromJson(loadSandboxData("base/customer_apply.json")).data.value();
        // The size is checked first because QCOMPARE leaves the function on failure, which keeps
        // the indexing below within the list.
        QCOMPARE(applies.size(), 3);
        QCOMPARE(applies[0].reply, Opt<int>(1));
        // A tpId of 0 is a value in its own right and must not be read as unset.
        QCOMPARE(applies[0].tpId, Opt<int>(0));
        QCOMPARE(applies[1].tpId, Opt<int>(3));
        // Unwrapping the field expects it to be set even though its text is blank; the same goes
        // for tel in the last application.
        QCOMPARE(applies[1].nickName.value(), QString());
        QCOMPARE(applies[2].tel.value(), QString());
    }
};

KELVO_TEST_CLASS(TestCustomerRecords);
#include "tst_customer_records.moc"
