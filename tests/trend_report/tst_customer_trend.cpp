/*
 * Runs the customer trend form and its customer list against the sandbox and compares grid, bars,
 * ring text, tip and queries with the data the form holds. Each test gets a fresh host from
 * init(), opens the form or routes to the detail page, waits until loading has ended, and then
 * checks. Scripted replies have to be queued before the page that asks for them is opened. The rod
 * test measures painted pixels, while the tests of the biggest level, the centre text and the
 * periods call static functions and need no page.
 */
#include "pages/report/statement/statement_detail_page.h"
#include "clock/clock.h"
#include "support/test_registry.h"
#include "trend_fixture.h"
#include "util/report_chart_theme.h"
#include "util/sp_util.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>

using namespace trendtest;

namespace {
CustomerLevelCountData level(const char *name, int count) {
    CustomerLevelCountData d;
    d.levelName = QString::fromUtf8(name);
    d.count = count;
    return d;
}
CustomerTrendData period(double all) {
    // The figures not set here keep their defaults.
    CustomerTrendData d;
    d.date = QStringLiteral("2024-05");
    d.allCount = all;
    return d;
}
} // namespace

// The customer trend form and the list of the customers behind a figure,
// driven over the sandbox.
class TestCustomerTrend : public QObject {
    Q_OBJECT

    std::unique_ptr<TrendHost> h_;
    // Usable between init() and cleanup() only, as the pointer is empty outside them.
    TrendHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }

private Q_SLOTS:
    void init() {
        // Goes first, so that a layout stored by an earlier test is gone before a form can read
        // it.
        SpUtil::remove(QString::fromLatin1(CustomerTrendForm::kLayoutKey));
        h_ = std::make_unique<TrendHost>();
    }
    // Without this the next init() would build its new host before the assignment destroyed the
    // old one, and the two would overlap.
    void cleanup() { h_.reset(); }

    // Months first, quarters after "季": grid, bars, total and levels as the sandbox counts them.
    void monthsThenQuarters() {
        auto *form = h().open<CustomerTrendForm>("CustomerTrendForm");
        QVERIFY(form);
        QCOMPARE(h().tabs->tabText(1), QStringLiteral("CustomerTrendForm"));
        QVERIFY(drive::shows(form, QStringLiteral("客户趋势分析")));
        QCOMPARE(itemsOf(requestsOf(sb(), "home/block/cust_trend").last()), QStringList{"date_type=month"});
        // The levels are awaited on their own, since an idle grid says nothing about them.
        QTRY_VERIFY(!form->levels().isEmpty());
        // Twelve months, so index 11 is the last period in the grid and in the bar sets below.
        QCOMPARE(form->gridController()->rows().size(), 12);
        GridDriver grid{form->grid()};
        QCOMPARE(grid.shown("date", 11), form->trend().last().date);
        QCOMPARE(grid.number("new_count", 11), form->trend().last().newCount);
        QCOMPARE(textOf(form, "customerTotal"),
                 QStringLiteral("客户总数 ") + QString::number(int(form->trend().last().allCount)) + QStringLiteral(" 家"));
        // The level lines are base/customer/level_count.
        const QList<CustomerLevelCountData> levels = QCoro::waitFor(CustTotalModel::levelCount());
        // Lines and levels are compared by index, so the lines must be found in the order of the
        // reply.
        QList<SuperRichText *> lines = named(form, "levelLine");
        QCOMPARE(lines.size(), levels.size());
        for (int i = 0; i < levels.size(); ++i)
            QCOMPARE(lines[i]->text(), levels[i].levelName.value_or("") + "：" + QString::number(*levels[i].count) + "家");
        QVERIFY(form->barChart());
        auto *bars = qobject_cast<QBarSeries *>(form->barChart()->chart()->series().first());
        QCOMPARE(bars->count(), 4);
        // The sets follow the figures of a period: new customers are set 0, trading ones set 2 and
        // `lazyCount` set 3.
        QCOMPARE(bars->barSets().at(3)->at(11), form->trend().last().lazyCount);
        QCOMPARE(form->ringChart()->centreLabel()->text(),
                 CustomerTrendForm::centreText(form->trend(), form->levels(), form->biggestLevel()));
        // The comparison above has the form's own function on its expected side, so this makes
        // sure that a share is really in the text and not the level's name alone.
        QVERIFY(form->ringChart()->centreLabel()->text().contains("%\n"));

        // Counted before the press; the month request already sent would otherwise satisfy the
        // wait below.
        const int before = int(requestsOf(sb(), "home/block/cust_trend").size());
        drive::press(form->tabBar()->tabButtons().at(1));
        QTRY_VERIFY(requestsOf(sb(), "home/block/cust_trend").size() > before);
        QVERIFY(TrendHost::waitIdle(form->gridController()));
        QCOMPARE(itemsOf(requestsOf(sb(), "home/block/cust_trend").last()), QStringList{"date_type=quarter"});
        QCOMPARE(form->dateType(), QStringLiteral("quarter"));
        QCOMPARE(form->gridController()->rows().size(), 4);
        QVERIFY(grid.shown("date", 3).contains("-Q"));
        // The series is fetched anew instead of using `bars`, which belongs to the chart from
        // before the switch.
        QCOMPARE(qobject_cast<QBarSeries *>(form->barChart()->chart()->series().first())->barSets().at(0)->count(), 4);
    }

    // The pointer over a group shows its four figures.
    void hoverShowsTheFigures() {
        auto *form = h().open<CustomerTrendForm>("CustomerTrendForm");
        QTRY_VERIFY(form->barChart());
        QChartView *view = form->barChart();
        auto *bars = qobject_cast<QBarSeries *>(view->chart()->series().first());
        // The first rod of the last group, where its height is drawn.
        const CustomerTrendData last = form->trend().last();
        // A rod of height 0 cannot be pointed at, so the last period needs new customers or,
        // failing that, trading ones.
        QVERIFY(last.newCount > 0 || last.tradeCount > 0);
        QBarSet *set = last.newCount > 0 ? bars->barSets().at(0) : bars->barSets().at(2);
        const double value = set->at(11);
        const int setIndex = int(bars->barSets().indexOf(set));
        // Across the last group at the rod's half height, as the pointer passes over it.
        const QPointF left = view->chart()->mapToPosition(QPointF(10.72, value / 2), bars);
        // A group is centred on its index, so 10.72 to 11.28 is the middle 0.56 of the slot of
        // index 11.
        const QPointF right = view->chart()->mapToPosition(QPointF(11.28, value / 2), bars);
        Q_UNUSED(setIndex);
        // The sweep is repeated up to five times, the pause per 2 pixel step growing from 5 to 45
        // ms, and both loops stop as soon as the tip is visible.
        for (int pass = 0; pass < 5 && !(form->tip() && form->tip()->isVisible()); ++pass)
            for (double x = left.x(); x < right.x() && !(form->tip() && form->tip()->isVisible()); x += 2) {
                // The chart gives scene coordinates but the mouse event needs those of the
                // viewport; y stays at half the rod's height.
                QTest::mouseMove(view->viewport(), view->mapFromScene(QPointF(x, left.y())));
                QTest::qWait(5 + 10 * pass);
            }
        QTRY_VERIFY(form->tip() && form->tip()->isVisible());
        QStringList texts;
        for (const CustomerTrendData &p : form->trend())
            texts << CustomerTrendForm::tipText(p);
        // The text of any period is accepted here; the wording is then checked on the last period
        // alone.
        QVERIFY(texts.contains(form->tip()->findChild<SuperRichText *>()->text()));
        QVERIFY(CustomerTrendForm::tipText(last).startsWith("新增：" + QString::number(int(last.newCount)) + "\n新增交易："));
    }

    // Each rod is drawn 10 wide, square, and 2 apart from the next of its group.
    void rodsAreTenWide() {
        auto *form = h().open<CustomerTrendForm>("CustomerTrendForm");
        QTRY_VERIFY(form->barChart());
        QChartView *view = form->barChart();
        auto *bars = qobject_cast<QBarSeries *>(view->chart()->series().first());
        // The group with the most new trading customers: its first two rods stand.
        int g = 0;
        // Strictly greater, so the earliest group of a tie is kept.
        for (int i = 0; i < form->trend().size(); ++i)
            if (form->trend()[i].newTradeCount > form->trend()[g].newTradeCount)
                g = i;
        const double low = form->trend()[g].newTradeCount;
        // The row of pixels read below lies at half the height of the new trading rod. It crosses
        // the new customers' rod as well only if that one is at least as high.
        QVERIFY(low > 0 && form->trend()[g].newCount >= low);
        const QPointF mid = view->chart()->mapToPosition(QPointF(g, low / 2), bars);
        const auto near = [](QRgb p, QColor c) {
            // The three channel differences are added up: 19 off in each gives 57 and matches, 20
            // off in each gives 60 and does not. The alpha test leaves out pixels that are mostly
            // clear.
            return qAlpha(p) > 200 && std::abs(qRed(p) - c.red()) + std::abs(qGreen(p) - c.green()) + std::abs(qBlue(p) - c.blue()) < 60;
        };
        // Across this group's slot alone, once the rods have risen.
        const int half = int(view->chart()->plotArea().width() / form->trend().size() / 2);
        // Four rods of 10 with three spaces of 2 take 46 pixels, 23 to each side of the middle, so
        // a half slot above 24 holds the whole group without touching the next.
        QVERIFY(half > 24);
        QList<int> green, orange;
        const auto scan = [&] {
            // Each try takes a new picture and refills both lists, so the checks below measure the
            // try that succeeded. Chart positions are used as pixel positions, which needs a
            // device pixel ratio of 1.
            const QImage shot = view->grab().toImage();
            green.clear();
            orange.clear();
            // Clamped to the picture, since the slot of an outer group may reach past its edge.
            for (int x = std::max(0, int(mid.x()) - half); x < std::min(shot.width(), int(mid.x()) + half); ++x) {
                const QRgb p = shot.pixel(x, int(mid.y()));
                if (near(p, ReportChartColor::trendNew()))
                    green << x;
                if (near(p, ReportChartColor::trendNewTrade()))
                    orange << x;
            }
            return !green.isEmpty() && !orange.isEmpty();
        };
        QTRY_VERIFY(scan());
        // One pixel either way is allowed for an edge that falls between two pixels.
        QVERIFY2(std::abs(green.size() - 10) <= 1, qPrintable(QString::number(green.size())));
        // Columns 100 to 109 span 10 and must also number 10; a hole or a second green rod would
        // make the span larger than the count.
        QCOMPARE(green.last() - green.first() + 1, green.size()); // one rod, no gaps
        // With green ending at 109 and orange starting at 112, 112 - 109 - 1 leaves 2 clear
        // columns.
        QVERIFY2(std::abs(orange.first() - green.last() - 1 - 2) <= 1, qPrintable(QString::number(orange.first() - green.last() - 1)));
    }

    // The biggest level: strictly greater wins, the earlier of a tie stays; none above 0 draws no ring.
    void biggestLevel_data() {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("biggest");
        QTest::newRow("5 9 9") << QList<int>{5, 9, 9} << 1;
        QTest::newRow("all 0") << QList<int>{0, 0} << -1;
        QTest::newRow("none") << QList<int>{} << -1;
        QTest::newRow("first") << QList<int>{7, 3} << 0;
    }
    void biggestLevel() {
        QFETCH(QList<int>, counts);
        QFETCH(int, biggest);
        QList<CustomerLevelCountData> levels;
        for (int c : counts)
            levels << level("级", c);
        // No biggest level comes back as an empty optional, which the table writes as -1.
        QCOMPARE(CustomerTrendForm::biggestOf(levels).value_or(-1), biggest);
    }

    // The share of the biggest level in the last period, "%" and its name; no "inf%" without customers.
    void centreText() {
        const QList<CustomerLevelCountData> levels{level("零售价", 5), level("批发价", 9), level("VIP价", 9)};
        // 9 of 23 customers is about 39.13 percent; roundToTotal decides the digits. Index 1 picks
        // the name, although index 2 has the same count.
        QCOMPARE(CustomerTrendForm::centreText({period(23)}, levels, 1), roundToTotal(9.0 / 23 * 100) + "%\n批发价");
        QCOMPARE(CustomerTrendForm::centreText({period(0)}, levels, 1), QStringLiteral("批发价"));
        // Without any period the text is empty, even though a biggest level is given.
        QCOMPARE(CustomerTrendForm::centreText({}, levels, 1), QString());
    }

    // The trend comes whole: at 45 periods the grid asks for more and shows each one once.
    void fortyPeriodsShowOnce() {
        Json many = Json::array();
        // Month by month from 2021-01 to 2024-09, so no date occurs twice.
        for (int i = 0; i < 45; ++i)
            many.push_back({{"date", QDate(2021, 1, 1).addMonths(i).toString("yyyy-MM").toStdString()},
                            {"all_count", 10 + i}, {"new_count", 1}, {"new_trade_count", 0}, {"trade_count", 2},
                            {"Lazy_count", 1}});
        // Queued before the form opens, so that its first load takes this reply.
        sb().server().answerNext("GET", "home/block/cust_trend", SandboxReply::ok(many));
        auto *form = h().open<CustomerTrendForm>("CustomerTrendForm");
        // Reaching the end is what makes the grid ask for more rows.
        GridDriver{form->grid()}.scrollToEnd();
        // Leaves time for a second request to go out, which the count at the end would then show.
        QTest::qWait(100);
        QVERIFY(TrendHost::waitIdle(form->gridController()));
        QCOMPARE(form->gridController()->rows().size(), 45);
        QCOMPARE(requestsOf(sb(), "home/block/cust_trend").size(), 1);
    }

    // A refused trend shows its message and leaves no bars and no total.
    void refusedTrend() {
        sb().server().answerNext("GET", "home/block/cust_trend", SandboxReply::refusal("统计服务繁忙"));
        auto *form = h().open<CustomerTrendForm>("CustomerTrendForm");
        // The toast is awaited, and the checks after it are made once the refusal has been
        // handled.
        QTRY_VERIFY(h().toasts.texts().contains("统计服务繁忙"));
        QVERIFY(!form->barChart());
        QVERIFY(form->gridController()->rows().isEmpty());
        QVERIFY(!form->findChild<SuperRichText *>("customerTotal"));
    }

    // The period a figure covers.
    void periodOfFigure_data() {
        QTest::addColumn<QString>("dateType");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // The end is the last second of the month's last day, not the start of the next month.
        QTest::newRow("month") << "month" << "2024-05" << QDateTime(QDate(2024, 5, 1), QTime(0, 0))
                               << QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59));
        // Q2 covers April to June, so the end falls on the 30th.
        QTest::newRow("quarter") << "quarter" << "2024-Q2" << QDateTime(QDate(2024, 4, 1), QTime(0, 0))
                                 << QDateTime(QDate(2024, 6, 30), QTime(23, 59, 59));
        // 30 days back from 10 July is 10 June; today is included, so the range covers 31 calendar
        // days.
        QTest::newRow("days") << "days" << "30" << QDateTime(QDate(2024, 6, 10), QTime(0, 0))
                              << QDateTime(QDate(2024, 7, 10), QTime(23, 59, 59));
        // Birthdays look ahead instead: from today, 10 July, to 7 days later.
        QTest::newRow("birthday") << "birthday" << "7" << QDateTime(QDate(2024, 7, 10), QTime(0, 0))
                                  << QDateTime(QDate(2024, 7, 17), QTime(23, 59, 59));
    }
    void periodOfFigure() {
        QFETCH(QString, dateType);
        QFETCH(QString, date);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        // The present is passed in, which keeps the expected dates fixed. Its time of 15:30 must
        // not show in the results, as they start at midnight and end at 23:59:59.
        const auto p = CustomerTrendDetailPage::periodOf(dateType, date, QDateTime(QDate(2024, 7, 10), QTime(15, 30)));
        QCOMPARE(p.start, std::optional(start));
        QCOMPARE(p.end, std::optional(end));
    }

    // May 2024's new customers: the query, the line over the list, and a row opens the statement.
    void customersOfAMonth() {
        // The result is kept and not waited for, so the test goes on while the page is open.
        auto opening = Routes::inst().to(new CustomerTrendDetailPage("month", "2024-05", "new"));
        Q_UNUSED(opening);
        auto *page = floating<CustomerTrendDetailPage>();
        QVERIFY(loaded(page));
        QCOMPARE(itemsOf(requestsOf(sb(), "report/customer/list").last()),
                 (QStringList{"page=1", "page_size=20", "start_time=2024-05-01 00:00:00.000",
                              "end_time=2024-05-31 23:59:59.000", "type=new"}));
        QCOMPARE(textOf(page, "periodLine"), QStringLiteral("2024-05-01 ~ 2024-05-31 新增 客户"));
        QVERIFY(drive::shows(page, "客户列表"));
        // The first page has to leave the stack, or floating() below could return it before the
        // second one is shown.
        ModalRoute::closeOwn(page);
        QTest::qWait(50);

        // The customers trading in the last days: one opens its statement.
        const QDate today = Clock::today();
        // Taken from the app's clock, so the sandbox must have trades in the running month for the
        // row check below to hold.
        const QString month = today.toString("yyyy-MM");
        auto again = Routes::inst().to(new CustomerTrendDetailPage("month", month, "active"));
        Q_UNUSED(again);
        page = floating<CustomerTrendDetailPage>();
        QVERIFY(loaded(page));
        QVERIFY(page->rowCount() > 0);
        const CustomerTrendDetailData first = page->dataList.first();
        // The row widgets are awaited apart from the data, which can be there before them.
        QTRY_VERIFY(!page->rowViews().isEmpty());
        QWidget *row = page->rowViews().first();
        QVERIFY(drive::shows(row, first.name.value_or("")));
        QVERIFY(drive::shows(row, " 交易金额：" + roundToTotal(first.finalTotal.value_or(0)) + "元"));
        drive::press(row);
        // Each probe looks for up to 100 ms within the longer outer wait. A statement that does
        // not appear gives null, which the next check reports.
        auto *statement = waitUntil([] { return floating<StatementDetailPage>(100) != nullptr; })
                              ? floating<StatementDetailPage>()
                              : nullptr;
        QVERIFY(statement);
        QCOMPARE(statement->statement()->tpId, first.id.value_or(-1));
        QCOMPARE(statement->titleText()->text(), first.name.value_or(""));
        QCOMPARE(statement->statement()->payLabel, QStringLiteral("收款"));
    }

    // A customer without any trade reads "最近无交易".
    void noTradeYet() {
        // Both the total and the recent date are null, as for a customer who has not traded; the
        // creation time is still there for the line checked last.
        Json row{{"create_time", "2024-05-02 09:00:00"}, {"final_total", nullptr}, {"id", 7}, {"img", ""},
                 {"name", "新客"}, {"recent_date", nullptr}, {"tel", ""}};
        sb().server().answerNext("GET", "report/customer/list", SandboxReply::ok(Json::array({row})));
        auto opening = Routes::inst().to(new CustomerTrendDetailPage("month", "2024-05", "new"));
        Q_UNUSED(opening);
        auto *page = floating<CustomerTrendDetailPage>();
        QVERIFY(loaded(page));
        QTRY_VERIFY(!page->rowViews().isEmpty());
        QCOMPARE(textOf(page->rowViews().first(), "tradeLine"), QStringLiteral("最近无交易"));
        QVERIFY(textOf(page->rowViews().first(), "createdLine").endsWith("创建"));
    }
};

// Q_OBJECT stands in a .cpp file here, so the moc output has to be included below the class.
KELVO_TEST_CLASS(TestCustomerTrend);
#include "tst_customer_trend.moc"
