// Staff, role and module records.

#include "entity/base/module_entity.h"
#include "entity/base/owner_entity.h"
#include "entity/base/role_entity.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

// Supplies table rows for owner, role and module records through the two hooks of
// RecordFamilyTest, and adds slots of its own that check single values: scopes and rights,
// argument maps, and members that were never set.
class TestStaffRecords : public RecordFamilyTest {
    Q_OBJECT

    void replyRows() override {
        replyRow(recordKind<OwnerEntity>(), "base/owner.json");
        replyRow(recordKind<RoleEntity>(), "base/role.json");
        replyRow(recordKind<ModuleEntity>(), "base/module.json");
    }

    void kindRows() override {
        // An empty pointer selects the whole reply; /data/1 in the next row is a JSON pointer to
        // the second entry of the data list, so that entry must exist in the sandbox file.
        kindRow(recordKind<OwnerEntity>(), "base/owner.json", "", {});
        kindRow(recordKind<OwnerData>(), "base/owner.json", "/data/1", {});
        kindRow(recordKind<RoleEntity>(), "base/role.json", "", {});
        kindRow(recordKind<RoleData>(), "base/role.json", "/data/0", {});
        kindRow(recordKind<ModuleEntity>(), "base/module.json", "", {});
        // named_routes is the one key that must be present, and the JSON text gives the value each
        // key in it takes when absent; moduleWithoutPower sees the same rules from the record's
        // side.
        kindRow(recordKind<ModuleData>(), "base/module.json", "/data/2", {"named_routes"},
                "{\"form_names\": \"\", \"icon\": \"\", \"new_icon\": \"\", \"page_names\": \"\", \"power\": false}");
    }

private Q_SLOTS:
    void staffScopesAndRights() {
        const auto staff = OwnerEntity::fromJson(loadSandboxData("base/owner.json")).data.value();
        const OwnerData &clerk = staff[1];
        QCOMPARE(clerk.whseList.value(), QString("2"));
        // Scopes are kept as the comma-separated text of the reply, not split into a list.
        QCOMPARE(clerk.tpLabelList.value(), QString("1,2"));
        QVERIFY(!clerk.viewCostPrice.value());
        QVERIFY(staff[0].admin.value());
        // a staff record held by a grid row comes back the same
        QVERIFY(OwnerData::fromJson(clerk.toJson()) == clerk);
        // the bill list filter's record: only the id
        OwnerData onlyId;
        onlyId.id = 3;
        const Json out = onlyId.toJson();
        // Unset members are still written, as null, so the key count is 27 although only one
        // member holds a value.
        QCOMPARE(out.size(), size_t(27));
        QVERIFY(out["id"] == 3 && out["name"].is_null() && out["admin"].is_null());
    }

    void moduleArgumentsAndPictures() {
        const auto modules = ModuleEntity::fromJson(loadSandboxData("base/module.json")).data.value();
        const auto byId = [&modules](int id) {
            for (const ModuleData &m : modules)
                if (m.id == id)
                    return m;
            // A miss yields a default-constructed record; both returns must have this type for the
            // lambda's return type to be deduced.
            return ModuleData();
        };
        const ModuleData sale = byId(303); // 销售单
        QVERIFY(sale.formArguments.value() == parse("{\"typeId\": 4}"));
        QCOMPARE(sale.newIcon, QString("bill_sale_new.png"));
        QVERIFY(*sale.namedRoutes && sale.power);
        QCOMPARE(sale.sortId, Opt<int>(1));
        QVERIFY(!byId(102).sortId.has_value());
        // an argument map that is no map stays absent
        QuietLines quiet;
        const ModuleData odd = ModuleData::fromJson(parse("{\"named_routes\": true, \"arguments\": [1], \"formArguments\": \"x\"}"));
        QVERIFY(!odd.arguments && !odd.formArguments);
    }

    // A module listed without "power" is one the user may not open, and the
    // record stays readable and writable.
    void moduleWithoutPower() {
        // named_routes is given here because writing the record without it throws, as the last
        // check shows.
        const ModuleData m = ModuleData::fromJson(parse("{\"id\": 7, \"name\": \"库存查询\", \"named_routes\": true}"));
        QVERIFY(!m.power);
        QVERIFY(m.toJson()["power"] == false);
        const ModuleData none; // what a lookup that finds nothing gives
        QVERIFY(!none.id.has_value() && !none.power && none.formNames.isEmpty());
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, none.toJson());
    }
};

KELVO_TEST_CLASS(TestStaffRecords);
#include "tst_staff_records.moc"
