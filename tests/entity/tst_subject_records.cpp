/*
 * Parses subject and stock total records from short inline JSON and checks what is kept, converted
 * and written back. The first slot covers keys absent from the input: they are read without error
 * and written as null. The second covers values of another type than the member, which are
 * converted. Both work on literals, so no sandbox file affects them.
 */
#include "entity/base/stock_class_total_entity.h"
#include "entity/base/subject_entity.h"
#include "entity/base/subject_info_entity.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using kelvo::test::parse;
using kelvo::test::keysOf;

class TestSubjectRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sparseSubjectList() {
        const SubjectData d = SubjectData::fromJson(parse("{\"par_code\": \"10\", \"ls\": [{\"name\": \"现金\"}]}"));
        QCOMPARE(d.ls->size(), 1);
        const Json out = d.toJson();
        QCOMPARE(keysOf(out), (QStringList{"ls", "par_code"}));
        // link_id follows type_id, so this fixes the order in which keys are written, not an
        // alphabetical one.
        QCOMPARE(keysOf(out["ls"][0]), (QStringList{"code", "firm_id", "name", "sort_id", "sys", "type_id", "link_id"}));
        QVERIFY(out["ls"][0]["name"] == "现金");
        QVERIFY(out["ls"][0]["code"].is_null() && out["ls"][0]["link_id"].is_null());

        const Json noList = SubjectData::fromJson(parse("{\"par_code\": \"6403\"}")).toJson();
        QVERIFY(noList["ls"].is_null());

        const auto info = JsonConvert::fromJsonAsT<SubjectInfoEntity>(parse("{\"msg\": \"\", \"retCode\": 0}"));
        QVERIFY(!info->data.has_value());
        QCOMPARE(keysOf(info->toJson()), (QStringList{"data", "msg", "retCode"}));
    }

    void coercions() {
        const SubjectDataLs a = SubjectDataLs::fromJson(parse("{\"sys\": \"1\", \"code\": 1001}"));
        QCOMPARE(a.sys, Opt<bool>(true));
        QCOMPARE(a.code, Opt<QString>("1001"));
        QCOMPARE(SubjectDataLs::fromJson(parse("{\"sys\": \"0\"}")).sys, Opt<bool>(false));

        const StockClassTotalData t = StockClassTotalData::fromJson(parse("{\"stock_qty\": 5, \"stock_count\": \"3\"}"));
        QCOMPARE(t.stockQty, Opt<double>(5.0));
        QCOMPARE(t.stockCount, Opt<qint64>(3));
        // The integer 5 was stored as a double, so it is written as a floating-point number and no
        // longer as an integer.
        QVERIFY(t.toJson()["stock_qty"].is_number_float());
    }
};

KELVO_TEST_CLASS(TestSubjectRecords);
#include "tst_subject_records.moc"
