/*
 * Parses sparse tracking and bill replies into their envelopes and checks how values of another
 * JSON type are converted and what missing keys leave behind. Each slot reads a literal reply,
 * inspects the record and then its toJson() output.
 */
#include "entity/other/batch_print_bill_entity.h"
#include "entity/other/logistics_entity.h"
#include "record_checks.h"
#include "support/test_registry.h"

#include <QTest>

using kelvo::test::parse;

class TestLogisticsRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sparseTrackingResult() {
        const auto e = JsonConvert::fromJsonAsT<LogisticsEntity>(
            parse("{\"data\": {\"deliverystatus\": 3, \"number\": 73528819462051, \"issign\": true}, \"retCode\": 0}"));
        QVERIFY(e->data.has_value());
        QCOMPARE(e->data->deliverystatus, Opt<QString>("3"));
        // The number is beyond the 32-bit range (2147483647), so its digits survive only if it
        // becomes text without passing through an int.
        QCOMPARE(e->data->number, Opt<QString>("73528819462051"));
        QCOMPARE(e->data->issign, Opt<QString>("true"));
        // A missing list reads as empty and is written as [], whereas a missing data below is
        // written as null.
        QVERIFY(e->data->list.isEmpty());
        QVERIFY(e->toJson()["data"]["list"] == Json::array());
    }

    void batchPageWithoutData() {
        const auto e = JsonConvert::fromJsonAsT<BatchPrintBillEntity>(parse("{\"msg\": \"\", \"retCode\": 0}"));
        QVERIFY(!e->data.has_value());
        QVERIFY(e->toJson()["data"].is_null());
        const auto page = JsonConvert::fromJsonAsT<BatchPrintBillEntity>(
            parse("{\"data\": [{\"id\": \"50231\", \"type_id\": 4}], \"retCode\": 0}"));
        QCOMPARE(page->data->at(0).id, Opt<qint64>(50231));
    }
};

KELVO_TEST_CLASS(TestLogisticsRecords);
#include "tst_logistics_records.moc"
