/*
 * Drives the sales trend form and the bills window it opens against a sandbox server, and judges
 * them by the requests that server received, the loaded rows, the chart and the grid. Each test
 * opens the form in the host made by init, then scrolls, presses a tab or double clicks, and waits
 * for the grid controller to be idle before it compares. A canned reply has to be queued before
 * the action whose request is to take it. Expected amounts are summed from the loaded rows, so no
 * test rests on fixed sandbox figures. The shadow test leaves the host aside and paints a chart
 * from rows of its own.
 */
#include "forms/bill/goods_bill_form.h"
#include "clock/clock.h"
#include "widgets/shell/widget_routes.h"
#include "support/test_registry.h"
#include "trend_fixture.h"
#include "util/sp_util.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QChartView>
#include <QSplineSeries>
#include <cmath>

using namespace trendtest;

namespace {

// Builds one row of a canned trend reply. The id is 1 in each row, so tests tell the rows apart by
// position or date.
Json trendRow(const char *date, double sale, double cash) {
    return {{"id", 1}, {"date", date}, {"sale_total", sale}, {"cash_money", cash}};
}
} // namespace

// The sales and collection trend form and its bills window, driven over the sandbox.
class TestSaleTrend : public QObject {
    Q_OBJECT

    std::unique_ptr<TrendHost> h_;
    // Valid between init and cleanup, while h_ holds a host.
    TrendHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }
    // Asks the sandbox anew at each call, which lets the QTRY macros poll it until a further
    // request shows up.
    QList<SandboxRequest> asked() { return requestsOf(sb(), "home/block/sale_trend"); }

    // Starts from zero at each call, so a test can pass the same two variables again after another
    // page has loaded. A missing amount counts as 0.
    static void sums(const SaleTrendForm *form, double &sales, double &cash) {
        sales = cash = 0;
        for (const SaleTrendData &r : form->loadedRows()) {
            sales += r.saleTotal.value_or(0);
            cash += r.cashMoney.value_or(0);
        }
    }

private Q_SLOTS:
    void init() {
        // Cleared before the host exists, so that no form of this test can read what an earlier
        // one stored under the key.
        SpUtil::remove(QString::fromLatin1(SaleTrendForm::kLayoutKey));
        h_ = std::make_unique<TrendHost>();
    }
    // Qt Test runs this after a failed test too, so a host never outlives its test.
    void cleanup() { h_.reset(); }

    // Days by pages of 20 as scrolled; the totals are the loaded rows' and the curves have a point each.
    void daysPageAsScrolled() {
        auto *form = h().open<SaleTrendForm>("SaleTrendForm");
        QVERIFY(form);
        QCOMPARE(itemsOf(asked().first()), (QStringList{"date_type=day", "page=1", "page_size=20"}));
        QCOMPARE(form->gridController()->rows().size(), 20);
        double sales = 0, cash = 0;
        sums(form, sales, cash);
        QVERIFY(sales > 0);
        // The amount stands between two ┋ marks after the caption. The expected text goes through
        // the same rounding helper, as comparing raw doubles would miss how the total is shown.
        QCOMPARE(form->salesText()->text(), "累计销售\n┋" + roundToTotal(sales) + "┋");
        QCOMPARE(form->collectionsText()->text(), "累计回款\n┋" + roundToTotal(cash) + "┋");
        // Rows run from the newest back and today is the first, so 20 days end 19 days ago:
        // 2024-05-20 ~ 2024-05-01.
        QCOMPARE(form->periodText()->text(), "统计时段\n" + Clock::today().toString(Qt::ISODate) + " ~ "
                                                 + Clock::today().addDays(-19).toString(Qt::ISODate));
        GridDriver grid{form->grid()};
        // Reaching the end is what asks for page 2. The request is waited for first and the idle
        // controller second, because a request that has gone out does not mean its rows are in.
        grid.scrollToEnd();
        QTRY_COMPARE(asked().size(), 2);
        QVERIFY(TrendHost::waitIdle(form->gridController()));
        QCOMPARE(itemsOf(asked().last()), (QStringList{"date_type=day", "page=2", "page_size=20"}));
        QCOMPARE(form->gridController()->rows().size(), 40);
        QCOMPARE(form->loadedRows().size(), 40);
        sums(form, sales, cash);
        QVERIFY(sameMoney(form->salesTotal(), sales));
        QCOMPARE(form->salesText()->text(), "累计销售\n┋" + roundToTotal(sales) + "┋");
        auto series = form->lineChart()->chart()->series();
        QCOMPARE(series.size(), 2);
        QCOMPARE(qobject_cast<QSplineSeries *>(series[0])->count(), 40);
        // The second curve holds the collections. Point 39 against row 39 shows that points follow
        // the order of the rows, with a missing amount drawn as 0.
        QCOMPARE(qobject_cast<QSplineSeries *>(series[1])->at(39).y(), form->loadedRows().at(39).cashMoney.value_or(0));
    }

    // "月": months labelled by their first day; a double click opens the whole month's bills.
    void monthsAndTheirBills() {
        auto *form = h().open<SaleTrendForm>("SaleTrendForm");
        // Opening the form has already asked for days, so the test waits for the count to grow
        // past this number and not for a first request.
        const int before = int(asked().size());
        drive::press(form->tabBar()->tabButtons().at(1));
        QTRY_VERIFY(asked().size() > before);
        QVERIFY(TrendHost::waitIdle(form->gridController()));
        QCOMPARE(itemsOf(asked().last()), (QStringList{"date_type=month", "page=1", "page_size=20"}));
        const QString first = form->loadedRows().first().date.value_or("");
        QCOMPARE(first, Clock::today().toString("yyyy-MM"));
        QCOMPARE(SaleTrendForm::axisLabel(form->loadedRows(), 0, true), Clock::today().toString("MM") + "-01");
        // Row 1 is the month before the current one.
        GridDriver{form->grid()}.doubleClick("sale_total", 1);
        auto *bills = floating<SaleTrendDetailPage>();
        QVERIFY(bills);
        // A month row has "yyyy-MM" as its date, so a day is added to make it parse. One month on
        // and one day back gives the last day whatever the length: "2024-02" ends on 2024-02-29 at
        // 23:59:59.
        const QDate month = QDate::fromString(form->loadedRows().at(1).date.value_or("") + "-01", Qt::ISODate);
        QCOMPARE(bills->startTime(), QDateTime(month, QTime(0, 0)));
        QCOMPARE(bills->endTime(), QDateTime(month.addMonths(1).addDays(-1), QTime(23, 59, 59)));
        QCOMPARE(bills->type(), QStringLiteral("S"));
    }

    // "月" with a row whose month is empty: the chart paints it without a label, a double
    // click on it opens nothing, the next row still opens its month.
    void monthWithoutADate() {
        auto *form = h().open<SaleTrendForm>("SaleTrendForm");
        const QString month = Clock::today().toString("yyyy-MM");
        // Queued once the form has loaded its days, so the request made by the tab press takes it.
        sb().server().answerNext("GET", "home/block/sale_trend",
                                 SandboxReply::ok(Json::array({trendRow("", 120, 80), trendRow(qPrintable(month), 300, 200)})));
        const int before = int(asked().size());
        drive::press(form->tabBar()->tabButtons().at(1));
        QTRY_VERIFY(asked().size() > before);
        QVERIFY(TrendHost::waitIdle(form->gridController()));
        QCOMPARE(form->loadedRows().size(), 2);
        (void)form->lineChart()->grab(); // the labels are painted by hand
        QCOMPARE(SaleTrendForm::axisLabel(form->loadedRows(), 0, true), QString());
        QCOMPARE(SaleTrendForm::axisLabel(form->loadedRows(), 1, true), Clock::today().toString("MM") + "-01");
        QCOMPARE(form->gridController()->rows().size(), 2);
        GridDriver grid{form->grid()};
        // The undated row is clicked first. Had it opened a window as well, the stack below would
        // hold two.
        grid.doubleClick("sale_total", 0);
        grid.doubleClick("sale_total", 1);
        auto *bills = floating<SaleTrendDetailPage>();
        QVERIFY(bills);
        QCOMPARE(ModalRoute::stack().size(), 1);
        QCOMPARE(bills->startTime().date(), QDate(Clock::today().year(), Clock::today().month(), 1));
    }

    // A day's bills add up to its row: the sales amount for "S", collections from the 回款金额 column for "P".
    void billsAddUpToTheRow_data() {
        // Pairs the grid column that is double clicked with the bill type its window must ask for.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("type");
        QTest::newRow("sales") << "sale_total" << "S";
        QTest::newRow("collections") << "cash_money" << "P";
    }
    void billsAddUpToTheRow() {
        QFETCH(QString, field);
        QFETCH(QString, type);
        auto *form = h().open<SaleTrendForm>("SaleTrendForm");
        GridDriver grid{form->grid()};
        // Looks for the largest figure among the visible rows, since a day may well have none and
        // adding up to 0 would prove little. On equal figures the upper row stays chosen.
        int row = 0;
        for (int i = 0; i < 8; ++i) // rows in sight
            if (grid.number(field, i) > grid.number(field, row))
                row = i;
        QVERIFY(grid.number(field, row) > 0);
        grid.doubleClick(field, row);
        auto *bills = floating<SaleTrendDetailPage>();
        QVERIFY(bills);
        QCOMPARE(bills->type(), type);
        QVERIFY(loaded(bills));
        // The sum needs every bill, so further pages are loaded until the window reports the end;
        // waitFor runs the event loop until each page is in.
        while (!bills->noMore) {
            auto more = bills->loadListData(false);
            QCoro::waitFor(std::move(more));
        }
        const QString day = form->loadedRows().at(row).date.value_or("");
        // The first page asks for the clicked day from midnight to its last whole second.
        const SandboxRequest first = requestsOf(sb(), "report/sale_trend/detail").first();
        QCOMPARE(itemsOf(first), (QStringList{"page=1", "page_size=30", "start_time=" + day + " 00:00:00.000",
                                              "end_time=" + day + " 23:59:59.000", "type=" + type}));
        double sum = 0;
        for (const SaleTrendDetailData &b : bills->dataList)
            sum += type == "S" ? b.cartTotal.value_or(0) : b.cashMoney.value_or(0);
        // Compared with a tolerance, as adding many doubles drifts from the figure in the grid.
        QVERIFY2(sameMoney(sum, grid.number(field, row)), qPrintable(QString::number(sum)));
        QTRY_VERIFY(!bills->rowViews().isEmpty());
        QWidget *shown = bills->rowViews().first();
        const SaleTrendDetailData &b = bills->dataList.first();
        QCOMPARE(textOf(shown, "billAmount"), (type == "S" ? "销售：￥ ┋" + roundToTotal(b.cartTotal.value_or(0))
                                                           : "回款：￥ ┋" + roundToTotal(b.cashMoney.value_or(0)))
                                                  + "┋");
        QVERIFY(textOf(shown, "billType").endsWith("┋" + timeStrToStr(b.date, "MM-dd HH:mm") + "┋"));

        // A bill asks for its bill screen by the phone layout's name, with its type and id.
        QString name;
        WidgetRoutes::Json arguments;
        // The opener writes to two local variables by reference. It is taken off right after the
        // press, ahead of the comparisons, because a failing QCOMPARE returns at once and would
        // leave it pointing at dead variables.
        WidgetRoutes::setNamedOpener([&](const QString &n, const WidgetRoutes::Json &a) { name = n, arguments = a; });
        drive::press(shown);
        WidgetRoutes::setNamedOpener({});
        QCOMPARE(name, QStringLiteral("BillInfoPage"));
        QVERIFY(arguments == WidgetRoutes::Json({{"typeId", b.typeId.value_or(0)}, {"billId", b.id.value_or(0)}}));
    }

    // A switch to months while a day page is on its way: the late day reply adds nothing.
    void switchDropsTheOlderKind() {
        auto *form = h().open<SaleTrendForm>("SaleTrendForm");
        // A day ten characters long and a huge amount: if this row slipped in, both the date check
        // and the total would show it.
        SandboxReply late = SandboxReply::ok(Json::array({trendRow("2020-01-01", 1000000, 1000000)}));
        late.delayMs = 400;
        sb().server().answerNext("GET", "home/block/sale_trend", late);
        // Started without waiting for the end, so that its reply is still on the way when the tab
        // is pressed.
        auto refreshing = form->gridController()->buildGridData(true);
        Q_UNUSED(refreshing);
        // Gives the day request time to go out and take the delayed reply; otherwise the month
        // request could take it.
        QTest::qWait(50);
        drive::press(form->tabBar()->tabButtons().at(1));
        // Outlasts the delay of 400 ms, so the late reply has had its chance to do harm before the
        // rows are checked.
        QTest::qWait(600);
        QVERIFY(TrendHost::waitIdle(form->gridController()));
        QCOMPARE(form->periodKind(), QStringLiteral("month"));
        // "yyyy-MM" has 7 characters, a day has 10.
        for (const SaleTrendData &r : form->loadedRows())
            QCOMPARE(r.date.value_or("").size(), 7);
        double sales = 0, cash = 0;
        sums(form, sales, cash);
        QVERIFY(sameMoney(form->salesTotal(), sales));
    }

    // Both curves cast a soft shadow (painted, no graphics effect): a few pixels
    // off a line the view is tinted once the curves have risen, far from both it is bare.
    void curvesCastAShadow() {
        // Equal amounts make both curves level, so a point straight above or below a line is at a
        // known distance from it.
        QList<SaleTrendData> rows;
        for (int i = 0; i < 30; ++i) {
            SaleTrendData r;
            r.date = QDate(2026, 5, 1).addDays(i).toString(Qt::ISODate);
            r.saleTotal = 1000;
            r.cashMoney = 200;
            rows << r;
        }
        QWidget ground;
        ground.resize(800, 200);
        QChartView *view = SaleTrendForm::trendChart(rows, false);
        view->setParent(&ground);
        view->setGeometry(ground.rect());
        ground.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ground, kelvo::test::kPatienceMs));
        const auto series = view->chart()->series();
        QCOMPARE(series.size(), 2);
        // Grabs the view afresh at each call, so a polled check sees the current state of the
        // animation. Alpha is 0 where nothing was painted.
        const auto alphaAt = [view](QPointF at) { return qAlpha(view->grab().toImage().pixel(at.toPoint())); };
        const QPointF sales = view->chart()->mapToPosition(QPointF(15, 1000), series[0]);
        const QPointF cash = view->chart()->mapToPosition(QPointF(15, 200), series[1]);
        // With more than 80 pixels between the lines, their midpoint is over 40 from either and
        // out of reach of both shadows.
        QVERIFY(cash.y() - sales.y() > 80);
        // Polled because the curves take time to rise; once this one is tinted the other points
        // are read a single time.
        QTRY_VERIFY(alphaAt(cash + QPointF(0, 4)) > 4);
        QVERIFY(alphaAt(cash - QPointF(0, 4)) > 4);
        QVERIFY(alphaAt(sales + QPointF(0, 4)) > 4);
        QCOMPARE(alphaAt((sales + cash) / 2), 0);
    }

    // No rows: no period text, totals 0, no curves; one row labels every position with its day.
    void emptyAndOneRow() {
        // Queued before the form opens, so its very first request is the one refused.
        sb().server().answerNext("GET", "home/block/sale_trend", SandboxReply::refusal("统计服务繁忙"));
        auto *form = h().open<SaleTrendForm>("SaleTrendForm");
        QTRY_VERIFY(h().toasts.texts().contains("统计服务繁忙"));
        QVERIFY(!form->periodText()->isVisible());
        QCOMPARE(form->salesText()->text(), "累计销售\n┋" + roundToTotal(0) + "┋");
        QVERIFY(!form->lineChart());
        // The argument is the number of rows: a single row is labelled at position 0, while 45
        // rows share 10 labels instead of having one each.
        QCOMPARE(SaleTrendForm::labelPositions(1), QList<double>{0});
        QCOMPARE(SaleTrendForm::labelPositions(45).size(), 10);
        SaleTrendData one;
        one.date = QStringLiteral("2023-05-03");
        QCOMPARE(SaleTrendForm::axisLabel({one}, 0, false), QStringLiteral("05-03"));
        // With the month flag set, the label takes the month and adds "-01".
        one.date = QStringLiteral("2023-05");
        QCOMPARE(SaleTrendForm::axisLabel({one}, 0, true), QStringLiteral("05-01"));
    }
};

KELVO_TEST_CLASS(TestSaleTrend);
#include "tst_sale_trend.moc"
