/*
 * Drives the sales and collection trend page through a signed-in phone app whose server is a
 * sandbox, and checks both what the page asks for and what it shows. A test goes in through
 * open(), which clears the request log and taps the home chart, so the page's own first load is
 * request 1 in asked(). From there the tests press tabs, scroll or pull, and compare the queries,
 * the loaded rows, the curves and the totals. Canned, refused or delayed replies are queued on the
 * server before the action that will fetch them. The last test works on PagedQuery alone, without
 * page or server.
 */
#include "pages/report/sale_trend/sale_trend_detail_page.h"
#include "clock/clock.h"
#include "pages/report/sale_trend/sale_trend_page.h"
#include "phone_trend_fixture.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "util/paged_query.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QChart>
#include <QChartView>
#include <QScrollBar>
#include <QSplineSeries>

using namespace phonetrendtest;

namespace {

// Without a date the key is left out of the row altogether, rather than sent as null or as empty
// text. Rows share id 1, so tests tell them apart by date and amounts.
Json saleRow(const std::optional<QString> &date, double sale, double cash) {
    Json r{{"id", 1}, {"sale_total", sale}, {"cash_money", cash}};
    if (date)
        r["date"] = date->toStdString();
    return r;
}
// Rows run newest first, one day apart, with amounts that grow with the index: row 0 is 2023-05-31
// with 100 and 10, row 29 is 2023-05-02 with 129 and 39.
Json saleRows(int n) {
    Json rows = Json::array();
    for (int i = 0; i < n; ++i)
        rows.push_back(saleRow(QDate(2023, 5, 31).addDays(-i).toString(Qt::ISODate), 100 + i, 10 + i));
    return rows;
}

// Curve 0 holds the sales, curve 1 the collections. The result is null without a chart or for an
// index past the last series, so tests use it once rows are loaded.
QSplineSeries *curve(SaleTrendPage *page, int i) {
    return page->lineChart() ? qobject_cast<QSplineSeries *>(page->lineChart()->chart()->series().value(i)) : nullptr;
}

} // namespace

// The phone sales and collection trend page, opened from the home tab's chart, over the sandbox.
class TestPhoneSaleTrend : public QObject {
    Q_OBJECT

    std::unique_ptr<TrendPhone> h_;
    // Valid between init() and cleanup() of the running test.
    TrendPhone &h() { return *h_; }
    QList<SandboxRequest> asked() { return h().asked("home/block/sale_trend"); }

    // Returns the page with its first load behind it, or null if the home block, its chart or the
    // page does not appear. Tests count requests from here: one has been made when this returns,
    // so the next action is expected to bring the count to 2.
    SaleTrendPage *open() {
        if (!h().useBlocks({202}))
            return nullptr;
        auto *chart = h().block<BlockSaleTrend>();
        if (!chart)
            return nullptr;
        // Must come before the tap: cleared later, the log could lose the page's first request,
        // and not cleared at all it could hold requests made by the home tab.
        h().server().clearRequests();
        auto *card = chart->findChild<TapBox *>(QStringLiteral("trendCard"));
        // On the card's head, above the curves.
        h().tap(card, QPoint(card->width() / 2, 12));
        auto *page = waitForPage<SaleTrendPage>(*h().app);
        // A page that has not started loading is not loading either, so the wait also asks for a
        // request in the log.
        if (page)
            QTest::qWaitFor([this, page] { return !asked().isEmpty() && !page->paging().loading; }, kelvo::test::kPatienceMs);
        return page;
    }
    static void toEnd(SaleTrendPage *page) {
        // A scroll bar clamps its value to its range, so while the maximum is still 0 setting the
        // value would move nothing and no next page would be asked for.
        QScrollBar *bar = page->listView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
    }
    // Tab 0 is the days and tab 1 the months. Pressing the tab already shown loads again, which
    // the tests use to fetch a canned page of days.
    static void tabTo(SaleTrendPage *page, int tab) { drive::press(page->tabBar()->tabButtons().at(tab)); }

private Q_SLOTS:
    // Runs before each test function and each data row, so every case gets a new app and its own
    // request log. A failed sign-in here makes Qt Test skip the case.
    void init() {
        h_ = std::make_unique<TrendPhone>();
        QVERIFY(h_->signedIn);
    }
    void cleanup() { h_.reset(); }

    // Days by pages of 30 as scrolled: the totals are the loaded rows' and the
    // world's posted sales and money of those days; the newest day at the right.
    void daysPageByPage() {
        SaleTrendPage *page = open();
        QVERIFY(page);
        QCOMPARE(itemsOf(asked().first()), (QStringList{"date_type=day", "page=1", "page_size=30"}));
        QCOMPARE(page->loadedRows().size(), 30);
        QVERIFY(!page->paging().noMore);
        toEnd(page);
        QTRY_COMPARE(asked().size(), 2);
        QTRY_VERIFY(!page->paging().loading);
        QCOMPARE(itemsOf(asked().last()), (QStringList{"date_type=day", "page=2", "page_size=30"}));
        // Newest first and across both pages, while the curves run the other way: row i of these
        // 60 stands at x = 59 - i.
        const QList<SaleTrendData> rows = page->loadedRows();
        QCOMPARE(rows.size(), 60);
        double sales = 0, cash = 0;
        for (const SaleTrendData &r : rows) {
            sales += r.saleTotal.value_or(0);
            cash += r.cashMoney.value_or(0);
        }
        // Zero sums would let the comparisons below pass without proving anything.
        QVERIFY(sales > 0 && cash > 0);
        QVERIFY(nearMoney(page->salesTotal(), sales));
        const QDate today = Clock::today();
        QCOMPARE(rows.first().date.value_or(""), today.toString(Qt::ISODate));
        // Both ends count, so today and the 59 days before it are the 60 rows. The tolerance
        // allows a cent of rounding per row, 0.60 in all.
        QVERIFY(nearMoney(sales, h().postedSales(today.addDays(-59), today), 0.01 * 60));
        QVERIFY(nearMoney(cash, h().moneyIn(today.addDays(-59), today), 0.01 * 60));
        QCOMPARE(page->salesText()->text(), "累计销售\n┋" + roundToTotal(sales) + "┋");
        QCOMPARE(page->collectionsText()->text(), "累计回款\n┋" + roundToTotal(cash) + "┋");
        QCOMPARE(curve(page, 0)->count(), 60);
        // The newest row is the last point, x = 59; the line below checks the other end, where the
        // oldest row stands at x = 0.
        QCOMPARE(curve(page, 0)->at(59), QPointF(59, rows.first().saleTotal.value_or(0)));
        QCOMPARE(curve(page, 1)->at(0), QPointF(0, rows.last().cashMoney.value_or(0)));

        tabTo(page, 1);
        // Two requests for days and one for months. Checking the count along with the loading flag
        // keeps the wait from ending before the tap has asked anything.
        QTRY_VERIFY(asked().size() == 3 && !page->paging().loading);
        // The months start again at page 1, though two pages of days were loaded, and come 12 to a
        // page.
        QCOMPARE(itemsOf(asked().last()), (QStringList{"date_type=month", "page=1", "page_size=12"}));
        QCOMPARE(page->loadedRows().size(), 12);
        QCOMPARE(page->loadedRows().first().date.value_or(""), today.toString("yyyy-MM"));
    }

    // A short page is the last: "全部共29条数据", and the end of the list asks nothing more.
    void aShortPageIsTheLast_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("last");
        // The two cases stand on either side of the page size of 30: a full page may have a
        // successor, one row less may not.
        QTest::newRow("30") << 30 << false;
        QTest::newRow("29") << 29 << true;
    }
    void aShortPageIsTheLast() {
        QFETCH(int, rows);
        QFETCH(bool, last);
        SaleTrendPage *page = open();
        QVERIFY(page);
        // The page's own first load is already answered, so this reply goes to the request made by
        // the tab press below.
        h().server().answerNext("GET", "home/block/sale_trend", SandboxReply::ok(saleRows(rows)));
        tabTo(page, 0);
        QTRY_VERIFY(asked().size() == 2 && !page->paging().loading);
        QCOMPARE(page->loadedRows().size(), rows);
        QCOMPARE(page->paging().noMore, last);
        // The footer counts the rows loaded so far, so it reads 30 even when another page can
        // follow.
        QCOMPARE(page->footer()->text(), QStringLiteral("全部共%1条数据").arg(rows));
        toEnd(page);
        if (last) {
            // A count that has to stay at 2 would pass a retrying check at once, so the app is
            // left to settle first and a stray request has its chance to show.
            QVERIFY(TrendPhone::settled());
            QCOMPARE(asked().size(), 2);
        } else {
            QTRY_COMPARE(asked().size(), 3);
            QCOMPARE(asked().last().queryValue("page"), QStringLiteral("2"));
        }
    }

    // A month's amounts open its bills: sales "S", collections "P"; a row without date opens nothing.
    // Rows A, B, C: C at x = 0, A at x = 2.
    void amountsOpenTheirBills_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("type");
        QTest::newRow("sales") << "saleAmount" << "S";
        QTest::newRow("collections") << "cashAmount" << "P";
    }
    void amountsOpenTheirBills() {
        QFETCH(QString, amount);
        QFETCH(QString, type);
        // The page opens on the sandbox's days; the three canned rows replace them once the month
        // tab is pressed.
        SaleTrendPage *page = open();
        QVERIFY(page);
        h().server().answerNext("GET", "home/block/sale_trend",
                                SandboxReply::ok(Json::array({saleRow("2023-05", 300, 30), saleRow("2023-04", 200, 20),
                                                              saleRow(std::nullopt, 100, 10)})));
        tabTo(page, 1);
        QTRY_VERIFY(page->loadedRows().size() == 3 && !page->paging().loading);
        // The row without date still has its place on the curves: it came last, so it is the
        // leftmost point.
        QCOMPARE(curve(page, 0)->at(0), QPointF(0, 100));
        QCOMPARE(curve(page, 0)->at(2), QPointF(2, 300));
        QCOMPARE(curve(page, 1)->at(2), QPointF(2, 30));
        // List rows keep the reply's order, unlike the curves: row 2 is the one without date, row
        // 0 is 2023-05. Its widget may not exist yet when the load ends, hence the wait.
        QTRY_VERIFY(page->listView()->rowWidget(2));
        drive::press(page->listView()->rowWidget(2)->findChild<TapBox *>(amount));
        QVERIFY(TrendPhone::settled());
        // One more turn of the event loop, so that a page opened late would be seen by the next
        // check.
        QTest::qWait(0);
        QVERIFY(!h().app->page<SaleTrendDetailPage>());
        drive::press(page->listView()->rowWidget(0)->findChild<TapBox *>(amount));
        auto *bills = waitForPage<SaleTrendDetailPage>(*h().app);
        QVERIFY(bills);
        // The month "2023-05" becomes the whole of May, from the first second of the 1st to the
        // last second of the 31st.
        QCOMPARE(bills->startTime(), QDateTime(QDate(2023, 5, 1), QTime(0, 0)));
        QCOMPARE(bills->endTime(), QDateTime(QDate(2023, 5, 31), QTime(23, 59, 59)));
        QCOMPARE(bills->type(), type);
    }

    // A pull from the top of the list reloads page 1 of the kind shown.
    void aPullReloads() {
        SaleTrendPage *page = open();
        QVERIFY(page);
        QWidget *view = page->listView()->viewport();
        const QPoint from(view->width() / 2, 10);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(0, 50));
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(0, 100));
        QTRY_COMPARE(asked().size(), 2);
        QCOMPARE(itemsOf(asked().last()), (QStringList{"date_type=day", "page=1", "page_size=30"}));
        QTRY_VERIFY(!page->paging().loading);
        QCOMPARE(page->loadedRows().size(), 30);
    }

    // A refused trend: totals 0, no curves, nothing more to ask.
    void aRefusalShowsNothing() {
        SaleTrendPage *page = open();
        QVERIFY(page);
        h().server().answerNext("GET", "home/block/sale_trend", SandboxReply::refusal("统计服务繁忙"));
        tabTo(page, 1);
        QTRY_VERIFY(h().toasts().texts().contains("统计服务繁忙"));
        QTRY_VERIFY(!page->paging().loading);
        QVERIFY(page->loadedRows().isEmpty());
        QCOMPARE(page->salesTotal(), 0.0);
        QCOMPARE(page->salesText()->text(), "累计销售\n┋" + roundToTotal(0) + "┋");
        QVERIFY(!page->lineChart());
        QVERIFY(page->paging().noMore);
    }

    // "月" while the days are held back: the months come after them, the days add nothing
    // (the tap used to be ignored, leaving days under "月").
    void monthsDuringADayLoad() {
        SaleTrendPage *page = open();
        QVERIFY(page);
        h().server().delayNext("GET", "home/block/sale_trend", 600);
        tabTo(page, 0);
        // The second press has to fall inside the running load; without this check the test could
        // pass on two loads that simply followed one another.
        QTRY_VERIFY(asked().size() == 2 && page->paging().loading);
        tabTo(page, 1);
        QVERIFY(TrendPhone::settled());
        QTRY_VERIFY(asked().size() == 3 && !page->paging().loading);
        QCOMPARE(itemsOf(asked().last()), (QStringList{"date_type=month", "page=1", "page_size=12"}));
        QCOMPARE(page->periodKind(), QStringLiteral("month"));
        QCOMPARE(page->loadedRows().size(), 12);
        // A month such as "2023-05" has 7 characters, a day such as "2023-05-31" has 10, so one
        // leftover day among the rows would be caught.
        for (const SaleTrendData &r : page->loadedRows())
            QCOMPARE(r.date.value_or("").size(), 7);
        QCOMPARE(curve(page, 0)->count(), 12);
    }

    // The hand-kept paging: one load at a time, a reload waits and drops the running reply.
    void pagedQuery() {
        PagedQuery p;
        p.pageSize = 30;
        QVERIFY(p.start(true));
        QCOMPARE(p.page, 1);
        QVERIFY(!p.start(false)); // one load at a time
        // The stamp is taken when a request goes out and compared when its reply arrives; a reload
        // asked for in between makes it stale.
        const int first = p.stamp();
        QVERIFY(p.current(first));
        p.took(30);
        QVERIFY(!p.finish());
        QCOMPARE(p.page, 2);
        QVERIFY(!p.noMore && !p.loading);
        QVERIFY(p.start(false));
        const int second = p.stamp();
        QVERIFY(!p.start(true)); // queued
        QVERIFY(!p.current(second)); // the running reply is dropped
        // took() is skipped for the dropped reply, but finish() is still needed: it is what lets
        // the queued reload go. That reload is already loading when it returns, so no start()
        // follows.
        QVERIFY(p.finish()); // the queued reload runs now, from page 1
        QCOMPARE(p.page, 1);
        QVERIFY(p.loading);
        // 29 rows against a page size of 30 mark the end, as in aShortPageIsTheLast().
        p.took(29);
        QVERIFY(!p.finish());
        QVERIFY(p.noMore);
        QVERIFY(!p.start(false)); // past the last page
        // A reload is allowed past the end, and clears the mark that refused the next page just
        // before.
        QVERIFY(p.start(true));
        QCOMPARE(p.page, 1);
        QVERIFY(!p.noMore);
    }
};

KELVO_TEST_CLASS(TestPhoneSaleTrend);
#include "tst_phone_sale_trend.moc"
