#include "forms/report/report_charts.h"
#include "pages/report/customer/customer_trend_detail_page.h"
#include "pages/report/customer/customer_trend_page.h"
#include "phone_trend_fixture.h"
#include "support/test_registry.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QStackedBarSeries>
#include <QValueAxis>

using namespace phonetrendtest;

namespace {

CustomerLevelCountData level(const char *name, double count) {
    CustomerLevelCountData l;
    l.levelName = QString::fromUtf8(name);
    l.count = count;
    return l;
}

QStackedBarSeries *barsOf(QChartView *view) {
    return view ? qobject_cast<QStackedBarSeries *>(view->chart()->series().value(0)) : nullptr;
}

// The index of the first request to `path` after request `from`, or -1.
int nextTo(const QList<SandboxRequest> &all, int from, const char *path) {
    for (int i = from + 1; i < all.size(); ++i)
        if (all[i].path == QLatin1String(path))
            return i;
    return -1;
}

} // namespace

// The phone customer trend page, opened from the home tab's card, over the sandbox.
class TestPhoneCustomerTrend : public QObject {
    Q_OBJECT

    std::unique_ptr<TrendPhone> h_;
    TrendPhone &h() { return *h_; }

    CustomerTrendPage *open() {
        if (!h().useBlocks({208}))
            return nullptr;
        auto *card = h().block<BlockCustomerTrend>();
        if (!card)
            return nullptr;
        QWidget *date = card->findChild<QWidget *>(QStringLiteral("trendDate"));
        h().tap(card->findChild<TapBox *>(QStringLiteral("customerTrendCard")),
                date ? std::optional(date->mapTo(card->findChild<TapBox *>(QStringLiteral("customerTrendCard")),
                                                 date->rect().center()))
                     : std::nullopt);
        auto *page = waitForPage<CustomerTrendPage>(*h().app);
        if (page)
            QTest::qWaitFor([page] { return !page->isLoading(); }, kelvo::test::kPatienceMs);
        return page;
    }
    // The trend and then the levels, asked after request `from`; whether both came in that order.
    bool trendThenLevels(int from, const QString &dateType) {
        const QList<SandboxRequest> all = h().server().requests();
        const int trend = nextTo(all, from, "home/block/cust_trend");
        const int levels = nextTo(all, trend, "base/customer/level_count");
        return trend >= 0 && levels > trend && itemsOf(all[trend]) == QStringList{"date_type=" + dateType};
    }

private Q_SLOTS:
    void init() {
        h_ = std::make_unique<TrendPhone>();
        QVERIFY(h_->signedIn);
    }
    void cleanup() { h_.reset(); }

    // The card opens the page: months, then the levels; the summary, ring, bars and
    // the period rows (newest first) are the replies'; "季" asks quarters and the levels again.
    void monthsThenQuarters() {
        h().server().clearRequests();
        CustomerTrendPage *page = open();
        QVERIFY(page);
        QVERIFY(trendThenLevels(-1, "month"));
        const QList<CustomerTrendData> trend = page->trend();
        QCOMPARE(trend.size(), 12);
        const double all = trend.last().allCount;
        QCOMPARE(page->totalText()->text(), "客户总数 ┋" + QString::number(qint64(all)) + "┋家");
        const QList<QWidget *> rows = page->periodRows();
        QCOMPARE(rows.size(), trend.size());
        QCOMPARE(textOf(rows.first(), "periodDate"), trend.last().date);
        QCOMPARE(textOf(rows.last(), "periodDate"), trend.first().date);
        QCOMPARE(textOf(named<TapBox>(rows.first(), "lazyCount"), nullptr),
                 CustomerTrendPage::countText(trend.last().lazyCount));
        // The newest bar at the right, stacked bottom up; the axis ends at the last count.
        QStackedBarSeries *bars = barsOf(page->barChart());
        QVERIFY(bars);
        QCOMPARE(bars->barSets().size(), 3);
        const TrendSegments newest = CustomerTrendChart::segments(trend.last());
        QCOMPARE(bars->barSets()[0]->at(trend.size() - 1), newest.dormant);
        QCOMPARE(bars->barSets()[1]->at(trend.size() - 1), newest.active);
        QCOMPARE(bars->barSets()[2]->at(trend.size() - 1), newest.rest);
        auto *y = qobject_cast<QValueAxis *>(page->barChart()->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(y);
        QCOMPARE(y->max(), all > 0 ? all : 1.0);
        // The level lines and the ring are the level counts.
        const QList<CustomerLevelCountData> levels = page->levels();
        QVERIFY(!levels.isEmpty());
        QStringList lines;
        for (auto *t : page->levelCard()->findChildren<SuperRichText *>(QStringLiteral("levelLine")))
            lines << t->text();
        QStringList expected;
        for (const CustomerLevelCountData &l : levels)
            expected << l.levelName.value_or("") + "：" + CustomerTrendPage::countText(l.count.value_or(0)) + "家";
        QCOMPARE(lines, expected);
        const int big = CustomerTrendPage::biggestOf(levels);
        QCOMPARE(page->ringChart()->centreLabel()->text(), CustomerTrendPage::centreText(levels[big], all));

        const int before = int(h().server().requests().size()) - 1;
        drive::press(page->tabBar()->tabButtons().at(1));
        QTRY_VERIFY(!page->isLoading() && page->dateType() == "quarter");
        QTRY_VERIFY(trendThenLevels(before, "quarter"));
        QVERIFY(page->trend().last().date.contains("-Q"));
        QCOMPARE(page->periodRows().size(), page->trend().size());
    }

    // A month's counts open the customers behind them, and they are as many as the count says.
    void countsOpenTheirCustomers_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("word");
        QTest::newRow("new") << "newCount" << "new" << "新增";
        QTest::newRow("dormant") << "lazyCount" << "lazy" << "沉寂";
    }
    void countsOpenTheirCustomers() {
        QFETCH(QString, button);
        QFETCH(QString, kind);
        QFETCH(QString, word);
        CustomerTrendPage *page = open();
        QVERIFY(page);
        // The newest month with customers of this kind.
        int row = -1;
        const QList<CustomerTrendData> trend = page->trend();
        for (int i = 0; i < trend.size() && row < 0; ++i) {
            const CustomerTrendData &p = trend[trend.size() - 1 - i];
            if ((kind == "new" ? p.newCount : p.lazyCount) > 0)
                row = i;
        }
        QVERIFY2(row >= 0, "no month with such customers");
        const CustomerTrendData period = trend[trend.size() - 1 - row];
        h().server().clearRequests();
        drive::press(page->periodRows()[row]->findChild<TapBox *>(button));
        auto *detail = waitForPage<CustomerTrendDetailPage>(*h().app);
        QVERIFY(detail);
        QVERIFY(detail->headText().endsWith(" " + word + " 客户"));
        QTRY_VERIFY(!h().asked("report/customer/list").isEmpty());
        const SandboxRequest first = h().asked("report/customer/list").first();
        QCOMPARE(first.queryValue("type"), kind);
        const QDate month = QDate::fromString(period.date + "-01", Qt::ISODate);
        QCOMPARE(detail->startTime(), std::optional(QDateTime(month, QTime(0, 0))));
        // Every page down to the last: the rows are the count.
        QTRY_VERIFY(!detail->isLoading);
        while (!detail->noMore) {
            QCoro::waitFor(detail->loadListData(false));
            QTRY_VERIFY(!detail->isLoading);
        }
        QCOMPARE(double(detail->rowCount()), kind == "new" ? period.newCount : period.lazyCount);
    }

    // The ring's centre and the buttons' counts.
    void shareAndCounts() {
        const QList<CustomerLevelCountData> levels{level("零售价", 5), level("批发价", 9), level("VIP价", 9)};
        QCOMPARE(CustomerTrendPage::biggestOf(levels), 1);
        QCOMPARE(CustomerTrendPage::centreText(levels[1], 123), QStringLiteral("7.32%\n批发价"));
        // No customers: nothing (it read "inf%", then the name alone).
        QCOMPARE(CustomerTrendPage::centreText(levels[1], 0), QString());
        QCOMPARE(CustomerTrendPage::centreText(level("批发价", 0), 123), QString());
        QCOMPARE(CustomerTrendPage::biggestOf({level("零售价", 0), level("批发价", 0)}), 0);
        QCOMPARE(CustomerTrendPage::biggestOf({}), 0);
        QCOMPARE(CustomerTrendPage::countText(2.0), QStringLiteral("2"));
        QCOMPARE(CustomerTrendPage::countText(2.5), QStringLiteral("2.5"));
        CustomerTrendData p;
        p.date = QStringLiteral("2026-03");
        p.newCount = 3;
        p.tradeCount = 20;
        p.lazyCount = 5;
        p.allCount = 22;
        QCOMPARE(CustomerTrendChart::tipText(p), QStringLiteral("2026-03\n新增：3\n活跃：20\n沉寂：5"));
        // Trading and dormant in one quarter can pass all: the rest does not go below 0.
        QCOMPARE(CustomerTrendChart::segments(p).rest, 0.0);
    }

    // A period without customers: the ring's centre shows nothing, not a level's name.
    void emptyPeriodLeavesTheRingBlank() {
        const Json none{{"date", "2026-12"}, {"new_count", 0}, {"trade_count", 0}, {"Lazy_count", 0}, {"all_count", 0}};
        h().server().answerNext("GET", "home/block/cust_trend", SandboxReply::ok(Json::array({none})), 5);
        CustomerTrendPage *page = open(); // the home card may ask too
        QVERIFY(page);
        QTRY_VERIFY(!page->levels().isEmpty());
        QCOMPARE(page->totalText()->text(), QStringLiteral("客户总数 ┋0┋家"));
        QVERIFY(page->ringChart()->centreLabel());
        QCOMPARE(page->ringChart()->centreLabel()->text(), QString());
        QVERIFY(!page->ringChart()->centreLabel()->isVisible());
    }

    // A refused trend keeps the summary and shows no bars; the levels still load.
    void refusedTrendKeepsTheSummary() {
        CustomerTrendPage *page = open();
        QVERIFY(page);
        const QString total = page->totalText()->text();
        h().server().answerNext("GET", "home/block/cust_trend", SandboxReply::refusal("统计服务繁忙"));
        const int before = int(h().server().requests().size()) - 1;
        drive::press(page->tabBar()->tabButtons().at(1));
        QTRY_VERIFY(h().toasts().texts().contains("统计服务繁忙"));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(trendThenLevels(before, "quarter"));
        QVERIFY(page->trend().isEmpty());
        QVERIFY(!page->barChart());
        QCOMPARE(page->periodRows().size(), 0);
        QCOMPARE(page->totalText()->text(), total);
        QVERIFY(!page->levels().isEmpty());
    }

    // "季" then "月" at once, the quarters held back: months show (the late quarters were shown under "月").
    void aTabLeftShowsNothingOfIt() {
        CustomerTrendPage *page = open();
        QVERIFY(page);
        h().server().delayNext("GET", "home/block/cust_trend", 600);
        drive::press(page->tabBar()->tabButtons().at(1));
        QTRY_VERIFY(!h().asked("home/block/cust_trend").isEmpty()
                    && h().asked("home/block/cust_trend").last().queryValue("date_type") == "quarter");
        drive::press(page->tabBar()->tabButtons().at(0));
        QVERIFY(TrendPhone::settled());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->dateType(), QStringLiteral("month"));
        QCOMPARE(page->trend().size(), 12);
        for (const CustomerTrendData &p : page->trend())
            QVERIFY2(!p.date.contains("-Q"), qPrintable(p.date));
        QCOMPARE(textOf(page->periodRows().first(), "periodDate"), page->trend().last().date);
    }
};

KELVO_TEST_CLASS(TestPhoneCustomerTrend);
#include "tst_phone_customer_trend.moc"
