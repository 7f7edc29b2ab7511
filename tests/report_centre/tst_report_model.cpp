/*
 * Pins down what the report model puts on the wire and what it makes of poor replies. Each test
 * calls the model against a new signed-in sandbox, then reads back the last request recorded for
 * the route and compares its keys, their order and their text. The expected lists are exact, so a
 * key added, dropped or moved in the model's query has to be changed here as well.
 */
#include "report_centre_fixture.h"
#include "clock/clock.h"
#include "support/test_registry.h"

using namespace reportc;

namespace {

// Leaves out sign and timestamp, which aren't among the arguments under test. The rest keep the
// order they were sent in, and a key sent twice would show up twice.
QStringList sentKeys(const SandboxRequest &r) {
    QStringList out;
    for (const auto &[k, v] : r.query)
        if (k != "sign" && k != "timestamp")
            out << k;
    return out;
}

// A filter with every member set.
BillTotalDrawerData fullFilter() {
    // None of these codes is one of the "no restriction" values, so each must reach the query.
    // settle is 0 on purpose: a zero has to be sent like any other choice.
    BillTotalDrawerData f;
    f.status = 1;
    f.settle = 0;
    f.source = 1;
    f.goods = Json{{"id", 7}, {"name", "T恤"}};
    TpData tp;
    tp.id = 2;
    f.tp = tp;
    WhseData w;
    w.id = 3;
    f.whse = w;
    ShopListData s;
    s.id = 1;
    f.shop = s;
    OwnerData o;
    o.id = 5;
    f.owner = o;
    f.typeIdList = {4, 5};
    // The second attribute has an empty list, to show that it is sent as it is and not dropped.
    f.attrDict = Json{{"31", Json::array({311, 312})}, {"32", Json::array()}};
    return f;
}

} // namespace

// The two calls' queries as the service receives them: their keys in order and their value forms.
class TestReportModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;
    // Needs at least one recorded request on the path, as last() on an empty list is not allowed;
    // call the model first.
    SandboxRequest lastTo(const QString &path) { return reportRequests(*sb_, path).last(); }

private Q_SLOTS:
    void init() {
        sb_ = std::make_unique<TestSandbox>();
        nettest::signIn(*sb_);
    }
    void cleanup() { sb_.reset(); }

    void billTotalKeysInOrder() {
        BillTotalArgs args{.page = 2, .pageSize = 50, .typeId = 4,
                           .startTime = QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
                           .endTime = QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)),
                           .grouping = {.grpShop = true, .grpDate = true, .grpTp = true, .grpWhse = true,
                                        .grpGoods = true, .grpOwner = true},
                           .filter = fullFilter()};
        QCoro::waitFor(ReportModel::billTotal(args));
        const SandboxRequest r = lastTo(kBill);
        QCOMPARE(sentKeys(r), (QStringList{"page", "page_size", "type_id", "start_time", "end_time", "grp_shop",
                                           "grp_date", "grp_tp", "grp_whse", "grp_goods", "grp_owner", "goods_id",
                                           "tp_id", "whse_id", "shop_id", "owner_id", "status", "settle", "source",
                                           "attr_dict", "type_id_list"}));
        // Times go out with a space between day and time and with milliseconds, even when these
        // are zero.
        QCOMPARE(r.queryValue("start_time"), QString("2025-03-01 00:00:00.000"));
        QCOMPARE(r.queryValue("end_time"), QString("2025-03-31 23:59:59.000"));
        // The dictionary travels as compact JSON text, the type list as numbers joined by commas,
        // and of the goods object only its id.
        QCOMPARE(r.queryValue("attr_dict"), QString(R"({"31":[311,312],"32":[]})"));
        QCOMPARE(r.queryValue("type_id_list"), QString("4,5"));
        QCOMPARE(r.queryValue("goods_id"), QString("7"));
        QCOMPARE(r.queryValue("grp_owner"), QString("true"));
    }

    void overallKeysInOrder() {
        // Only two groupings are switched on, and the expected list has no key for the others: a
        // flag that is off is left out, not sent as false.
        OverallTotalArgs args{.startTime = QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
                              .endTime = QDateTime(QDate(2025, 3, 1), QTime(23, 59, 59)),
                              .grouping = {.grpDate = true, .grpOwner = true},
                              .grpClass = true,
                              .grpAttrTypeId = 31,
                              .showAdjust = true,
                              .showCash = true,
                              .showPackage = true,
                              .showPur = true,
                              .showSale = true,
                              .showTrans = true,
                              .filter = fullFilter()};
        QCoro::waitFor(ReportModel::overallTotal(args));
        QCOMPARE(sentKeys(lastTo(kOverall)),
                 (QStringList{"page", "page_size", "start_time", "end_time", "grp_date", "grp_owner", "grp_class",
                              "grp_attr_type_id", "show_adjust", "show_cash", "show_package", "show_pur", "show_sale",
                              "show_trans", "goods_id", "tp_id", "whse_id", "shop_id", "owner_id", "status", "settle",
                              "source", "attr_dict", "type_id_list"}));
        QCOMPARE(lastTo(kOverall).queryValue("grp_attr_type_id"), QString("31"));
    }

    // The "no restriction" codes send nothing; the others their code.
    void codesAtTheirLimits_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("settle");
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("sent");
        // 3 for status and 2 for settle and source stand for no restriction, so none of the three
        // keys may appear.
        QTest::newRow("all any") << 3 << 2 << 2 << QStringList{};
        QTest::newRow("all zero") << 0 << 0 << 0 << QStringList{"status=0", "settle=0", "source=0"};
        QTest::newRow("shipped, settled, online") << 2 << 1 << 1 << QStringList{"status=2", "settle=1", "source=1"};
    }
    void codesAtTheirLimits() {
        QFETCH(int, status);
        QFETCH(int, settle);
        QFETCH(int, source);
        QFETCH(QStringList, sent);
        // The period doesn't matter here; only the query that was sent is looked at, not the rows.
        OverallTotalArgs args{.startTime = Clock::now(), .endTime = Clock::now()};
        args.filter.status = status;
        args.filter.settle = settle;
        args.filter.source = source;
        QCoro::waitFor(ReportModel::overallTotal(args));
        QStringList got;
        // Collected as "key=value" in sending order, so one comparison covers presence, value and
        // order.
        for (const auto &[k, v] : lastTo(kOverall).query)
            if (k == "status" || k == "settle" || k == "source")
                got << k + "=" + v;
        QCOMPARE(got, sent);
        // No attribute type was chosen, so its key must be absent and not sent as 0.
        QVERIFY(!lastTo(kOverall).hasQuery("grp_attr_type_id"));
    }

    // A success without data is no rows and no message; a failure is no rows and one toast.
    void emptyAndFailedReplies() {
        ToastRecorder toasts;
        // Each prepared answer serves the next GET on this route, so it has to be set just before
        // the call it is meant for.
        sb_->server().answerNext("GET", kBill, SandboxReply::json(Json{{"retCode", 0}, {"msg", ""}}));
        QVERIFY(QCoro::waitFor(ReportModel::billTotal({.typeId = 4})).isEmpty());
        QVERIFY(toasts.texts().isEmpty());
        sb_->server().answerNext("GET", kBill, SandboxReply::refusal("统计服务繁忙"));
        QVERIFY(QCoro::waitFor(ReportModel::billTotal({.typeId = 4})).isEmpty());
        // The recorder has run since before the first call, so exactly one text here also shows
        // that the failure wasn't announced twice.
        QCOMPARE(toasts.texts(), QStringList{"统计服务繁忙"});
    }
};

KELVO_TEST_CLASS(TestReportModel);
#include "tst_report_model.moc"
