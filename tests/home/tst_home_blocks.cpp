/*
 * Checks the arithmetic behind the home blocks on fixed data, then drives the blocks themselves in
 * a signed-in app against a sandbox server. The first class calls plain functions with tables of
 * rows and needs neither app nor server. The second builds a new sandbox and app before each test,
 * puts chosen blocks up, presses and pulls, and compares what they show with the sandbox's store
 * and the requests it has seen. Replies and repaints come after the press that causes them, so
 * results are awaited with QTRY macros or short waits before plain comparisons rely on them.
 */
#include "forms/report/finance/sale_trend_form.h"
#include "clock/clock.h"
#include "pages/report/sale_trend/sale_trend_detail_page.h"
#include "forms/home/block/block_rank.h"
#include "forms/report/stock/stock_query_form.h"
#include "forms/report/goods/goods_total_info_form.h"
#include "forms/report/goods/goods_total_list_form.h"
#include "forms/home/block/block_sale.h"
#include "forms/home/block/block_stock.h"
#include "forms/home/right_block_widget.h"
#include "block_harness.h"
#include "home_fixture.h"
#include "sandbox_money.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/floating_window.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/number_animation.h"
#include "widgets/text/super_rich_text.h"

#include <QChartView>
#include <QDir>
#include <QScrollArea>
#include <QSplineSeries>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>

// The figures the blocks work out of their replies.
class TestBlockFigures : public QObject {
    Q_OBJECT

    static SaleTrendData point(double sale, double cash) {
        // Sets just the two fields the chart sums and draws; the others keep their defaults.
        SaleTrendData d;
        d.saleTotal = sale;
        d.cashMoney = cash;
        return d;
    }

private Q_SLOTS:
    // The bound a fifth above the data when it covers them, else the next ten beyond.
    void trendBounds_data() {
        QTest::addColumn<double>("highest");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("bottom");
        // The expected values fit a fifth added and then cut to a whole ten: 95 becomes 114 and so
        // 110, -25 becomes -30 and stays there.
        QTest::newRow("95 and -25") << 95.0 << 110.0 << -25.0 << -30.0;
        // 30 becomes 36, cut to 30, which still covers the data because a point may lie on the
        // bound itself.
        QTest::newRow("30 and 0") << 30.0 << 30.0 << 0.0 << 0.0;
        // Here the cut value falls short: 8.33 grows to just under 10 and is cut to 0, so the next
        // ten beyond the data, 10, is taken. -5 goes the same way, through -6 and 0 to -10.
        QTest::newRow("8.33 and -5") << 8.33 << 10.0 << -5.0 << -10.0;
        QTest::newRow("nothing yet") << 1.0 << 10.0 << 0.0 << 0.0;
        QTest::newRow("10 and -10") << 10.0 << 10.0 << -10.0 << -10.0;
        // The two bounds are worked out apart: 1234.5 grows to 1481.4 and is cut to 1480, while
        // the small -0.5 still needs a full ten below zero.
        QTest::newRow("1234.5") << 1234.5 << 1480.0 << -0.5 << -10.0;
    }
    void trendBounds() {
        QFETCH(double, highest);
        QFETCH(double, lowest);
        // QTEST fetches the expected value from the named column of the current row, which is why
        // "top" and "bottom" are not fetched above.
        QTEST(SaleTrendAxis::top(highest), "top");
        QTEST(SaleTrendAxis::bottom(lowest), "bottom");
    }

    // Newest first in the reply, drawn from x = 0 at the oldest end; sums of both.
    void trendChart() {
        // The sums are 40 + 5 + 95 = 140 and 10 - 3 + 0 = 7. The bounds span both series: the top
        // 110 comes from the sale of 95, the bottom -10 from the receipt of -3.
        const auto c = saleTrendChart({point(40, 10), point(5, -3), point(95, 0)});
        QCOMPARE(c.saleSum, 140.0);
        QCOMPARE(c.cashSum, 7.0);
        QCOMPARE(c.highest, 110.0);
        QCOMPARE(c.lowest, -10.0);
        // The reply's last point, 95, lands on x = 0 and its first, 40, on x = 2. Both series must
        // be turned round alike, or a day's sale and receipt would stand at different x.
        QCOMPARE(c.sales, (QList<QPointF>{{0, 95}, {1, 5}, {2, 40}}));
        QCOMPARE(c.receipts, (QList<QPointF>{{0, 0}, {1, -3}, {2, 10}}));
        // An empty reply must still give the axis a height, so the bounds are 10 and 0, the same
        // as in the "nothing yet" row above.
        const auto empty = saleTrendChart({});
        QVERIFY(empty.sales.isEmpty() && empty.receipts.isEmpty());
        QCOMPARE(empty.saleSum, 0.0);
        QCOMPARE(empty.highest, 10.0);
        QCOMPARE(empty.lowest, 0.0);
    }

    // Grouped by class or warehouse, of value or quantity; largest first, ten kept.
    void stockGrouping_data() {
        QTest::addColumn<QString>("totalType");
        QTest::addColumn<QString>("classType");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("total");
        // The three rows share classes and warehouses, so each case adds up differently: by class
        // 衣 has 10 + 30 = 40 against 70 for 裤, while by quantity 衣 leads with 3 + 2 = 5 against 2.
        QTest::newRow("amount by class") << "total" << "class" << 3 << QStringList{"裤", "衣"} << QList<double>{70, 40} << 110.0;
        QTest::newRow("quantity by class") << "qty" << "class" << 3 << QStringList{"衣", "裤"} << QList<double>{5, 2} << 7.0;
        QTest::newRow("amount by warehouse") << "total" << "stock" << 3 << QStringList{"总仓", "分仓"} << QList<double>{80, 30} << 110.0;
        QStringList twelve;
        QList<double> top;
        // Builds the ten groups expected to survive, 12 down to 3, already in the order of the
        // result.
        for (int i = 12; i >= 3; --i) {
            twelve << QStringLiteral("类%1").arg(i);
            top << double(i);
        }
        // The total of 78 is the sum of 1 to 12, so it still counts the two groups dropped from
        // the list; the ten that are kept add up to only 75.
        QTest::newRow("twelve classes") << "total" << "class" << 12 << twelve << top << 78.0;
        QTest::newRow("no rows") << "total" << "class" << 0 << QStringList{} << QList<double>{} << 0.0;
    }
    void stockGrouping() {
        QFETCH(QString, totalType);
        QFETCH(QString, classType);
        QFETCH(int, rowCount);
        auto row = [](const QString &cls, const QString &whse, double qty, double total) {
            StockRatioData r;
            r.className = cls;
            r.whseName = whse;
            r.stockQty = qty;
            r.stockTotal = total;
            return r;
        };
        QList<StockRatioData> rows;
        // The row count also picks the data: 3 means the mixed rows, 12 the numbered classes built
        // by the loop below, and 0 leaves the list empty.
        if (rowCount == 3)
            rows = {row("衣", "总仓", 3, 10), row("裤", "总仓", 2, 70), row("衣", "分仓", 2, 30)};
        // Appended smallest first, so the expected order can only come from sorting and not from
        // the order of the input.
        for (int i = 1; i <= 12 && rowCount == 12; ++i)
            rows.append(row(QStringLiteral("类%1").arg(i), "总仓", 1, i));
        // Names and values are taken apart below because the table holds them as two lists;
        // comparing both in order also checks the sorting.
        const StockGrouping g = groupStockRows(rows, totalType, classType);
        QStringList names;
        QList<double> values;
        for (const StockGroup &x : g.groups) {
            names << x.name;
            values << x.value;
        }
        QTEST(names, "names");
        QTEST(values, "values");
        QTEST(g.total, "total");
    }

    // The requested period's days up to today: never days of another period.
    void performanceBarDays_data() {
        QTest::addColumn<QDateTime>("begin");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<int>("count");
        QTest::addColumn<QDate>("first");
        const QTime last(23, 59, 59);
        // Begin and end days both count, although the begin time is the last second of its day: 26
        // days of February 2024, a leap year, and 5 of March make 31.
        QTest::newRow("the last 30 days") << QDateTime(QDate(2024, 2, 4), last) << QDateTime(QDate(2024, 3, 5), last)
                                         << 31 << QDate(2024, 2, 4);
        // The period runs to the 31st, but the bars stop at the day passed as today, the 5th.
        QTest::newRow("月 on the 5th") << QDateTime(QDate(2024, 3, 1), QTime(0, 0)) << QDateTime(QDate(2024, 3, 31), last)
                                      << 5 << QDate(2024, 3, 1);
        // 31 days of January, 29 of February and 5 of March make 65.
        QTest::newRow("季 in its third month") << QDateTime(QDate(2024, 1, 1), QTime(0, 0))
                                              << QDateTime(QDate(2024, 3, 31), last) << 65 << QDate(2024, 1, 1);
        // The period ended before today, so its own end is the limit and all 31 days appear.
        QTest::newRow("a past month") << QDateTime(QDate(2024, 1, 1), QTime(0, 0)) << QDateTime(QDate(2024, 1, 31), last)
                                     << 31 << QDate(2024, 1, 1);
    }
    void performanceBarDays() {
        QFETCH(QDateTime, begin);
        QFETCH(QDateTime, end);
        // Today is passed in as a fixed date, which keeps the expected counts independent of the
        // day the test runs. With no entries each bar is zero, and so are both extremes.
        const auto b = performanceBars(begin, end, QDate(2024, 3, 5), {});
        // The cast gives the size the type of the "count" column, which QTEST needs. A wrong count
        // ends the test here, before first() and last() could meet an empty list.
        QTEST(int(b.bars.size()), "count");
        QTEST(b.bars.first().day, "first");
        QVERIFY(b.bars.last().day <= QDate(2024, 3, 5));
        QCOMPARE(b.highest, 0.0);
        QCOMPARE(b.lowest, 0.0);
    }
    // The first entry of a day counts; entries outside the days add to none.
    void performanceBarTotals() {
        auto entry = [](const char *date, double total) {
            MyPerformanceDataSaleList e;
            e.date = QString::fromUtf8(date);
            e.total = total;
            // The entries are optional, as the empty one passed below shows.
            return Opt<MyPerformanceDataSaleList>(e);
        };
        // Five bars, March 1 to 5, so index 1 is the 2nd and index 3 the 4th. The list holds a
        // second entry for the 2nd, one from February and an empty one, none of which may change a
        // bar.
        const auto b = performanceBars(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)),
                                       QDate(2024, 3, 5),
                                       {entry("2024-03-02", 120), entry("2024-03-02", 999), entry("2024-03-04", -20),
                                        entry("2024-02-28", 500), std::nullopt});
        QCOMPARE(b.bars.size(), 5);
        QCOMPARE(b.bars[1].total, 120.0);
        QCOMPARE(b.bars[3].total, -20.0);
        QCOMPARE(b.bars[0].total, 0.0);
        // Neither the repeated 999 nor the 500 of February may reach the extremes, or the bars
        // would be scaled to figures that are not drawn.
        QCOMPARE(b.highest, 120.0);
        QCOMPARE(b.lowest, -20.0);
    }
};

// The blocks on the home tab after a real sign-in, driven against the sandbox.
class TestHomeBlocks : public hometest::BlockHarness {
    Q_OBJECT



    template <class T>
    static T *named(QWidget *in, const char *name) {
        // Searches all levels below the widget, by object name and type together, and gives null
        // when nothing matches both.
        return in->findChild<T *>(QString::fromUtf8(name));
    }
    static QString textOf(QWidget *in, const char *name) {
        // The name may belong to the text itself or to a box around it, such as the tappable
        // "saleReceipts"; in a box the first text found counts. With neither, the result is an
        // empty string, so a comparison fails instead of crashing.
        auto *t = named<SuperRichText>(in, name);
        if (!t)
            if (auto *box = named<QWidget>(in, name))
                t = box->findChild<SuperRichText *>();
        return t ? t->text() : QString();
    }
    // A receipt of the default customer into the cash account.
    bool postReceipt(double money) {
        // The subject line must carry the same money as the bill's totals. Type 14 and today's
        // date are what storeReceipts() filters on, so the posted receipt shows up in its count.
        nlohmann::ordered_json body{
            {"type_id", 14}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
            {"tp_id", 2}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", money}, {"total", money},
            {"subject", nlohmann::ordered_json::array({{{"name", "现金"}, {"code", "1001"}, {"money", money}, {"link_id", 1}}})}};
        FetchArgs args{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = std::move(body)};
        // Waits for the reply, so once this returns true the server has answered and a following
        // pull can ask for the new figures.
        return QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args))).ok();
    }
    // Today's receipts as the store holds them: bills and money.
    std::pair<int, double> storeReceipts() const {
        // One bill may make several money moves: the set counts it once, while the money of each
        // move is added.
        QSet<int> bills;
        double money = 0;
        const QString today = Clock::today().toString(Qt::ISODate);
        for (const SandboxMoneyMove &m : SandboxWorld::of(sb->server()).money().moves())
            if (m.typeId == 14 && m.date == today) {
                bills.insert(m.billId);
                money += m.money;
            }
        return {int(bills.size()), money};
    }
    // Counts the bills of type 4 dated today whose status is at least 1. A bill lacking one of
    // these fields gets a default that does not match. Only the first ten characters of the date
    // are compared, so a time after the day does no harm.
    int storeSaleCount() const {
        int n = 0;
        const QString today = Clock::today().toString(Qt::ISODate);
        for (const auto &b : SandboxBills::of(sb->server()).stored())
            if (b.value("type_id", 0) == 4 && b.value("status", 0) >= 1
                && QString::fromStdString(b.value("date", std::string())).left(10) == today)
                ++n;
        return n;
    }
    // The cast is unchecked and relies on chartView() returning a QChartView.
    static QChart *chartOf(BlockSaleTrend *t) { return static_cast<QChartView *>(t->chartView())->chart(); }

private Q_SLOTS:
    void initTestCase() { QCoro::waitFor(ENV::initEnvironment()); }
    void init() {
        // The sandbox has to stand before the app, which signs in against it.
        sb = std::make_unique<TestSandbox>();
        // This figure outlives a block and is where the next one starts counting, so a value left
        // by an earlier test would show in this one.
        Firm::foreSaleData = {};
        // Written before the app is built so that the column starts at a known width.
        SpUtil::putDouble(QStringLiteral("mainFormRightWidth"), 300);
        app = std::make_unique<hometest::SignedInApp>();
        QVERIFY(app->signIn());
    }
    void cleanup() { stop(); }

    // Today's figures come from the store; a posted sale and receipt show
    // after the pull; after "刷新" the new block counts on from them.
    void saleFollowsTheStore() {
        useBlocks({101});
        auto *sale = block<BlockSale>();
        QVERIFY(sale);
        QTRY_VERIFY(sale->saleData().total.has_value());
        // The copy of the requests gives both the query to inspect and the number of loads from
        // which the pull is counted.
        const auto asked = seen("home/block/sale");
        for (const auto &[key, value] : asked.last().query)
            QVERIFY2(key == "sign" || key == "timestamp", qPrintable(key)); // no query of its own
        const int loads = int(asked.size());
        // Read from the store rather than written down as a number, so the test holds whatever
        // sales the sandbox starts with.
        const double before = hometest::todayTotal(sb->server(), 4);
        QCOMPARE(sale->saleData().total.value_or(-1), before);
        // The counter runs up to its value, so its text is awaited even though the data is already
        // there.
        QTRY_COMPARE(sale->counter()->shownText(), NumberAnimation::fixed2(before));

        QVERIFY(hometest::postSale(sb->server(), 321.5));
        QVERIFY(postReceipt(200));
        pull();
        // Exactly one more request: a pull that loaded twice or not at all would fail here.
        QTRY_COMPARE(seen("home/block/sale").size(), loads + 1);
        const auto [backCount, backMoney] = storeReceipts();
        QTRY_COMPARE(sale->saleData().total.value_or(-1), before + 321.5);
        QTRY_COMPARE(sale->counter()->shownText(), NumberAnimation::fixed2(before + 321.5));
        QCOMPARE(textOf(sale, "saleCount"), QStringLiteral("元，共 %1 笔").arg(storeSaleCount()));
        QCOMPARE(textOf(sale, "saleReceipts"), QStringLiteral("销售回款共 %1 笔，合计 %2 元")
                                                   .arg(backCount)
                                                   .arg(roundToTotal(backMoney)));
        // Makes sure the receipt posted above is in the store's sum, otherwise the text could
        // agree with a store that never took it.
        QVERIFY(backMoney >= 200);
        QTRY_COMPARE(Firm::foreSaleData.total.value_or(0), before + 321.5);

        // The column's "刷新" builds the block anew: it starts where the last one ended.
        QPointer<BlockSale> old(sale);
        // The QPointer turns null once the old block is deleted, so the wait below ends only when
        // the old one is gone and a new one can be found.
        press(main()->rightBlocks()->refreshButton());
        QTRY_VERIFY(!old && block<BlockSale>());
        auto *fresh = block<BlockSale>();
        // Compared without waiting for a count: the new block has to stand at the old total
        // already, not climb to it from zero.
        QCOMPARE(fresh->counter()->shownValue(), before + 321.5);
    }

    // A refusal keeps what the block shows.
    void saleKeepsOnFailure() {
        useBlocks({101, 202});
        auto *sale = block<BlockSale>();
        auto *trend = block<BlockSaleTrend>();
        QTRY_VERIFY(sale->saleData().total.has_value() && trend->chartData().has_value());
        // Both figures are copied before the pull, since the block's own data is what the refusal
        // might change.
        const double shown = *sale->saleData().total;
        const double sum = trend->chartData()->saleSum;
        sb->server().answerNext("GET", "home/block/sale", SandboxReply::refusal("统计服务繁忙"));
        sb->server().answerNext("GET", "home/block/sale_trend", SandboxReply::refusal("统计服务繁忙"));
        pull();
        // The second request is the pull's. The short wait after it leaves time for the refusal to
        // be handled; without it the old figures would match simply because nothing had arrived
        // yet.
        QTRY_COMPARE(seen("home/block/sale_trend").size(), 2);
        QTest::qWait(50);
        QTRY_COMPARE(*sale->saleData().total, shown);
        QCOMPARE(trend->chartData()->saleSum, sum);
    }

    // Each tab asks for its kind and shows it; a late reply of the earlier tab is dropped.
    void trendTabs() {
        useBlocks({202});
        auto *trend = block<BlockSaleTrend>();
        QTRY_VERIFY(trend->chartData().has_value());
        auto first = seen("home/block/sale_trend").last();
        QCOMPARE(first.queryValue("date_type"), QStringLiteral("day"));
        QCOMPARE(first.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(first.queryValue("page_size"), QStringLiteral("30"));
        QCOMPARE(chartOf(trend)->series().size(), 2);
        QCOMPARE(static_cast<QSplineSeries *>(chartOf(trend)->series().first())->count(), 30);

        press(trend->tabs()->tabButtons().at(1));
        QTRY_COMPARE(seen("home/block/sale_trend").last().queryValue("date_type"), QStringLiteral("month"));
        QCOMPARE(seen("home/block/sale_trend").last().queryValue("page_size"), QStringLiteral("12"));
        // The 12 months must replace the 30 days; the series count checked next would grow if new
        // lines were added beside the old ones.
        QTRY_COMPARE(static_cast<QSplineSeries *>(chartOf(trend)->series().first())->count(), 12);
        QCOMPARE(chartOf(trend)->series().size(), 2);
        const auto c = *trend->chartData();
        auto *axis = static_cast<QValueAxis *>(chartOf(trend)->axes(Qt::Vertical).first());
        QCOMPARE(axis->max(), c.highest);
        // Sales and receipts share one axis, so the points of both must lie within the same
        // bounds.
        for (const QPointF &p : c.sales + c.receipts)
            QVERIFY(p.y() <= c.highest && p.y() >= c.lowest);
        QCOMPARE(textOf(trend, "trendSaleSum"), roundToTotal(c.saleSum));

        // "月" delayed, then "日": the day reply stays.
        press(trend->tabs()->tabButtons().at(0));
        QTRY_COMPARE(static_cast<QSplineSeries *>(chartOf(trend)->series().first())->count(), 30);
        // Holds back the reply to the next trend request, which is the "月" press that follows.
        sb->server().delayNext("GET", "home/block/sale_trend", 600);
        const int before = int(seen("home/block/sale_trend").size());
        press(trend->tabs()->tabButtons().at(1));
        // Lets the "月" request leave first, so that it and not the "日" request takes the delay.
        QTest::qWait(50);
        press(trend->tabs()->tabButtons().at(0));
        QTRY_COMPARE(seen("home/block/sale_trend").size(), before + 2);
        // Longer than the 600 ms delay, so the late month reply has had time to arrive; if it were
        // not dropped, the chart would now have 12 points instead of 30.
        QTest::qWait(800);
        QTRY_COMPARE(trend->kind(), QStringLiteral("day"));
        QCOMPARE(static_cast<QSplineSeries *>(chartOf(trend)->series().first())->count(), 30);

        // The pull reloads the kind last chosen.
        press(trend->tabs()->tabButtons().at(1));
        QTRY_COMPARE(trend->kind(), QStringLiteral("month"));
        pull();
        // Counted from before the delayed press: "月", "日", "月" again and the pull make four.
        QTRY_COMPARE(seen("home/block/sale_trend").size(), before + 4);
        QCOMPARE(seen("home/block/sale_trend").last().queryValue("date_type"), QStringLiteral("month"));
    }

    // What each tap opens: the tab's title picks the module, the stand-in its arguments.
    void taps() {
        useBlocks({101, 202});
        auto *sale = block<BlockSale>();
        auto *trend = block<BlockSaleTrend>();
        QTRY_VERIFY(sale->saleData().total.has_value() && trend->chartData().has_value());

        auto *saleCard = named<TapBox>(sale, "saleCard");
        // The press has to reach the card through the widgets lying on its face.
        QVERIFY(facePassesPresses(saleCard));
        press(saleCard);
        // The home tab is the first, so the opened report is number two at index 1.
        QTRY_COMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->tabText(1), QStringLiteral("销售汇总"));
        auto *list = qobject_cast<GoodsTotalListForm *>(tabs()->page(1));
        QVERIFY(list);
        QCOMPARE(list->totalType(), QStringLiteral("销售"));
        QCOMPARE(list->model().drawerData.startTime, std::optional(QDateTime(Clock::today(), QTime(0, 0))));
        // The form holds the whole day to its last second, while the request checked below carries
        // only the date for both ends.
        QCOMPARE(list->model().drawerData.endTime, std::optional(QDateTime(Clock::today(), QTime(23, 59, 59))));
        const QString today = Clock::today().toString(Qt::ISODate);
        QTRY_VERIFY(!seen("report/goods_sale/list").isEmpty());
        QCOMPARE(seen("report/goods_sale/list").last().queryValue("start_time"), today);
        QCOMPARE(seen("report/goods_sale/list").last().queryValue("end_time"), today);

        press(named<TapBox>(trend, "trendCard"));
        QTRY_COMPARE(tabs()->count(), 3);
        QCOMPARE(tabs()->tabText(2), QStringLiteral("销售趋势"));
        QVERIFY(qobject_cast<SaleTrendForm *>(tabs()->page(2)));

        // The reports opened above took the front, so the home tab is brought back before its
        // block is pressed again.
        tabs()->setCurrentIndex(0);
        press(named<TapBox>(sale, "saleReceipts"));
        auto *detail = waitForForm<SaleTrendDetailPage>();
        QVERIFY(detail);
        QCOMPARE(detail->startTime(), QDateTime(Clock::today(), QTime(0, 0)));
        QCOMPARE(detail->endTime(), QDateTime(Clock::today(), QTime(23, 59, 59)));
        QCOMPARE(detail->type(), QStringLiteral("P"));
    }

    // The rank follows the store and its tab; rows and "更多" open the goods reports.
    void goodsRank() {
        useBlocks({201});
        auto *rank = block<BlockGoodsRank>();
        QTRY_VERIFY(!rank->rows().isEmpty());
        QCOMPARE(seen("home/block/goods_rank").last().queryValue("rank_type"), QStringLiteral("total"));
        // Comparing each row with the one before it is enough to prove the whole list is in
        // falling order.
        for (int i = 1; i < rank->rows().size(); ++i)
            QVERIFY(rank->rows()[i - 1].total.value_or(0) >= rank->rows()[i].total.value_or(0));
        QCOMPARE(rank->findChildren<TapBox *>(QStringLiteral("rankRow")).size(), rank->rows().size());

        // A big sale of the last goods puts it first.
        QVERIFY(hometest::postSale(sb->server(), 999999));
        pull();
        // The last goods of the store's list is the one expected to lead after the sale; its id is
        // read from the store, so the test does not depend on the sandbox's goods.
        const int lastGoods = SandboxWorld::of(sb->server()).goods().all().back().at("id").get<int>();
        QTRY_COMPARE(rank->rows().value(0).id.value_or(0), lastGoods);

        press(rank->tabs()->tabButtons().at(1));
        QTRY_COMPARE(rank->kind(), QStringLiteral("qty"));
        QTRY_COMPARE(seen("home/block/goods_rank").last().queryValue("rank_type"), QStringLiteral("qty"));
        pull();
        // The first load, the pull after the sale, the tab and this pull make four; the last must
        // still ask for the chosen kind.
        QTRY_COMPARE(seen("home/block/goods_rank").size(), 4);
        QCOMPARE(seen("home/block/goods_rank").last().queryValue("rank_type"), QStringLiteral("qty"));

        // The rows are built anew after a reload, so a row is awaited before it is looked up and
        // pressed.
        QTRY_VERIFY(!rank->findChildren<TapBox *>(QStringLiteral("rankRow")).isEmpty());
        // A copy, because the block may replace its rows while the report opens and the checks
        // below still need this one.
        const GoodsRankData first = rank->rows().first();
        press(rank->findChildren<TapBox *>(QStringLiteral("rankRow")).first());
        QTRY_COMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->tabText(1), first.name.value_or("") + QStringLiteral("销售详情"));
        auto *info = qobject_cast<GoodsTotalInfoForm *>(tabs()->page(1));
        QVERIFY(info);
        QCOMPARE(info->args().goodsId, first.id.value_or(-1));
        QCOMPARE(info->args().totalType, QStringLiteral("销售"));
        QVERIFY(!info->args().startTime && !info->args().endTime);
        QTRY_VERIFY(!seen("report/goods_sale/info").isEmpty());
        // Without a period the two times are left out of the query altogether, not sent as empty
        // values.
        QVERIFY(!seen("report/goods_sale/info").last().hasQuery("start_time"));
        QVERIFY(!seen("report/goods_sale/info").last().hasQuery("end_time"));
        QCOMPARE(seen("report/goods_sale/info").last().queryValue("goods_id"), QString::number(first.id.value_or(-1)));
        tabs()->setCurrentIndex(0);
        press(rank->findChild<TapBox *>(QStringLiteral("rankMore")));
        QTRY_COMPARE(tabs()->count(), 3);
        QCOMPARE(tabs()->tabText(2), QStringLiteral("销售汇总"));
        auto *all = qobject_cast<GoodsTotalListForm *>(tabs()->page(2));
        QVERIFY(all);
        QCOMPARE(all->totalType(), QStringLiteral("销售"));
        QVERIFY(!all->model().drawerData.startTime && !all->model().drawerData.endTime);
    }

    // Every figure of the rank stands whole on one line at the window's
    // default size, a long amount with its cents among them.
    void rankFiguresStayOnOneLine() {
        useBlocks({201});
        auto *rank = block<BlockGoodsRank>();
        QTRY_VERIFY(!rank->rows().isEmpty());
        QVERIFY(hometest::postSale(sb->server(), 10084123.25));
        pull();
        const int lastGoods = SandboxWorld::of(sb->server()).goods().all().back().at("id").get<int>();
        QTRY_COMPARE(rank->rows().value(0).id.value_or(0), lastGoods);
        QTRY_VERIFY(!rank->findChildren<SuperRichText *>(QStringLiteral("rankFigure")).isEmpty());
        QTest::qWaitForWindowExposed(rank->window());
        // Carries out the pending layout at once, so the lines are measured at the figures' final
        // width.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QList<SuperRichText *> figures = rank->findChildren<SuperRichText *>(QStringLiteral("rankFigure"));
        // Each row has two figures.
        QCOMPARE(figures.size(), 2 * rank->rows().size());
        // Rebuilt rows are shown a turn after they are laid in.
        QTRY_VERIFY(std::all_of(figures.begin(), figures.end(), [](SuperRichText *f) { return f->isVisible(); }));
        // The visible lines must be a single one equal to the full text, which catches both a
        // wrapped and a shortened figure.
        for (SuperRichText *f : figures)
            QCOMPARE(f->visibleLines(), QStringList{f->text()});
        const QString amount = doubleToStr(rank->rows().first().total.value_or(0));
        // 10084123.25 has 11 characters, so a shorter text would mean the cents were lost. Earlier
        // sales of the same goods can only add to it, hence "at least".
        QVERIFY(amount.size() >= 11);
        QVERIFY(std::any_of(figures.begin(), figures.end(), [&](SuperRichText *f) { return f->text() == amount; }));
    }

    // The own sales: the last 30 days at start, then the calendar month and quarter.
    void myPerformance() {
        useBlocks({212});
        auto *perf = block<BlockMyPerformance>();
        QTRY_VERIFY(perf->sumTotal().has_value());
        const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
        const QDate today = Clock::today();
        auto asked = seen("home/block/my_performance").last();
        // Going back 30 days and counting both ends gives the 31 bars checked below. The request
        // already says "month", although the range is not a calendar month.
        QCOMPARE(asked.queryValue("begin_date"), QDateTime(today.addDays(-30), QTime(23, 59, 59)).toString(fmt));
        QCOMPARE(asked.queryValue("end_date"), QDateTime(today, QTime(23, 59, 59)).toString(fmt));
        QCOMPARE(asked.queryValue("date_type"), QStringLiteral("month"));
        QCOMPARE(perf->bars().bars.size(), 31);

        press(perf->tabs()->tabButtons().at(1));
        QTRY_COMPARE(seen("home/block/my_performance").last().queryValue("date_type"), QStringLiteral("quarter"));
        asked = seen("home/block/my_performance").last();
        // Integer division finds the quarter's first month: May gives (5 - 1) / 3 = 1, times 3
        // plus 1 is 4, so April.
        const QDate qStart(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
        QCOMPARE(asked.queryValue("begin_date"), QDateTime(qStart, QTime(0, 0)).toString(fmt));
        // daysTo() leaves out one end, so one is added to count today as well.
        QTRY_COMPARE(perf->bars().bars.size(), int(qStart.daysTo(today)) + 1);
        // Pressing the first tab does not bring back the 30 days of the start: it asks from the
        // first of the month, so there are as many bars as today's day number.
        press(perf->tabs()->tabButtons().at(0));
        QTRY_COMPARE(perf->bars().bars.size(), today.day());
        QCOMPARE(seen("home/block/my_performance").last().queryValue("begin_date"),
                 QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)).toString(fmt));
    }

    // The ring of the store's stock; the buttons regroup without a request and a reload resets them.
    void stockRatio() {
        useBlocks({204});
        auto *ratio = block<BlockStockRatio>();
        QTRY_VERIFY(!ratio->rows().isEmpty());
        const auto &all = SandboxStock::of(sb->server()).allSkus();
        double qty = 0;
        for (const auto &sku : all)
            qty += sku.qty;
        double rowsQty = 0;
        for (const auto &r : ratio->rows())
            rowsQty += r.stockQty.value_or(0);
        // The block's rows may be split differently from the store's, but together they must hold
        // the same quantity.
        QCOMPARE(rowsQty, qty);
        QVERIFY(ratio->grouping().groups.size() <= 10);
        QCOMPARE(ratio->findChildren<QWidget *>(QStringLiteral("stockLegend")).size(), ratio->grouping().groups.size());
        // The choices share one object name and differ only in their "choice" property, so they
        // are told apart by it; null when no button matches.
        auto choice = [ratio](const char *text) {
            for (auto *b : ratio->findChildren<ExIconButton *>(QStringLiteral("stockChoice")))
                if (b->property("choice").toString() == QString::fromUtf8(text))
                    return b;
            return static_cast<ExIconButton *>(nullptr);
        };
        // Noted before the presses, so the unchanged count below shows that the regrouping works
        // on the rows already loaded.
        const int asked = int(seen("home/block/stock_ratio").size());
        press(choice("数量"));
        press(choice("仓库"));
        QCOMPARE(ratio->totalType(), QStringLiteral("qty"));
        QCOMPARE(ratio->classType(), QStringLiteral("stock"));
        QCOMPARE(ratio->grouping().total, qty);
        QCOMPARE(int(seen("home/block/stock_ratio").size()), asked);
        pull();
        QTRY_COMPARE(ratio->totalType(), QStringLiteral("total"));
        QCOMPARE(ratio->classType(), QStringLiteral("class"));

        press(ratio->findChild<TapBox *>(QStringLiteral("stockCard")));
        QTRY_COMPARE(tabs()->count(), 2);
        QVERIFY(qobject_cast<StockQueryForm *>(tabs()->page(1)));
    }

    // The staff account lacks the sales reports' rights: the taps open nothing.
    void noRightOpensNothing() {
        // Rights belong to the account, so the sign-in comes before the blocks are put up.
        signInStaff();
        useBlocks({101, 202, 201});
        QTRY_VERIFY(block<BlockSale>()->saleData().total.has_value());
        QTRY_VERIFY(!block<BlockGoodsRank>()->rows().isEmpty());
        press(named<TapBox>(block<BlockSale>(), "saleCard"));
        press(named<TapBox>(block<BlockSaleTrend>(), "trendCard"));
        press(block<BlockGoodsRank>()->findChild<TapBox *>(QStringLiteral("rankMore")));
        press(block<BlockGoodsRank>()->findChildren<TapBox *>(QStringLiteral("rankRow")).first());
        // One tab is already true before any press takes effect, so the check alone would pass at
        // once; the wait gives a wrongly opened tab time to appear.
        QTest::qWait(300);
        QTRY_COMPARE(tabs()->count(), 1);
    }

    // The column with the blocks, light and dark, wide and at 260.
    void shots_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        for (const auto &look : gallery::kLooks)
            for (int width : {420, 260})
                QTest::addRow("%s_%d", look.name, width) << look.dark << width;
    }
    void shots() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        // init() started the app with a column of 300, so it is started again at the row's width.
        QVERIFY(restartAt(width));
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        useBlocks({101, 202, 201, 212, 204});
        QTRY_VERIFY(block<BlockSale>()->saleData().total.has_value());
        QTRY_VERIFY(block<BlockSaleTrend>()->chartData().has_value());
        QTRY_VERIFY(block<BlockMyPerformance>()->sumTotal().has_value());
        QTest::qWait(800); // the theme switch, the counter and the chart's animation
        QDir().mkpath(QStringLiteral("/tmp/shots/blocks"));
        // The whole list of blocks, also what lies below the visible part.
        QWidget *list = main()->rightBlocks()->list()->widget();
        QWidget *last = main()->rightBlocks()->items().last().view;
        // The last block's lower edge in the list's own coordinates plus a margin of 10, so the
        // picture ends just below the blocks however tall they are.
        const int bottom = last->mapTo(list, QPoint(0, last->height())).y() + 10;
        const QImage img = list->grab(QRect(0, 0, list->width(), bottom)).toImage();
        QVERIFY(gallery::notBlank(img));
        QVERIFY(img.save(QStringLiteral("/tmp/shots/blocks/column_%1_%2.png")
                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                             .arg(width)));
        // The theme belongs to the whole program, so the light one is put back for the tests that
        // follow, and the wait lets the switch finish.
        ThemeProvider::inst().setTheme(ThemeMode::light);
        QTest::qWait(400);
    }
};

KELVO_TEST_CLASS(TestBlockFigures);
// The moc file is included after the classes because they declare Q_OBJECT in a source file;
// without it their meta-object code would be missing and the program would not link.
KELVO_TEST_CLASS(TestHomeBlocks);
#include "tst_home_blocks.moc"
