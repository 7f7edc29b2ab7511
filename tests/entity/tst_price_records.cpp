// Price level, price list and price tracking records.

#include "entity/base/price_level_entity.h"
#include "entity/base/price_list_entity.h"
#include "entity/base/price_track_entity.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

// The two overrides only supply rows; the checks that use them come from RecordFamilyTest. The
// slots below add what the rows can't express, such as particular values in the sandbox reply and
// lists with a bad entry.
class TestPriceRecords : public RecordFamilyTest {
    Q_OBJECT

    void replyRows() override {
        replyRow(recordKind<PriceLevelEntity>(), "base/price_level.json");
        replyRow(recordKind<PriceListEntity>(), "base/price_list.json");
        replyRow(recordKind<PriceTrackEntity>(), "base/price_track.json");
    }

    void kindRows() override {
        kindRow(recordKind<PriceLevelEntity>(), "base/price_level.json", "", {});
        // The sample is the fourth level, which levelsOfTheFirm expects to be named VIP价 with sys
        // false. All five listed keys are required for this class, while the other rows here
        // require none.
        kindRow(recordKind<PriceLevelData>(), "base/price_level.json", "/data/3", {"firm_id", "id", "name", "sys", "type"});
        kindRow(recordKind<PriceListEntity>(), "base/price_list.json", "", {});
        // A price list with no prices holds an empty list instead of an absent one, so the default
        // is given explicitly.
        kindRow(recordKind<PriceListData>(), "base/price_list.json", "/data/0", {}, "{\"price\": []}");
        kindRow(recordKind<PriceListDataPrice>(), "base/price_list.json", "/data/0/price/0", {});
        kindRow(recordKind<PriceTrackEntity>(), "base/price_track.json", "", {});
        kindRow(recordKind<PriceTrackData>(), "base/price_track.json", "/data/0", {});
    }

private Q_SLOTS:
    void levelsOfTheFirm() {
        const auto levels = PriceLevelEntity::fromJson(loadSandboxData("base/price_level.json")).data.value();
        QCOMPARE(levels.size(), 4);
        QCOMPARE(*levels[0].type, QString("P"));
        QCOMPARE(*levels[3].name, QString("VIP价"));
        // The star reads the flag itself, so this expects sys to be present and false; without it
        // the line would test for absence.
        QVERIFY(!*levels[3].sys);
        // a grid row rebuilt into a level before renaming
        QVERIFY(PriceLevelData::fromJson(levels[1].toJson()) == levels[1]);
        // a reply without data leaves the list absent, read as empty
        QVERIFY(!PriceLevelEntity::fromJson(parse("{\"retCode\": 0}")).data.has_value());
    }

    void trackedValuesAsSent() {
        const PriceTrackData t = PriceTrackData::fromJson(parse("{\"specId\": 7}"));
        QCOMPARE(t.specId, Opt<int>(7));
        QVERIFY(!t.price && !t.discount); // the cart counts them as 0 and 1
        // The key is spelled specId on the way out as well, in the same mixed case as it was read.
        QVERIFY(t.toJson().contains("specId"));
        QuietLines quiet;
        // The bare number 2 is not a price entry, so the list ends up empty although its first
        // entry is well formed.
        const PriceListData p = PriceListData::fromJson(parse("{\"id\": 1, \"price\": [{\"price\": 1.0}, 2]}"));
        QVERIFY(p.price.isEmpty());
    }
};

KELVO_TEST_CLASS(TestPriceRecords);
#include "tst_price_records.moc"
