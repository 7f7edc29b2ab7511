// Every master-data record family read from its sandbox reply: written back
// unchanged, each member of its kind, and wrong types everywhere survived.

#include "entity/base/goods_info_entity.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

// Both tables feed shared checkers with a type-erased RecordKind, so a further record class needs
// a row and no new test code. QtTest runs each _data slot before the slot of the same name, and
// the column names must match the QFETCH names exactly.
class TestMasterRecords : public QObject {
    Q_OBJECT

    static void replyTable() {
        // Shared by two _data slots, so a reply added here is checked both for an unchanged write
        // and for wrong types.
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("goods info") << recordKind<GoodsInfoEntity>() << "base/goods_info.json";
    }

private Q_SLOTS:
    void writtenBackUnchanged_data() { replyTable(); }
    void writtenBackUnchanged() {
        QFETCH(RecordKind, kind);
        QFETCH(QString, file);
        checkSameWhenWritten(kind, loadSandboxData(file));
    }

    void wrongTypesEverywhere_data() { replyTable(); }
    void wrongTypesEverywhere() {
        QFETCH(RecordKind, kind);
        QFETCH(QString, file);
        checkWrongTypes(kind, loadSandboxData(file));
    }

    // One row per class: where its sample stands in the family's reply, its
    // required keys and the values of its defaulted members.
    void memberKinds_data() {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QStringList>("required");
        QTest::addColumn<QString>("defaults");
        // The row is tagged with the kind's own name, so a failure points to the class and not
        // just to the reply they all share.
        auto row = [](RecordKind kind, const char *file, const char *sample, QStringList required, const char *defaults) {
            const QString name = kind.name;
            QTest::newRow(qPrintable(name)) << kind << QString(file) << QString(sample) << required << QString(defaults);
        };
        const char *goods = "base/goods_info.json";
        // An empty JSON pointer addresses the whole document, so the envelope is checked against
        // the reply itself. The empty list and "{}" mean no required keys and no defaulted
        // members.
        row(recordKind<GoodsInfoEntity>(), goods, "", {}, "{}");
        // The defaults are JSON text, so number kinds count: color_count is the integer 0 here,
        // while the price row further down gives 0.0.
        row(recordKind<GoodsInfoData>(), goods, "/data/0", {"unit_default_spec_id"},
            "{\"attr\": [], \"color\": [], \"color_count\": 0, \"photo\": \"\", \"price\": [], \"size\": [],"
            " \"size_count\": 0, \"spec\": [], \"video\": \"\", \"video_thumbnail\": \"\"}");
        row(recordKind<GoodsInfoDataAttr>(), goods, "/data/0/attr/0", {}, "{}");
        row(recordKind<GoodsInfoDataAttrAttrList>(), goods, "/data/0/attr/0/attr_list/0", {}, "{}");
        row(recordKind<GoodsInfoDataColor>(), goods, "/data/0/color/0", {"id"}, "{}");
        row(recordKind<GoodsInfoDataPrice>(), goods, "/data/0/price/0", {}, "{\"price\": 0.0}");
        row(recordKind<GoodsInfoDataSize>(), goods, "/data/0/size/0", {"id"}, "{}");
        row(recordKind<GoodsInfoDataSpec>(), goods, "/data/0/spec/0", {"id"}, "{\"name\": \"\"}");
    }
    void memberKinds() {
        QFETCH(RecordKind, kind);
        QFETCH(QString, file);
        QFETCH(QString, sample);
        QFETCH(QStringList, required);
        QFETCH(QString, defaults);
        const Json reply = loadSandboxData(file);
        const Json::json_pointer at(sample.toStdString());
        // Tested before the lookup because at() throws on a missing path; this way a stale pointer
        // fails only its own row with a clear message.
        QVERIFY(reply.contains(at));
        checkMemberKinds(kind, reply.at(at), required, Json::parse(defaults.toStdString()));
    }
};

KELVO_TEST_CLASS(TestMasterRecords);
#include "tst_master_records.moc"
