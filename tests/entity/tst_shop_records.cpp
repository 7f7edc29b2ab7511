// Shop, home-block, id and generic list records.

#include "entity/base/base_list_entity.h"
#include "entity/base/block_entity.h"
#include "entity/base/id_entity.h"
#include "entity/base/id_list_entity.h"
#include "entity/base/shop_list_entity.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

// The reply rows cover the envelopes, and the kind rows add the records inside them. The slots
// then check values, above all how a list of plain ids treats entries that aren't integers.
class TestShopRecords : public RecordFamilyTest {
    Q_OBJECT

    void replyRows() override {
        replyRow(recordKind<ShopListEntity>(), "base/shop_list.json");
        replyRow(recordKind<BlockEntity>(), "base/block.json");
        replyRow(recordKind<IdEntity>(), "base/id.json");
        replyRow(recordKind<IdListEntity>(), "base/id_list.json");
        replyRow(recordKind<BaseListEntity>(), "base/base_list.json");
    }

    void kindRows() override {
        kindRow(recordKind<ShopListEntity>(), "base/shop_list.json", "", {});
        kindRow(recordKind<ShopListData>(), "base/shop_list.json", "/data/0", {});
        kindRow(recordKind<BlockEntity>(), "base/block.json", "", {});
        kindRow(recordKind<BlockData>(), "base/block.json", "/data/0", {});
        kindRow(recordKind<IdEntity>(), "base/id.json", "", {});
        // The pointer stops at /data because an id reply carries a single object there, not a
        // list.
        kindRow(recordKind<IdData>(), "base/id.json", "/data", {});
        // This envelope has no row for its entries: its data is a list of plain integers, so there
        // is no inner record to check.
        kindRow(recordKind<IdListEntity>(), "base/id_list.json", "", {});
        kindRow(recordKind<BaseListEntity>(), "base/base_list.json", "", {});
        kindRow(recordKind<BaseListData>(), "base/base_list.json", "/data/0", {});
    }

private Q_SLOTS:
    void idReplies() {
        QVERIFY(!IdEntity::fromJson(parse("{\"retCode\": 0}")).data.has_value());
        QCOMPARE(IdEntity::fromJson(loadSandboxData("base/id.json")).data->id, Opt<int>(315));
        IdListEntity ids;
        ids.data = QList<int>{3, 5};
        QVERIFY(ids.toJson()["data"] == parse("[3, 5]"));
        QuietLines quiet;
        // Entries are converted one by one: the text "7" becomes 7 and the real 2.0 becomes 2.
        QCOMPARE(IdListEntity::fromJson(parse("{\"data\": [1, \"7\", 2.0]}")).data.value(), (QList<int>{1, 7, 2}));
        // A text that is no number can't be converted, and it takes the valid 1 with it. The list
        // is present but empty, not absent as in the first check.
        QVERIFY(IdListEntity::fromJson(parse("{\"data\": [1, \"x\"]}")).data->isEmpty());
    }

    void blocksInTheUsersColumn() {
        const auto blocks = BlockEntity::fromJson(loadSandboxData("base/block.json")).data.value();
        int shown = 0;
        for (const BlockData &b : blocks)
            shown += b.sortId.has_value();
        QCOMPARE(shown, 5);
        // Ties the first entry to a known block, which also fails if reading changes the order of
        // the reply.
        QCOMPARE(blocks[0].id, Opt<int>(101));
    }
};

KELVO_TEST_CLASS(TestShopRecords);
#include "tst_shop_records.moc"
