/*
 * Reads small JSON inputs and sandbox replies into the home page records and checks the fields,
 * the derived expiry texts and what is written back. The class hands homeShapes() to its base and
 * adds cases of its own, such as null items, wrong types and exact key spelling. A _data slot
 * fills the table that the slot of the same name fetches from, so column names and types must
 * agree between the two.
 */
#include "entity/home/goods_exp_warn_entity.h"
#include "entity/home/goods_rank_entity.h"
#include "entity/home/goods_stock_warn_entity.h"
#include "entity/home/my_performance_entity.h"
#include "entity/home/stock_ratio_entity.h"
#include "record_shapes.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QDate>
#include <QTest>

using namespace kelvo::test;

class TestHomeRecords : public ShapedFamilyTest {
    Q_OBJECT

public:
    TestHomeRecords() : ShapedFamilyTest(homeShapes()) {}

private Q_SLOTS:
    void listsWhoseItemsMayBeAbsent() {
        QuietLines quiet;
        // The null entry keeps its place: two items in give size 2, with item 1 empty, and it goes
        // out as null again.
        const MyPerformanceData perf = MyPerformanceData::fromJson(
            Json{{"sale_list", Json::array({Json{{"date", "2024-06-15"}, {"total", 120.5}}, nullptr})}});
        QCOMPARE(perf.saleList->size(), 2);
        QCOMPARE(perf.saleList->at(0)->total.value(), 120.5);
        QVERIFY(!perf.saleList->at(1));
        QVERIFY(perf.toJson()["sale_list"][1].is_null());

        // a sale list that is no list drops the record, not the reply
        Json reply = loadSandboxData("home/my_performance.json");
        reply["data"]["sale_list"] = "none";
        const auto entity = JsonConvert::fromJsonAsT<MyPerformanceEntity>(reply);
        QVERIFY(entity && !entity->data);
        QCOMPARE(entity->msg.value(), QString("成功"));

        // One list key is missing and the other holds an empty array. Reading must keep the two
        // apart, so that writing gives null for the first and [] for the second.
        const GoodsStockWarnData warn = GoodsStockWarnData::fromJson(Json{{"upper_list", Json::array()}});
        QVERIFY(!warn.lowerList);
        QVERIFY(warn.upperList->isEmpty());
        const Json out = warn.toJson();
        QVERIFY(out["lower_list"].is_null());
        QVERIFY(out["upper_list"].is_array() && out["upper_list"].empty());
    }

    void lowerAndUpperEntriesWriteAlike() {
        const Json entry = loadSandboxData("home/goods_stock_warn.json")["data"]["lower_list"][0];
        QCOMPARE(GoodsStockWarnDataLowerList::fromJson(entry).toJson().dump(),
                 GoodsStockWarnDataUpperList::fromJson(entry).toJson().dump());
    }

    void keysAsTheServiceWritesThem() {
        QuietLines quiet;
        const StockRatioData snake = StockRatioData::fromJson(Json{{"class_id", 12}});
        QVERIFY(!snake.classId);
        QCOMPARE(StockRatioData::fromJson(Json{{"classId", 12}}).classId.value(), 12);

        Json rank = loadSandboxData("home/goods_rank.json");
        // Unlike the sale list above, one null row here empties the whole list, so the size is 0
        // and not that of the sample.
        rank["data"].push_back(nullptr);
        QCOMPARE(JsonConvert::fromJsonAsT<GoodsRankEntity>(rank)->data->size(), 0);
    }

    void expiry_data() {
        QTest::addColumn<QString>("prodDate");
        QTest::addColumn<int>("expDays");
        QTest::addColumn<QDate>("expiry");
        QTest::addColumn<QString>("text");
        // Days are added to the production date itself: 1 March plus 30 is 31 March. In the next
        // row 20 February plus 10 passes the 29th and lands on 1 March.
        QTest::newRow("thirty days") << "2024-03-01" << 30 << QDate(2024, 3, 31) << "3-31到期";
        QTest::newRow("over a leap day") << "2024-02-20" << 10 << QDate(2024, 3, 1) << "3-1到期";
        QTest::newRow("no date") << "" << 30 << QDate() << "";
        QTest::newRow("not a date") << "2024-13-01" << 30 << QDate() << "";
    }
    void expiry() {
        QFETCH(QString, prodDate);
        QFETCH(int, expDays);
        Json json{{"exp_days", expDays}};
        // An empty prodDate leaves the key out, so that row tests a missing date and not an empty
        // string.
        if (!prodDate.isEmpty())
            json["prod_date"] = prodDate.toStdString();
        const GoodsExpWarnData batch = GoodsExpWarnData::fromJson(json);
        QTEST(batch.expiryDate(), "expiry");
        QTEST(batch.expiryText(), "text");
    }

    void daysLeft_data() {
        // Held as JSON text so that one column can carry both numbers and null.
        QTest::addColumn<QString>("expireDays"); // JSON
        QTest::addColumn<QString>("text");
        QTest::newRow("left") << "6" << "剩余6天";
        QTest::newRow("past") << "-3" << "过期3天";
        QTest::newRow("due") << "0" << "已到期";
        QTest::newRow("null counts as 0") << "null" << "已到期";
    }
    void daysLeft() {
        QFETCH(QString, expireDays);
        const Json json{{"expire_days", Json::parse(expireDays.toStdString())}};
        QTEST(GoodsExpWarnData::fromJson(json).expireText(), "text");
    }
};

KELVO_TEST_CLASS(TestHomeRecords);
#include "tst_home_records.moc"
