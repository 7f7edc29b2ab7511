/*
 * Runs the StockModel calls against a sandbox host and compares the recorded query, or the posted
 * body, with the expected one. Each test builds its own FirmHost, blocks on the coroutine with
 * QCoro::waitFor and only then reads what h.sb recorded, because the request exists only once the
 * call has run. Queries are compared as whole strings, so a missing, extra or reordered key fails.
 * Replies queued with answerNext provoke the empty and refused outcomes, which show in the
 * returned optional and in the toasts.
 */
#include "stock_report/stock_fixture.h"

#include "model/stock_model.h"
#include "support/test_registry.h"

using namespace stocktest;

// The stock report calls: what each sends, over HTTP to the sandbox, and what a
// refused or empty reply gives.
class TestStockModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A warehouse or class of 0 and an empty search send no key at all, while show_zero goes out
    // for true and false alike. The last row also fixes the order: whse_id, class_id, barcode.
    void listQuery_data() {
        QTest::addColumn<int>("classId");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<int>("whseId");
        QTest::addColumn<QString>("query");
        QTest::newRow("no filter") << 0 << "" << true << 0 << "page=1&page_size=40&show_zero=true&desc=id";
        QTest::newRow("zero off") << 0 << "" << false << 0 << "page=1&page_size=40&show_zero=false&desc=id";
        QTest::newRow("warehouse, class, search")
            << 12 << "T24" << true << 2 << "page=1&page_size=40&whse_id=2&class_id=12&barcode=T24&show_zero=true&desc=id";
    }
    void listQuery() {
        QFETCH(int, classId);
        QFETCH(QString, search);
        QFETCH(bool, zero);
        QFETCH(int, whseId);
        QFETCH(QString, query);
        FirmHost h;
        const auto rows = QCoro::waitFor(StockModel::loadStockList(classId, 1, 40, search, zero, "id", whseId));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/list")), query);
        // Rows are demanded only without class and warehouse; the filtered case checks the query
        // alone, so it does not depend on what the sandbox stocks.
        if (classId == 0 && whseId == 0)
            QVERIFY(!rows.isEmpty());
    }

    // The calls of the other stock reports send their keys as given, conditional keys only when they restrict.
    void otherQueries() {
        FirmHost h;
        QCoro::waitFor(StockModel::loadStockHistory(2051, 2, 20, 0));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/history")), "page=2&page_size=20&goods_id=2051");
        QCoro::waitFor(StockModel::loadStockHistory(2051, 1, 20, 3));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/history")), "page=1&page_size=20&goods_id=2051&whse_id=3");
        // Unlike whse_id, warn_type is sent even when empty.
        QCoro::waitFor(StockModel::getWarnList(1, 40, ""));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/warn")), "page=1&page_size=40&warn_type=");
        QCoro::waitFor(StockModel::getWarnList(1, 40, "upper", 2));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/warn")), "page=1&page_size=40&warn_type=upper&whse_id=2");
        // exp_state goes out even at 0, but empty texts are left out. In the next call the first
        // argument, "B1", becomes batch_str and the third becomes goods_str.
        QCoro::waitFor(StockModel::getBatchExpList("", 0, "", 1, 40, 0));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/batch_exp")), "page=1&page_size=40&exp_state=0");
        QCoro::waitFor(StockModel::getBatchExpList("B1", 1, "奶", 1, 20, 2));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/batch_exp")),
                 "page=1&page_size=20&exp_state=1&whse_id=2&goods_str=奶&batch_str=B1");
        // An empty serial number gives an empty list without any request. This has to be checked
        // before the SN1 call, which records one on the same path.
        QVERIFY(QCoro::waitFor(StockModel::snTrackList(1, 20, "")).isEmpty());
        QVERIFY(custtest::sent(h.sb, "GET", "bill/goods/sn_track").isEmpty());
        QCoro::waitFor(StockModel::snTrackList(1, 20, "SN1"));
        QCOMPARE(joined(lastQuery(h.sb, "bill/goods/sn_track")), "page=1&page_size=20&sn_code=SN1");
        // Times are written down to the millisecond, and grp_index=0 is sent although the caller
        // passes no such argument.
        const QDateTime start(QDate(2026, 11, 1), QTime(0, 0)), end(QDate(2026, 11, 30), QTime(23, 59, 59));
        QCoro::waitFor(StockModel::getGoodsJxcHistory(start, end, 2051, 1, 50));
        QCOMPARE(joined(lastQuery(h.sb, "report/goods_jxc/history")),
                 "page=1&page_size=50&start_time=2026-11-01 00:00:00.000&end_time=2026-11-30 23:59:59.000&id=2051&grp_index=0");
    }

    // The stock of one goods: the record; a reply without data an empty record; a refusal nothing, with the toast.
    void stockInfo() {
        FirmHost h;
        const std::optional<StockInfoData> info = QCoro::waitFor(StockModel::loadStockInfo(2051));
        QVERIFY(info && info->goodsId == 2051);
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/info")), "goods_id=2051");
        // The queued reply serves the next request on this path, so it must be set before the call
        // it is meant for.
        h.sb.server().answerNext("GET", "report/stock/info", SandboxReply::ok());
        const std::optional<StockInfoData> empty = QCoro::waitFor(StockModel::loadStockInfo(2051));
        // The optional is filled here although there is no goods, so a caller has to look at
        // goodsId as well as at the optional itself.
        QVERIFY(empty && !empty->goodsId && empty->whseList.isEmpty() && empty->sumQty == 0);
        h.sb.server().answerNext("GET", "report/stock/info", SandboxReply::refusal("库存查询失败"));
        QVERIFY(!QCoro::waitFor(StockModel::loadStockInfo(2051)));
        QVERIFY(h.toasted("库存查询失败"));
    }

    // The adjustment is posted with the signed-in staff member; the toast only when accepted.
    void adjustCost_data() {
        QTest::addColumn<int>("goodsId");
        QTest::addColumn<int>("whseId");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("toast");
        QTest::newRow("accepted") << 2051 << 1 << 12.5 << QString::fromUtf8(StockModel::kAdjusted);
        QTest::newRow("unknown goods") << 999999 << 1 << 12.5 << "货品不存在";
        QTest::newRow("warehouse without stock") << 2051 << 77 << 12.5 << "该仓库没有此货品的库存";
        QTest::newRow("price below 0") << 2051 << 1 << -1.0 << "成本单价无效";
    }
    void adjustCost() {
        QFETCH(int, goodsId);
        QFETCH(int, whseId);
        QFETCH(double, price);
        QFETCH(QString, toast);
        FirmHost h;
        QCoro::waitFor(StockModel::adjustCostPrice(goodsId, whseId, price));
        const auto sent = stafftest::bodies(h.sb, "POST", "bill/adjust_cost");
        // One post is expected for the refused rows too: a price of -1 still reaches the service,
        // which is what turns it down.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value("goods_id", 0), goodsId);
        QCOMPARE(sent.first().value("cost_price", 0.0), price);
        // The two fallbacks differ on purpose of the check: a body without owner_id reads as -1,
        // which cannot equal the 0 used when no owner is set.
        QCOMPARE(sent.first().value("owner_id", -1), Firm::data.ownerId.value_or(0));
        QVERIFY2(h.toasted(toast), qPrintable(h.toasts.texts().join("|")));
        if (toast != QString::fromUtf8(StockModel::kAdjusted))
            QVERIFY(!h.toasted(QString::fromUtf8(StockModel::kAdjusted)));
    }

    // A price that is not a number is refused by the service, whatever the client sends.
    void adjustCostRefusesText() {
        FirmHost h;
        // Goes through DioUtils directly because adjustCostPrice is given a number and could not
        // send the text "12.5". With toastFailure off, the refusal is read from the reply.
        FetchArgs post{.method = Method::POST,
                       .url = QStringLiteral("bill/adjust_cost"),
                       .postParam = Json{{"goods_id", 2051}, {"whse_id", 1}, {"cost_price", "12.5"}, {"owner_id", 1}},
                       .toastFailure = false};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(post)));
        QVERIFY(!reply.ok());
        QCOMPARE(reply.failureText(), QStringLiteral("成本单价无效"));
    }
};

KELVO_TEST_CLASS(TestStockModel);
#include "tst_stock_model.moc"
