/*
 * Checks report records at the points where a reply may differ from its expected form: numbers
 * sent as text, missing keys, bad list entries and payloads of the wrong kind. A table drives
 * single-key conversions through a read and a write, and the remaining slots follow whole records
 * and envelopes. Results are often compared as dumped text, because Json equality would not tell 3
 * from 3.0. Lists don't all react alike to a bad entry: some are emptied, while the sales summary
 * keeps an empty place for it.
 */
#include "entity/report/customer_trend_entity.h"
#include "entity/report/finance_total_entity.h"
#include "entity/report/goods_jxc_list_entity.h"
#include "entity/report/goods_pur_info_entity.h"
#include "entity/report/goods_sale_info_entity.h"
#include "entity/report/performance_entity.h"
#include "entity/report/report_overall_total_entity.h"
#include "entity/report/stock_goods_sn_entity.h"
#include "entity/report/stock_info_entity.h"
#include "entity/report/stock_warn_list_entity.h"
#include "record_shapes.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

class TestReportRecords : public ShapedFamilyTest {
    Q_OBJECT

public:
    // The base class gets its records from reportShapes(), so this class holds only the checks
    // that are particular to reports.
    TestReportRecords() : ShapedFamilyTest(reportShapes()) {}

private Q_SLOTS:
    // One key read from a map and written back.
    void coercions_data() {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<QString>("input"); // JSON
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("written"); // JSON
        const auto warn = recordKind<StockWarnListData>();
        // The fraction is cut off, not rounded: 3.9 gives 3, and the same number sent as text
        // gives 3 as well.
        QTest::newRow("3.9 under an int key") << warn << R"({"lower_limit": 3.9})" << "lower_limit" << "3";
        QTest::newRow("text 3.9 under an int key") << warn << R"({"lower_limit": "3.9"})" << "lower_limit" << "3";
        QTest::newRow("text 2.5 under a real key") << warn << R"({"qty": "2.5"})" << "qty" << "2.5";
        // The six ids are there because this record can't do without them; qty is the key under
        // test, and its trailing zero is lost once it becomes a number.
        QTest::newRow("text 12.50 reads 12.5")
            << recordKind<StockInfoDataWhseListDetail>()
            << R"({"color_id": 1, "goods_id": 2, "id": 3, "size_id": 4, "spec_id": 5, "whse_id": 6, "qty": "12.50"})"
            << "qty" << "12.5";
        const auto trend = recordKind<CustomerTrendData>();
        QTest::newRow("Lazy_count text 7") << trend << R"({"Lazy_count": "7"})" << "Lazy_count" << "7.0";
        // Keys are matched by exact case. The lower-case spelling is not recognised, so its 7 is
        // ignored and Lazy_count keeps 0.0.
        QTest::newRow("lazy_count in lower case") << trend << R"({"lazy_count": 7})" << "Lazy_count" << "0.0";
        QTest::newRow("no number keeps the default") << trend << R"({"new_count": "many"})" << "new_count" << "0.0";
        const auto jxc = recordKind<GoodsJxcListData>();
        QTest::newRow("text -12.5") << jxc << R"({"sale_total": "-12.5"})" << "sale_total" << "-12.5";
        QTest::newRow("empty text keeps 0") << jxc << R"({"sale_total": ""})" << "sale_total" << "0.0";
        const auto perf = recordKind<PerformanceData>();
        // One input serves three rows. The line break inside the raw string falls between members,
        // where JSON allows white space.
        const char *row = R"({"back_total": 0, "name": "李小梅", "profit": 1, "return_money": 2,
                             "sale_bill_count": 3.0, "sale_qty": 3, "sale_total": 4})";
        QTest::newRow("3.0 under an int key") << perf << row << "sale_bill_count" << "3";
        QTest::newRow("3 under a real key") << perf << row << "sale_qty" << "3.0";
        // The input has no id, yet the record still writes, with null under that key.
        QTest::newRow("no id is complete") << perf << row << "id" << "null";
        const auto overall = recordKind<ReportOverallTotalData>();
        QTest::newRow("text 12 under an id") << overall << R"({"shop_id": "12"})" << "shop_id" << "12";
        QTest::newRow("text 1.5 under qty") << overall << R"({"sale_qty": "1.5"})" << "sale_qty" << "1.5";
    }
    void coercions() {
        QFETCH(RecordKind, kind);
        QFETCH(QString, input);
        QFETCH(QString, key);
        QuietLines quiet;
        const std::optional<Json> out = kind.readWrite(Json::parse(input.toStdString()));
        QVERIFY(out);
        // QTEST compares with the "written" column of the current row. The dump keeps the number
        // kind visible, so 7 would fail where 7.0 is expected.
        QTEST(QString::fromStdString(out->at(key.toStdString()).dump()), "written");
    }

    void stockOfOneGoods() {
        const StockInfoData empty = StockInfoData::fromJson(Json::object());
        const Json out = empty.toJson();
        QCOMPARE(out.size(), size_t(19));
        QCOMPARE(QString::fromStdString(out["sum_qty"].dump()), QString("0.0"));
        QCOMPARE(QString::fromStdString(out["sum_total"].dump()), QString("0.0"));
        QVERIFY(out["whse_list"].is_array() && out["whse_list"].empty());
        int nulls = 0;
        for (const auto &value : out)
            nulls += value.is_null();
        // Together with the two sums and the warehouse list checked above, 16 nulls account for
        // all 19 keys: 3 defaults and 16 unset members.
        QCOMPARE(nulls, 16);

        // a SKU detail read from its required keys alone keeps its defaults and copies equal
        const Json keys{{"color_id", 11}, {"goods_id", 1001}, {"id", 500101},
                        {"size_id", 21},  {"spec_id", 31},    {"whse_id", 1}};
        const auto detail = StockInfoDataWhseListDetail::fromJson(keys);
        QCOMPARE(detail.colorName, QString(""));
        QCOMPARE(detail.qty, 0.0);
        QVERIFY(detail.batchList.isEmpty() && detail.snList.isEmpty());
        QVERIFY(StockInfoDataWhseListDetail::fromJson(detail.toJson()) == detail);

        // one bad batch empties its SKU's batches, nothing else
        QuietLines quiet;
        Json reply = loadReplySample("report/stock_info.json");
        // A bare text stands among the batch objects. Detail 0 loses its whole batch list, while
        // detail 1 beside it keeps both of its batches.
        reply["data"]["whse_list"][0]["detail"][0]["batch_list"].push_back("PC0000");
        const StockInfoData info = *JsonConvert::fromJsonAsT<StockInfoEntity>(reply)->data;
        QVERIFY(info.whseList[0].detail[0].batchList.isEmpty());
        QCOMPARE(info.whseList[0].detail[1].batchList.size(), 2);
        // a payload that is a list leaves the envelope empty
        reply["data"] = Json::array();
        QVERIFY(!JsonConvert::fromJsonAsT<StockInfoEntity>(reply)->data);
    }

    // The sales summary's lines are read leniently; the purchase summary's strictly.
    void summaryLines() {
        QuietLines quiet;
        const Json line = sampleOf("report/goods_sale_info.json", "/data/detail/0");
        Json sale = sampleOf("report/goods_sale_info.json", "/data");
        // Of the three entries only the first is a line. The null and the 5 keep their places as
        // empty entries, so positions still match the reply, and both are written back as null.
        sale["detail"] = Json::array({line, nullptr, 5});
        const GoodsSaleInfoData read = GoodsSaleInfoData::fromJson(sale);
        QCOMPARE(read.detail->size(), 3);
        QVERIFY(read.detail->at(0) && !read.detail->at(1) && !read.detail->at(2));
        const Json written = read.toJson()["detail"];
        QCOMPARE(written[0].dump(), line.dump());
        QVERIFY(written[1].is_null() && written[2].is_null());

        Json reply = loadReplySample("report/goods_sale_info.json");
        // An object where the list belongs is more than the lenient reading bears: the summary is
        // dropped as a whole, while the envelope survives with its retCode.
        reply["data"]["detail"] = Json::object();
        const auto entity = JsonConvert::fromJsonAsT<GoodsSaleInfoEntity>(reply);
        QVERIFY(entity && !entity->data && entity->retCode == 0);

        Json pur = sampleOf("report/goods_pur_info.json", "/data");
        // The same wrong kind is milder here: the detail becomes an empty list and the purchase
        // totals are still read.
        pur["detail"] = Json::object();
        const GoodsPurInfoData purRead = GoodsPurInfoData::fromJson(pur);
        QVERIFY(purRead.detail->isEmpty());
        QCOMPARE(purRead.purQty.value(), pur["pur_qty"].get<double>());
        // At this point detail is still the empty object set above, so the new list holds an empty
        // object and a null. Unlike the sales lines, no places are kept and the list comes out
        // empty.
        pur["detail"] = Json::array({pur["detail"], nullptr});
        QVERIFY(GoodsPurInfoData::fromJson(pur).detail->isEmpty());

        // the three SKU lines write the same map
        QCOMPARE(GoodsPurInfoDataDetail::fromJson(line).toJson().dump(), line.dump());
    }

    void serialNumbers() {
        QuietLines quiet;
        // Wraps the payload in a full envelope so that the read goes through the same entry point
        // as a real reply. Pairs that begin with a text make Json build an object here, while the
        // callers use Json::array to be sure of a list.
        const auto read = [](const Json &data) {
            return JsonConvert::fromJsonAsT<StockGoodsSnEntity>(Json{{"data", data}, {"msg", ""}, {"retCode", 0}})
                ->data;
        };
        // A serial number sent as a number becomes its digits as text, but a null has no text form
        // and empties the list, SN1 included.
        QCOMPARE(read(Json::array({"SN1", 882610417})).value(), QList<QString>({"SN1", "882610417"}));
        QVERIFY(read(Json::array({"SN1", nullptr}))->isEmpty());
    }

    void builtByHand() {
        // The four members set are exactly the four keys written, under snake case names.
        FinanceTotalData head;
        head.total = 960.0;
        head.subjectName = QStringLiteral("微信收款");
        head.subjectCode = QStringLiteral("1003");
        head.shopId = 2;
        QCOMPARE(keysOf(head.toJson()), QStringList({"shop_id", "subject_code", "subject_name", "total"}));

        // A record that was never read must still write every key with its default. The full text
        // also fixes the number kind and the key order, in which the capital L sorts before the
        // lower-case letters.
        const Json trend = CustomerTrendData().toJson();
        QCOMPARE(QString::fromStdString(trend.dump()),
                 QString(R"({"Lazy_count":0.0,"all_count":0.0,"date":"","new_count":0.0,"new_trade_count":0.0,)"
                         R"("trade_count":0.0})"));
    }
};

KELVO_TEST_CLASS(TestReportRecords);
#include "tst_report_records.moc"
