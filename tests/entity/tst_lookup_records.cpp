/*
 * Pins down the exact JSON that the lookup records write after reading replies with few keys, and
 * how the help list copes with missing or malformed groups. The table slot does the conversions
 * itself and stores finished text, so the slot that runs per row has just two strings to compare.
 * The help cases need the record in hand and therefore stand in a slot of their own.
 */
#include "entity/base/std_goods_class_entity.h"
#include "entity/other/analysis_address_entity.h"
#include "entity/other/backup_list_entity.h"
#include "entity/other/help_entity.h"
#include "entity/other/sys_ad_entity.h"
#include "entity/other/sys_trade_entity.h"
#include "entity/other/version_entity.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using kelvo::test::parse;
using kelvo::test::keysOf;

namespace {
// Dumping to text makes the comparison strict: key order and the difference between null, \"\" and
// 0 all count.
QString dumped(const Json &j) { return QString::fromStdString(j.dump()); }
} // namespace

class TestLookupRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writtenFromSparseReplies_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");
        // Missing keys do not leave the same thing everywhere: upgrade_tips goes out as null,
        // while the other three go out as an empty text or 0.
        QTest::newRow("empty version")
            << dumped(VersionData::fromJson(Json::object()).toJson())
            << "{\"download_url\":\"\",\"upgrade_tips\":null,\"upgrade_type\":0,\"ver\":\"\"}";
        QTest::newRow("advert with id as text")
            << dumped(SysAdData::fromJson(parse("{\"id\": \"7\"}")).toJson())
            << "{\"content\":null,\"count\":null,\"id\":7,\"img_url\":null,\"open_url\":null,\"title\":null,"
               "\"type\":null,\"dark_url\":null}";
        // The \"1\" is read as a boolean. The last three keys are written with their initial
        // values although the reply has none of them.
        QTest::newRow("standard class")
            << dumped(StdGoodsClassData::fromJson(parse("{\"id\": 3, \"par_id\": 0, \"has_son\": \"1\"}")).toJson())
            << "{\"has_son\":true,\"id\":3,\"name\":\"\",\"par_id\":0,\"expand\":false,\"select\":false,\"space\":\"\"}";
        QTest::newRow("trades without data")
            << dumped(SysTradeEntity::fromJson(parse("{\"retCode\": 0}")).toJson())
            << "{\"data\":null,\"msg\":null,\"retCode\":0}";
        QTest::newRow("empty help list")
            << dumped(HelpEntity::fromJson(parse("{\"data\": [], \"msg\": \"\", \"retCode\": 0}")).toJson())
            << "{\"data\":[],\"msg\":\"\",\"retCode\":0}";
        QTest::newRow("backup names")
            << dumped(BackupListEntity::fromJson(parse("{\"data\": [\"a\"], \"retCode\": 0}")).toJson())
            << "{\"data\":[\"a\"],\"msg\":null,\"retCode\":0}";
        // The bare number in tels becomes text, so both entries go out as strings in the order
        // they came.
        QTest::newRow("address with numbers")
            << dumped(AnalysisAddressData::fromJson(parse("{\"tels\": [13712345678, \"0571-85112233\"]}")).toJson())
            << "{\"address\":null,\"names\":null,\"tels\":[\"13712345678\",\"0571-85112233\"]}";
    }
    void writtenFromSparseReplies() {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        QCOMPARE(written, expected);
    }

    void helpReplyWithoutList() {
        // the help list reader takes a reply without a list as an empty list
        const auto e = JsonConvert::fromJsonAsT<HelpEntity>(parse("{\"msg\": \"\", \"retCode\": 0}"));
        QVERIFY(e.has_value());
        // No value here means that data was missing; the malformed reply below gives a value that
        // holds an empty list.
        QVERIFY(!e->data.has_value());
        QCOMPARE(keysOf(e->toJson()), (QStringList{"data", "msg", "retCode"}));

        // a group without its videos cannot be read, and one bad group empties the list
        const auto bad = JsonConvert::fromJsonAsT<HelpEntity>(
            parse("{\"data\": [{\"type_name\": \"商品\", \"items\": []}, \"x\"], \"msg\": \"\", \"retCode\": 0}"));
        QVERIFY(bad->data && bad->data->isEmpty());
        // Reading the group succeeds without items. The exception comes when the member is
        // dereferenced, so code that takes a group from fromJson has to expect it at that point.
        const HelpData group = HelpData::fromJson(parse("{\"type_name\": \"商品\"}"));
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, (void)*group.items);
    }
};

KELVO_TEST_CLASS(TestLookupRecords);
#include "tst_lookup_records.moc"
