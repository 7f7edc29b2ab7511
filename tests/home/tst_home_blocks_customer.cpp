/*
 * Checks the customer trend arithmetic with plain calls, then drives the customer home blocks in a
 * signed-in app that talks to a sandbox server. Before each block test, and each data row of it,
 * init() builds a sandbox and then an app on it, and cleanup() takes them down in reverse. A block
 * test shapes the sandbox's records or queues a reply, puts blocks up with useBlocks(), and
 * compares what they hold and show with the sandbox's requests and data. Queued replies have to be
 * set before the load that is to take them, be it useBlocks() or a later pull(). Loads and window
 * changes finish in the event loop, so results are awaited with the QTRY macros, and fixed waits
 * give unwanted effects time to show.
 */
#include "forms/report/customer/customer_trend_form.h"
#include "clock/clock.h"
#include "pages/report/customer/customer_trend_detail_page.h"
#include "pages/report/customer/customer_trend_page.h"
#include "forms/report/statement/statement_detail_form.h"
#include "forms/report/statement/statement_list_form.h"
#include "entity/report/statement_list_entity.h"
#include "forms/home/block/block_customer.h"
#include "forms/home/right_block_widget.h"
#include "block_harness.h"
#include "home_fixture.h"
#include "pages/base/customer/customer_info_page.h"
#include "pages/report/statement/statement_detail_page.h"
#include "pages/report/statement/statement_list_page.h"
#include "sandbox_partners.h"
#include "sandbox_values.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QStackedBarSeries>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>
#include <QWindow>

namespace {

using Json = nlohmann::ordered_json;

// Takes the figures in the same order as trendJson(), so a case can be moved between the two. The
// last three default to nothing because the segments and the axis are tested on the first three
// alone.
CustomerTrendData trendPoint(double all, double lazy, double trade, double fresh = 0, double freshTrade = 0,
                             const char *date = "") {
    CustomerTrendData p;
    p.allCount = all;
    p.lazyCount = lazy;
    p.tradeCount = trade;
    p.newCount = fresh;
    p.newTradeCount = freshTrade;
    p.date = QString::fromUtf8(date);
    return p;
}

// The reply form of a point. The keys have to match what the block reads, including the capital in
// "Lazy_count": trendEdges() finds the value again in the bottom bar set.
Json trendJson(double all, double lazy, double trade, double fresh, double freshTrade, const char *date) {
    return Json{{"date", date}, {"all_count", all}, {"new_count", fresh}, {"new_trade_count", freshTrade},
                {"trade_count", trade}, {"Lazy_count", lazy}};
}

} // namespace

// The figures of the trend chart.
class TestCustomerFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Bottom up: dormant, active, the rest up to all customers.
    void segments_data() {
        QTest::addColumn<double>("all");
        QTest::addColumn<double>("lazy");
        QTest::addColumn<double>("trade");
        QTest::addColumn<double>("restHeight");
        // The rest is what all customers leave after the two parts: 20 - 10 - 5 = 5.
        QTest::newRow("10, 5 of 20") << 20.0 << 10.0 << 5.0 << 5.0;
        QTest::newRow("nothing") << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("all active") << 8.0 << 0.0 << 8.0 << 0.0;
        // 10 - 6 - 7 would be -3, but the rest stops at 0 while the two parts stay as they are, so
        // this bar stands 13 high for a count of 10.
        QTest::newRow("parts beyond all") << 10.0 << 6.0 << 7.0 << 0.0;
    }
    void segments() {
        // The column names are the contract with segments_data(): QFETCH looks them up by the
        // variable's name and needs the same type.
        QFETCH(double, all);
        QFETCH(double, lazy);
        QFETCH(double, trade);
        QFETCH(double, restHeight);
        const TrendSegments s = CustomerTrendChart::segments(trendPoint(all, lazy, trade));
        QCOMPARE(s.dormant, lazy);
        QCOMPARE(s.active, trade);
        QCOMPARE(s.rest, restHeight);
    }

    // The axis ends at the highest bar, not at the last point's count; at least 1.
    void axisTop_data() {
        QTest::addColumn<QList<double>>("counts");
        QTest::addColumn<double>("top");
        QTest::newRow("last highest") << QList<double>{3, 8, 12} << 12.0;
        // The case that tells the highest count from the last one: 30 is expected although the
        // points end at 20.
        QTest::newRow("earlier higher") << QList<double>{30, 25, 20} << 30.0;
        QTest::newRow("last 0") << QList<double>{4, 0} << 4.0;
        // Without the floor of 1 the axis would run from 0 to 0 and have no range to draw in.
        QTest::newRow("all 0") << QList<double>{0, 0, 0} << 1.0;
        QTest::newRow("no points") << QList<double>{} << 1.0;
        // The floor also holds for a count between 0 and 1: 0.4 gives 1, not 0.4.
        QTest::newRow("fractions") << QList<double>{0.4} << 1.0;
    }
    void axisTop() {
        QFETCH(QList<double>, counts);
        QList<CustomerTrendData> points;
        // Half and a quarter of the count add up to less than the count, so the parts never decide
        // the top and the expected value is the largest count itself.
        for (double c : counts)
            points.append(trendPoint(c, c / 2, c / 4));
        // QTEST compares with the "top" column of the current row directly, so that column needs
        // no QFETCH.
        QTEST(CustomerTrendChart::top(points), "top");
    }

    void tipAndWidth() {
        // Fractions are cut, not rounded: 3.9 shows as 3, 5.5 as 5 and 10.9 as 10. The count of
        // all customers and the new active ones do not appear in the text.
        QCOMPARE(CustomerTrendChart::tipText(trendPoint(20, 10.9, 5.5, 3.9, 1, "2024-03")),
                 QStringLiteral("2024-03\n新增：3\n活跃：5\n沉寂：10"));
        QCOMPARE(CustomerTrendChart::barWidth(370), 15.0);
        QCOMPARE(CustomerTrendChart::barWidth(100), 1.0);
    }
};

// The customer blocks on the home tab after a real sign-in, against the sandbox.
class TestCustomerBlocks : public hometest::BlockHarness {
    Q_OBJECT

    QList<QUrl> opened;

    // Looked up from the current sandbox at each call. Do not keep the reference from one test to
    // the next, as init() replaces the sandbox.
    SandboxWorld &world() const { return SandboxWorld::of(sb->server()); }

    static QString shown(QWidget *in, const char *name) {
        auto *t = in->findChild<SuperRichText *>(QString::fromUtf8(name));
        return t ? t->shownText() : QStringLiteral("<none>");
    }
    static QStringList shownAll(QWidget *in, const char *name) {
        QStringList out;
        for (auto *t : in->findChildren<SuperRichText *>(QString::fromUtf8(name)))
            out << t->shownText();
        return out;
    }
    // The type is part of the search: a widget of the right name but another class is not found.
    // Rows and "更多" are TapBoxes, hence the default; the telephone button needs ExIconButton
    // named.
    template <class T = TapBox>
    static QList<T *> all(QWidget *in, const char *name) {
        return in->findChildren<T *>(QString::fromUtf8(name));
    }
    // Needs a chart to be there. chartView() is null after an empty or refused reply, so wait for
    // points before calling this or setsOf().
    static QChart *chartOf(BlockCustomerTrend *t) { return static_cast<QChartView *>(t->chartView())->chart(); }
    // The sets come in stacking order: 0 dormant, 1 active, 2 the rest. The tests index them by
    // these positions.
    static QList<QBarSet *> setsOf(BlockCustomerTrend *t) {
        auto *series = static_cast<QStackedBarSeries *>(chartOf(t)->series().first());
        return series->barSets();
    }
    // The customers' birthdays: all cleared but these, days from today.
    void birthdaysIn(const QList<std::pair<int, int>> &idAndDays) {
        // Clearing comes first so that birthdays from the sandbox's own data cannot add rows to
        // the counts. The walk only reads; the change goes through partner(), which gives the
        // record to write to.
        for (const Json &p : world().partners().all())
            if (Json *w = world().partners().partner(p.value("id", 0)))
                (*w)["birthday"] = "";
        // The ids have to exist, as the record is dereferenced directly. Only month and day carry
        // over: 3 days from 30 December is stored as 1988-01-02, so the turn of the year is left
        // to whoever evaluates the birthday.
        for (const auto &[id, days] : idAndDays) {
            const QDate d = Clock::today().addDays(days);
            // 1988 is a leap year: every day of the calendar is someone's birthday in it.
            (*world().partners().partner(id))["birthday"] =
                QDate(1988, d.month(), d.day()).toString(Qt::ISODate).toStdString();
        }
    }
    // A sale on credit: the whole amount stays as the customer's debt.
    bool postCreditSale(int tpId, double total) {
        // Takes the last of the sandbox's goods with its default spec. Size and colour are the
        // first ones listed, or 0 for goods that have none.
        const Json &g = world().goods().all().back();
        const int spec = g.at("default_spec_id").get<int>();
        const int size = g.at("size").empty() ? 0 : g.at("size")[0].at("id").get<int>();
        const int colour = g.at("color").empty() ? 0 : g.at("color")[0].at("id").get<int>();
        // Quantity and unit rate are 1, so the same total serves as the price, the line total and
        // the bill total. Nothing is paid in cash. The date of today and status 1 make the bill
        // count in lost(), which looks at bills of status 1 and above.
        Json body{{"type_id", 4}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
                  {"tp_id", tpId}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", total},
                  {"cash_money", 0.0}, {"total", total}, {"qty", 1.0},
                  {"goods", Json::array({{{"id", g.at("id")}, {"name", g.at("name")}, {"qty", 1.0}, {"total", total},
                                          {"item_list", Json::array({{{"spec_id", spec}, {"size_id", size},
                                                                      {"color_id", colour}, {"qty", 1.0},
                                                                      {"price", total}, {"unit_rate", 1.0}}})}}})}};
        FetchArgs args{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = std::move(body)};
        // Posts through the app's own client and runs the event loop until the reply is in, so the
        // ledger has changed when this returns. False means that the bill was not taken.
        return QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args))).ok();
    }
    // The store's customers by debt, the five largest.
    QList<std::pair<int, double>> storeDebts() const {
        // Works the expected list out from the sandbox's records, apart from the reply, so that
        // debt() compares two separate results. It reads the current state at each call and can be
        // used again after a sale.
        QList<std::pair<int, double>> out;
        for (const Json &p : world().partners().all()) {
            // Only partners of type 1 that are not system records count as customers here.
            if (p.value("type", 0) != 1 || p.value("sys", false))
                continue;
            const Json *a = world().partners().account(p.value("id", 0));
            // The ledger account's debt comes first; the figure in the partner record is used only
            // when there is no account.
            const double debt = a ? a->value("debt", 0.0) : p.value("debt", 0.0);
            // Customers who owe nothing, or whose balance is negative, are left out, so the list
            // may be shorter than five.
            if (debt > 0)
                out.append({p.value("id", 0), debt});
        }
        // Stable, because the rows are compared by id: customers with equal debts keep the order
        // of the partner list.
        std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
        return out.mid(0, 5);
    }
    // The signature and the time stamp are left out, as they are not the block's own. The rest is
    // compared in order and in full, so an extra key, a lost one or a changed order fails; an
    // empty list means no own keys at all.
    static bool onlyOwnQuery(const SandboxRequest &r, const QStringList &keys) {
        QStringList got;
        for (const auto &[key, value] : r.query)
            if (key != "sign" && key != "timestamp")
                got << key;
        return got == keys;
    }
    // A closed route may still be on the stack, so each is asked whether it is closed. Null means
    // that no window is open.
    ModalRoute *openWindow() const {
        for (ModalRoute *r : ModalRoute::stack())
            if (!r->isClosed())
                return r;
        return nullptr;
    }
    void closeWindows() {
        for (ModalRoute *r : ModalRoute::stack())
            if (!r->isClosed())
                r->close();
        // Waits until the stack reports nothing open, so a following waitForForm() cannot pick up
        // a window that is on its way out. A failure here leaves only this helper; the calling
        // test goes on.
        QTRY_VERIFY(!openWindow());
    }

private Q_SLOTS:
    // The environment is set up once for the whole class and waited for, as the slot itself is not
    // a coroutine.
    void initTestCase() { QCoro::waitFor(ENV::initEnvironment()); }
    void init() {
        sb = std::make_unique<TestSandbox>();
        // Stored before the app is built, so that it starts with a known width of the right
        // column. shots() asks for other widths through restartAt().
        SpUtil::putDouble(QStringLiteral("mainFormRightWidth"), 300);
        opened.clear();
        // Collects the addresses instead of handing them to the system, so that no test starts a
        // dialler. Returning true reports them as opened.
        ImageUtils::setUrlOpenerForTest([this](const QUrl &u) {
            opened.append(u);
            return true;
        });
        // The sandbox has to exist by now, since the sign-in is answered by it.
        app = std::make_unique<hometest::SignedInApp>();
        QVERIFY(app->signIn());
    }
    void cleanup() {
        closeWindows();
        // The app goes before the sandbox it talks to. The opener is reset as well, because its
        // lambda holds a pointer to this object.
        app.reset();
        sb.reset();
        ImageUtils::setUrlOpenerForTest({});
    }

    // The trend asks for its date type; the bars are the reply's points with
    // their three segments, the axis tops at the highest; each tab shows its kind.
    void trend() {
        // The number picks the block: 208 is the trend, 207 the debts, 209 the lost customers and
        // 210 the birthdays.
        useBlocks({208});
        auto *trend = block<BlockCustomerTrend>();
        QVERIFY(trend);
        QTRY_VERIFY(!trend->points().isEmpty());
        const auto asked = seen("home/block/cust_trend");
        // Exactly one request for the first load; a second would mean that the block loads twice
        // when it is put up.
        QCOMPARE(asked.size(), 1);
        QVERIFY(onlyOwnQuery(asked.last(), {"date_type"}));
        QCOMPARE(asked.last().queryValue("date_type"), QStringLiteral("month"));

        // Both ends count: this month and the 11 before it. In March 2024 the points run from
        // 2023-04 to 2024-03.
        QCOMPARE(trend->points().size(), 12);
        const QDate today = Clock::today();
        QCOMPARE(trend->lastPoint().date, today.toString("yyyy-MM"));
        QCOMPARE(trend->points().first().date, today.addMonths(-11).toString("yyyy-MM"));
        const auto sets = setsOf(trend);
        QCOMPARE(sets.size(), 3);
        QCOMPARE(sets[0]->color(), RGB::primary);
        QCOMPARE(sets[1]->color(), QColor(0xFB, 0x71, 0x35));
        QCOMPARE(sets[2]->color(), QColor(0x3B, 0xD2, 0x6B));
        // Starts at 1 like the chart's own floor, so the comparison with the axis also holds if
        // every count is 0.
        double highest = 1;
        for (int i = 0; i < 12; ++i) {
            const CustomerTrendData &p = trend->points()[i];
            QCOMPARE(sets[0]->at(i), p.lazyCount);
            QCOMPARE(sets[1]->at(i), p.tradeCount);
            // The three segments add up to all customers only as long as the two parts do not
            // exceed them, which holds for the sandbox's figures; see "parts beyond all" for the
            // other case.
            QCOMPARE(sets[0]->at(i) + sets[1]->at(i) + sets[2]->at(i), p.allCount);
            highest = std::max(highest, p.allCount);
        }
        auto *axis = static_cast<QValueAxis *>(chartOf(trend)->axes(Qt::Vertical).first());
        QCOMPARE(axis->min(), 0.0);
        QCOMPARE(axis->max(), highest);
        const CustomerTrendData last = trend->lastPoint();
        QCOMPARE(shown(trend, "blockTitle"), QStringLiteral("客户趋势 (共%1家)").arg(doubleToStr(last.allCount)));
        QCOMPARE(shown(trend, "trendDate"), last.date);
        // Old active customers are not sent by the service. They are the active ones less the new
        // active ones, with the fraction cut.
        QCOMPARE(shown(trend, "trendActiveOld"),
                 QStringLiteral("活跃老客数：%1").arg(qint64(last.tradeCount - last.newTradeCount)));

        // "季": the quarters, the last one this quarter.
        press(trend->tabs()->tabButtons().at(1));
        QTRY_COMPARE(trend->points().size(), 4);
        QCOMPARE(seen("home/block/cust_trend").last().queryValue("date_type"), QStringLiteral("quarter"));
        // Months 1 to 3 give 1, and so on: for May (5 - 1) / 3 is 1 in whole numbers, plus 1 makes
        // Q2.
        QCOMPARE(trend->lastPoint().date, QStringLiteral("%1-Q%2").arg(today.year()).arg((today.month() - 1) / 3 + 1));
        QCOMPARE(setsOf(trend)[0]->count(), 4);

        // "月" held back, then "季": the quarter reply stays.
        sb->server().delayNext("GET", "home/block/cust_trend", 600);
        // Counted before the presses, so that the checks below speak only of the requests made
        // from here on.
        const int before = int(seen("home/block/cust_trend").size());
        press(trend->tabs()->tabButtons().at(0));
        // Lets the month request go out first, so that it and not the quarter request takes the
        // delay.
        QTest::qWait(50);
        press(trend->tabs()->tabButtons().at(1));
        QTRY_COMPARE(seen("home/block/cust_trend").size(), before + 2);
        // Longer than the delay of 600, so the month reply has come in by the time of the checks.
        // Without this wait they would pass before the late reply could do any harm.
        QTest::qWait(800);
        QTRY_COMPARE(trend->dateType(), QStringLiteral("quarter"));
        // 12 points here would mean that the late month reply had replaced the quarters.
        QCOMPARE(trend->points().size(), 4);

        // The pull asks for the type last chosen.
        pull();
        QTRY_COMPARE(seen("home/block/cust_trend").size(), before + 3);
        QCOMPARE(seen("home/block/cust_trend").last().queryValue("date_type"), QStringLiteral("quarter"));
    }

    // Replies as the service may give them: figures truncated, a last count of
    // 0 under larger earlier bars, an empty reply and a refusal.
    void trendEdges() {
        // Queued before the block is put up, as its first load is the one to take this reply.
        sb->server().answerNext("GET", "home/block/cust_trend",
                                SandboxReply::ok(Json::array({trendJson(30, 10, 15, 2, 1, "2024-01"),
                                                              trendJson(20, 10, 5, 3, 0, "2024-02"),
                                                              trendJson(0, 0, 0, 3.9, 1.2, "2024-03")})));
        useBlocks({208});
        auto *trend = block<BlockCustomerTrend>();
        QTRY_COMPARE(trend->points().size(), 3);
        auto *axis = static_cast<QValueAxis *>(chartOf(trend)->axes(Qt::Vertical).first());
        // Set by the first point; the last one, with 0, would give 1.
        QCOMPARE(axis->max(), 30.0);
        QCOMPARE(setsOf(trend)[0]->at(1), 10.0);
        QCOMPARE(setsOf(trend)[1]->at(1), 5.0);
        // The second point: 20 - 10 - 5 leaves 5 for the top segment.
        QCOMPARE(setsOf(trend)[2]->at(1), 5.0);
        QCOMPARE(shown(trend, "trendNew"), QStringLiteral("新客数：3"));
        QCOMPARE(shown(trend, "trendActiveNew"), QStringLiteral("活跃新客数：1"));
        // 0 active less 1.2 new active is -1.2, cut towards zero to -1. A negative figure is shown
        // as it comes and not raised to 0.
        QCOMPARE(shown(trend, "trendActiveOld"), QStringLiteral("活跃老客数：-1"));
        QCOMPARE(shown(trend, "blockTitle"), QStringLiteral("客户趋势 (共0家)"));
        // The bar's tooltip: its period and three counts.
        QTRY_VERIFY(trend->chartView() && trend->chartView()->isVisible());
        // The index is that of the point, so 0 is the oldest bar. Its count of 30 is not in the
        // tip.
        trend->showTip(0);
        QVERIFY(trend->tip() && trend->tip()->isVisible());
        QCOMPARE(shown(trend->tip(), "trendTipText"), QStringLiteral("2024-01\n新增：2\n活跃：15\n沉寂：10"));

        // An empty reply hides the chart; the figures keep the point shown.
        sb->server().answerNext("GET", "home/block/cust_trend", SandboxReply::ok(Json::array()));
        pull();
        QTRY_VERIFY(trend->points().isEmpty());
        // The chart view itself is gone, not just hidden, so chartOf() and setsOf() cannot be used
        // until a reply with points arrives.
        QVERIFY(!trend->chartView());
        QCOMPARE(shown(trend, "trendDate"), QStringLiteral("2024-03"));
        QCOMPARE(shown(trend, "trendNew"), QStringLiteral("新客数：3"));

        // Brings the chart back first, so that its disappearance below is the refusal's doing. The
        // new date also shows which point the figures hold on to afterwards.
        sb->server().answerNext("GET", "home/block/cust_trend", SandboxReply::ok(Json::array({trendJson(5, 1, 2, 0, 0, "2024-04")})));
        pull();
        QTRY_VERIFY(trend->chartView());
        sb->server().answerNext("GET", "home/block/cust_trend", SandboxReply::refusal("统计服务繁忙"));
        pull();
        QTRY_VERIFY(!trend->chartView());
        QCOMPARE(shown(trend, "trendDate"), QStringLiteral("2024-04"));
    }

    // The debts of the partner ledger: the largest five and their total; a sale
    // on credit moves its customer up.
    void debt() {
        useBlocks({207});
        auto *debt = block<BlockCustomerDebt>();
        QTRY_VERIFY(!debt->rows().isEmpty());
        // The debts are asked for without any parameter, so the limit of five is not the block's
        // request but the service's answer.
        QVERIFY(onlyOwnQuery(seen("home/block/customer_debt").last(), {}));
        // Reads the ledger anew at each call, before and after the sale. The sizes are compared
        // first, and a difference leaves the lambda before a row is indexed that is not there.
        auto expectStore = [&] {
            const auto store = storeDebts();
            QCOMPARE(debt->rows().size(), store.size());
            double sum = 0;
            for (int i = 0; i < store.size(); ++i) {
                QCOMPARE(debt->rows()[i].id.value_or(0), store[i].first);
                QCOMPARE(debt->rows()[i].debt.value_or(0), store[i].second);
                sum += store[i].second;
            }
            QCOMPARE(shown(debt, "debtTotal"), QStringLiteral("总欠款：") + roundToTotal(sum));
        };
        expectStore();
        const double top = debt->rows().first().debt.value_or(0);
        // 1000 above the present largest debt puts customer 5 first even if it owed nothing
        // before.
        QVERIFY(postCreditSale(5, top + 1000));
        pull();
        QTRY_COMPARE(debt->rows().first().id.value_or(0), 5);
        expectStore();
        QCOMPARE(all(debt, "debtRow").size(), debt->rows().size());
    }

    void debtTotals_data() {
        QTest::addColumn<QList<double>>("debts");
        QTest::addColumn<QString>("total");
        QTest::newRow("100 and 250.5") << QList<double>{100, 250.5} << QStringLiteral("350.5");
        // 0.25 + 10.004 is 10.254, shown as 10.25.
        QTest::newRow("to the cent") << QList<double>{0.25, 10.004} << QStringLiteral("10.25");
        // A sum without a fraction shows no decimals: 1234.5 + 0.5 gives 1235, not 1235.00.
        QTest::newRow("whole") << QList<double>{1234.5, 0.5} << QStringLiteral("1235");
        QTest::newRow("no data") << QList<double>{} << QStringLiteral("0");
    }
    // The title's total is the rows' sum under the firm's amount decimals, each
    // row its own debt; a reply without data is no rows and 0.
    void debtTotals() {
        QFETCH(QList<double>, debts);
        QFETCH(QString, total);
        Json rows = Json::array();
        for (int i = 0; i < debts.size(); ++i)
            rows.push_back(Json{{"debt", debts[i]}, {"id", 2 + i}, {"img", ""}, {"name", "客户" + std::to_string(i)},
                                {"tel", "13800000000"}});
        // The empty case sends null as its data, not an empty list, so the block has to read both
        // as no rows.
        sb->server().answerNext("GET", "home/block/customer_debt", SandboxReply::ok(debts.isEmpty() ? Json() : rows));
        useBlocks({207});
        auto *debt = block<BlockCustomerDebt>();
        // For the case without data the row count is right before anything has arrived. The
        // finished load and the seen request are awaited first, so that the checks below speak of
        // the reply.
        QTRY_COMPARE(debt->loads(), 1);
        QTRY_COMPARE(seen("home/block/customer_debt").size(), 1);
        QTRY_COMPARE(debt->rows().size(), debts.size());
        QTest::qWait(50);
        QTRY_COMPARE(shown(debt, "debtTotal"), QStringLiteral("总欠款：") + total);
        QStringList each;
        for (double d : debts)
            each << QStringLiteral("欠款：") + roundToTotal(d);
        // Compared as a whole list, so both the number of rows and their order count.
        QCOMPARE(shownAll(debt, "debtText"), each);
        // The divider and "更多" are always there.
        QCOMPARE(all(debt, "debtMore").size(), 1);
    }

    // Lost customers: the times as sent, the firm's days in the title; every
    // row a customer of the store without a bill since the start.
    void lost() {
        useBlocks({209});
        auto *lost = block<BlockCustomerLost>();
        QTRY_COMPARE(seen("home/block/customer_lost").size(), 1);
        const auto asked = seen("home/block/customer_lost").last();
        QVERIFY(onlyOwnQuery(asked, {"start_time", "end_time", "page", "page_size"}));
        const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
        // The format has to match to the millisecond; any other spelling of the time gives an
        // invalid date and fails the next check.
        const QDateTime start = QDateTime::fromString(asked.queryValue("start_time"), fmt);
        QVERIFY(start.isValid());
        // The start carries the time of the request, and the clock has moved on since, hence the
        // margin of 30 seconds around 60 days ago.
        QVERIFY(qAbs(start.secsTo(Clock::now().addDays(-60))) < 30);
        // The end is the last second of today and not the present moment, so its milliseconds are
        // .000.
        QCOMPARE(asked.queryValue("end_time"), QDateTime(Clock::today(), QTime(23, 59, 59)).toString(fmt));
        QCOMPARE(asked.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(asked.queryValue("page_size"), QStringLiteral("5"));
        QCOMPARE(shown(lost, "blockTitle"), QStringLiteral("新增流失客户 (60天无交易)"));
        // The sandbox may have no lost customers at all, so there is no row count to wait for and
        // a fixed pause has to do.
        QTest::qWait(100);
        const QString since = start.date().toString(Qt::ISODate);
        // Each row is held against all stored bills of its customer. Dates in the form yyyy-MM-dd
        // order as text: with a start on 2024-01-10, a bill of 2024-01-09 passes and one of the
        // 10th fails.
        for (const CustomerLostData &r : lost->rows())
            for (const auto &b : SandboxBills::of(sb->server()).stored())
                if (sandbox_json::intOf(b, "tp_id") == r.id.value_or(-1) && sandbox_json::intOf(b, "status") >= 1)
                    QVERIFY2(QString::fromStdString(b.value("date", std::string())).left(10) < since,
                             qPrintable(r.name.value_or("")));
        QCOMPARE(all(lost, "customerRow").size(), lost->rows().size());
        // 5 is also the page size asked for, so "更多" appears just when the page is full.
        QCOMPARE(all(lost, "lostMore").size(), lost->rows().size() >= 5 ? 1 : 0);

        // A customer's first bill takes it off the list.
        if (!lost->rows().isEmpty()) {
            // The id is copied before the pull, since the rows are replaced by it.
            const int id = lost->rows().first().id.value_or(0);
            QVERIFY(postCreditSale(id, 10));
            pull();
            QTRY_COMPARE(seen("home/block/customer_lost").size(), 2);
            QTest::qWait(100);
            // Only this customer's absence is checked; another may have moved up into its place.
            for (const CustomerLostData &r : lost->rows())
                QVERIFY(r.id.value_or(0) != id);
        }
    }

    void lostRows_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("more");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("4 rows") << 4 << false;
        QTest::newRow("5 rows") << 5 << true;
    }
    // "无流失客户" without rows, "更多" from 5 rows; the age of each customer.
    void lostRows() {
        QFETCH(int, count);
        QFETCH(bool, more);
        Json rows = Json::array();
        // Three days back on the app's clock, which the row turns into "3天前 创建".
        const QString created = Clock::now().addDays(-3).toString("yyyy-MM-dd HH:mm:ss");
        for (int i = 0; i < count; ++i)
            rows.push_back(Json{{"create_time", created.toStdString()}, {"id", 2 + i}, {"img", ""},
                                {"name", "客户" + std::to_string(i)}, {"tel", "13800000000"}});
        sb->server().answerNext("GET", "home/block/customer_lost", SandboxReply::ok(rows));
        useBlocks({209});
        auto *lost = block<BlockCustomerLost>();
        QTRY_COMPARE(seen("home/block/customer_lost").size(), 1);
        // With no rows this holds from the start, which is why the request is awaited before it.
        QTRY_COMPARE(lost->rows().size(), count);
        QTest::qWait(50);
        QTRY_COMPARE(all(lost, "customerRow").size(), count);
        QCOMPARE(all(lost, "lostMore").size(), more ? 1 : 0);
        QCOMPARE(shown(lost, "emptyText"), count ? QStringLiteral("<none>") : QStringLiteral("无流失客户"));
        // The text is looked at only when there is a row, as first() on an empty list is not
        // allowed.
        if (count)
            QCOMPARE(shownAll(lost, "customerText").first(), QStringLiteral("客户0\n3天前 创建"));
    }

    // Without the firm's lost days nothing is asked and the block stays empty.
    void lostWithoutDays() {
        // Cleared after the sign-in and before the block is put up, since the block reads the days
        // when it loads.
        Firm::config->lostCustDays = std::nullopt;
        useBlocks({209});
        auto *lost = block<BlockCustomerLost>();
        // The load counts as done even though no request is made, so it can be waited for here.
        QTRY_COMPARE(lost->loads(), 1);
        // Gives a request that should not be made the time to reach the sandbox; the count of 0
        // would otherwise prove nothing.
        QTest::qWait(200);
        QTRY_COMPARE(seen("home/block/customer_lost").size(), 0);
        QCOMPARE(shown(lost, "emptyText"), QStringLiteral("无流失客户"));
    }

    // The birthdays within the firm's 7 days, soonest first; "更多" from 3 rows.
    void birthday() {
        // Given out of order on purpose: customer 5, due in 1 day, has to come before 6, due in 3.
        // Customer 7 is 10 days away, beyond the 7, and stays out.
        birthdaysIn({{6, 3}, {5, 1}, {7, 10}});
        useBlocks({210});
        auto *b = block<BlockCustomerBirthday>();
        QTRY_COMPARE(b->rows().size(), 2);
        const auto asked = seen("home/block/customer_birthday").last();
        QVERIFY(onlyOwnQuery(asked, {"page", "page_size"}));
        QCOMPARE(asked.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(asked.queryValue("page_size"), QStringLiteral("5"));
        QCOMPARE(shown(b, "blockTitle"), QStringLiteral("7日内生日客户"));
        QCOMPARE(b->rows()[0].id.value_or(0), 5);
        QCOMPARE(b->rows()[1].id.value_or(0), 6);
        const QDate soon = Clock::today().addDays(1);
        const QString name = QString::fromStdString(world().partners().partner(5)->value("name", std::string()));
        QCOMPARE(shownAll(b, "customerText").first(),
                 name + QStringLiteral("\n生日：") + soon.toString("MM-dd"));
        QCOMPARE(all(b, "birthdayMore").size(), 0);

        // A birthday today counts as 0 days and comes first. It is also the third row, the one
        // that brings "更多".
        birthdaysIn({{6, 3}, {5, 1}, {7, 0}});
        pull();
        QTRY_COMPARE(b->rows().size(), 3);
        QCOMPARE(b->rows()[0].id.value_or(0), 7);
        QTRY_COMPARE(all(b, "birthdayMore").size(), 1);

        birthdaysIn({});
        pull();
        QTRY_COMPARE(b->rows().size(), 0);
        QTRY_COMPARE(shown(b, "emptyText"), QStringLiteral("无客户"));
    }

    // A birthday as the service writes it shows month and day only.
    void birthdayText() {
        sb->server().answerNext("GET", "home/block/customer_birthday",
                                SandboxReply::ok(Json::array({{{"birthday", "1990-03-05"}, {"id", 2}, {"img", ""},
                                                               {"name", "张三"}, {"tel", ""}}})));
        useBlocks({210});
        auto *b = block<BlockCustomerBirthday>();
        QTRY_COMPARE(b->rows().size(), 1);
        // The year is dropped, so 1990-03-05 becomes 03-05.
        QCOMPARE(shownAll(b, "customerText"), QStringList{QStringLiteral("张三\n生日：03-05")});
    }

    // Every tap's target: tabs titled by the module the arguments pick, the
    // stand-ins' arguments, the floating pages, the telephone.
    void taps() {
        // Customer 5 is the soonest and therefore the first birthday row, which the record and
        // telephone checks below depend on.
        birthdaysIn({{5, 1}, {6, 2}, {7, 3}});
        useBlocks({208, 207, 209, 210});
        auto *trend = block<BlockCustomerTrend>();
        auto *debt = block<BlockCustomerDebt>();
        auto *lost = block<BlockCustomerLost>();
        auto *birthday = block<BlockCustomerBirthday>();
        // The lost block is not waited for, as the sandbox may have no rows for it; it gets a
        // reply of its own further down.
        QTRY_VERIFY(!trend->points().isEmpty() && !debt->rows().isEmpty() && birthday->rows().size() == 3);

        press(trend->findChild<TapBox *>("customerTrendCard"));
        QTRY_COMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->tabText(1), QStringLiteral("客户趋势"));
        auto *trendForm = qobject_cast<CustomerTrendForm *>(tabs()->page(1));
        QVERIFY(trendForm);
        // Its calls answered before the test goes on.
        QTRY_VERIFY(trendForm->gridController()->isInited() && !trendForm->gridController()->isLoading());
        QTRY_VERIFY(!trendForm->levels().isEmpty());

        // Each new tab comes to the front, so the home tab is brought back before the next block
        // is used.
        tabs()->setCurrentIndex(0);
        const CustDebtData first = debt->rows().first();
        // Through the window, where the user clicks.
        QWidget *row = all(debt, "debtRow").first();
        // The point is near the left edge at half the row's height, turned into window coordinates
        // because the click goes to the native window and finds its widget from there.
        drive::click(row->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                     row->mapTo(row->window(), QPoint(20, row->height() / 2)));
        QTRY_COMPARE(tabs()->count(), 3);
        QCOMPARE(tabs()->tabText(2), QStringLiteral("客户对账"));
        auto *statement = qobject_cast<StatementDetailForm *>(tabs()->page(2));
        QVERIFY(statement);
        QCOMPARE(statement->model().tpId, first.id.value_or(0));
        QCOMPARE(statement->model().name, first.name.value_or(QString()));
        // 1 stands for customers, the same type that storeDebts() filters by.
        QCOMPARE(statement->partnerType(), 1);

        // "更多" of the debts: the customers' statement list replaces the tab of that title.
        tabs()->setCurrentIndex(0);
        press(debt->findChild<TapBox *>("debtMore"));
        QTRY_VERIFY(qobject_cast<StatementListForm *>(tabs()->page(2)));
        // Still home, trend and statement: the list took the place of the single customer's
        // statement, since both carry the title "客户对账".
        QCOMPARE(tabs()->count(), 3);
        QCOMPARE(tabs()->tabText(2), QStringLiteral("客户对账"));
        QCOMPARE(qobject_cast<StatementListForm *>(tabs()->page(2))->tpType(), 1);

        // The birthday row: the customer's record in a floating window.
        tabs()->setCurrentIndex(0);
        press(all(birthday, "customerRow").first());
        auto *page = waitForForm<CustomerInfoPage>();
        QVERIFY(page);
        QTRY_COMPARE(page->id.value_or(0), 5);
        closeWindows();
        press(birthday->findChild<TapBox *>("birthdayMore"));
        auto *list = waitForForm<CustomerTrendDetailPage>();
        QVERIFY(list);
        // Today's birthdays count: the list starts at the beginning of today.
        QCOMPARE(list->startTime(), std::optional(QDateTime(Clock::today(), QTime(0, 0))));
        // The firm's 7 days, with the last one counted to its end.
        QCOMPARE(list->endTime(), std::optional(QDateTime(Clock::today().addDays(7), QTime(23, 59, 59))));
        QCOMPARE(list->headText().right(6), QStringLiteral(" 生日 客户"));
        // Lets the page finish its load before it is closed. An empty list is finished too, which
        // noMore tells.
        QTRY_VERIFY(!list->isLoading && (list->rowCount() > 0 || list->noMore));
        closeWindows();

        // The telephone dials the number's digits, "+" and "-", and opens nothing else.
        (*world().partners().partner(5))["tel"] = "+86 138-0013 8000 转2";
        pull();
        // value(0) gives an empty row instead of failing while the list is being replaced.
        QTRY_COMPARE(birthday->rows().value(0).tel.value_or(""), QStringLiteral("+86 138-0013 8000 转2"));
        QTRY_VERIFY(!all<ExIconButton>(birthday, "telButton").isEmpty());
        press(all<ExIconButton>(birthday, "telButton").first());
        // Spaces and the character before the 2 are dropped, but the 2 itself is a digit and
        // stays: "+86 138-0013 8000 转2" becomes +86138-001380002.
        QCOMPARE(opened, QList<QUrl>{QUrl("tel:+86138-001380002")});
        // The button lies in a row that opens the customer's record; the pause would show a press
        // that reached the row as well.
        QTest::qWait(200);
        QVERIFY(!openWindow());
        QCOMPARE(tabs()->count(), 3);

        // Lost rows: a customer that is gone opens nothing; "更多" opens the trend report.
        Json rows = Json::array();
        // The first id belongs to no partner of the sandbox, the others do. Five rows are needed
        // for "更多" to appear.
        for (int id : {999999, 2, 3, 4, 5})
            rows.push_back(Json{{"create_time", "2024-01-01 08:00:00"}, {"id", id}, {"img", ""}, {"name", "客户"}, {"tel", ""}});
        sb->server().answerNext("GET", "home/block/customer_lost", SandboxReply::ok(rows));
        pull();
        QTRY_COMPARE(lost->rows().size(), 5);
        QTRY_COMPARE(all(lost, "customerRow").size(), 5);
        press(all(lost, "customerRow").first());
        // Time for a lookup of the unknown customer to come back, so that a window opened by
        // mistake would be seen.
        QTest::qWait(400);
        QVERIFY(!openWindow());
        press(all(lost, "customerRow").at(1));
        QVERIFY(waitForForm<CustomerInfoPage>());
        QTRY_COMPARE(waitForForm<CustomerInfoPage>()->id.value_or(0), 2);
        closeWindows();
        press(lost->findChild<TapBox *>("lostMore"));
        // The earlier "客户趋势" tab closes and the new one comes last.
        QTRY_COMPARE(tabs()->tabText(2), QStringLiteral("客户趋势"));
        // The number of tabs is 3 before and after, so it cannot be waited for; the title in the
        // last place is what changes.
        QCOMPARE(tabs()->count(), 3);
        QCOMPARE(tabs()->currentIndex(), 2);
        QCOMPARE(tabs()->tabText(1), QStringLiteral("客户对账"));
    }

    // The staff account may see the customers' statements but not the trend
    // report: the trend opens nothing, the debts open the customers' module.
    void staffRights() {
        // Changes the account before any block is put up, so that the blocks are built and their
        // taps judged under the staff's rights.
        signInStaff();
        useBlocks({208, 207, 209});
        auto *trend = block<BlockCustomerTrend>();
        auto *debt = block<BlockCustomerDebt>();
        auto *lost = block<BlockCustomerLost>();
        QTRY_VERIFY(!trend->points().isEmpty() && !debt->rows().isEmpty());
        QTRY_COMPARE(lost->loads(), 1);
        press(trend->findChild<TapBox *>("customerTrendCard"));
        // Called directly, because the "更多" button is there only with five rows and the sandbox
        // may give fewer.
        lost->tapMore();
        // A tab that must not open can only be shown by waiting; the count is still 1 afterwards.
        QTest::qWait(300);
        QTRY_COMPARE(tabs()->count(), 1);
        press(debt->findChild<TapBox *>("debtMore"));
        QTRY_COMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->tabText(1), QStringLiteral("客户对账"));
        tabs()->setCurrentIndex(0);
        press(all(debt, "debtRow").first());
        // The statement of one customer takes over the list's tab of the same title, so the count
        // stays at 2.
        QTRY_VERIFY(qobject_cast<StatementDetailForm *>(tabs()->page(1)));
        QCOMPARE(tabs()->count(), 2);
    }

    // The pointer over a bar shows its tooltip; a press on the chart opens the
    // trend report as a press on the card does (through the window, as a user's).
    void trendPointer() {
        useBlocks({208});
        auto *trend = block<BlockCustomerTrend>();
        QTRY_VERIFY(!trend->points().isEmpty());
        auto *view = static_cast<QChartView *>(trend->chartView());
        // The tallest bar, pointed at half its height (this month's may be too
        // low to point at).
        const auto height = [](const CustomerTrendData &p) {
            // Adds up the drawn segments instead of taking the count of all customers, as the bar
            // is higher than that count when its parts exceed it.
            const TrendSegments s = CustomerTrendChart::segments(p);
            return s.dormant + s.active + s.rest;
        };
        int i = 0;
        // Only a strictly higher bar replaces the choice, so the earliest of equals is used.
        for (int k = 1; k < trend->points().size(); ++k)
            if (height(trend->points()[k]) > height(trend->points()[i]))
                i = k;
        QVERIFY(height(trend->points()[i]) > 0);
        // Where the bar is, read again while waiting: the plot area moves while
        // the chart lays itself out.
        QPointF bar;
        // Chart positions run by the point's index across and the count upwards, so (i, half the
        // height) is the middle of the bar.
        const auto barPoint = [&] { return view->chart()->mapToPosition(QPointF(i, height(trend->points()[i]) / 2)); };
        // The bars grow in an animation: point once the bar is under the pointer.
        auto *series = qobject_cast<QStackedBarSeries *>(view->chart()->series().value(0));
        QVERIFY(series);
        // The scene also holds other rectangles, such as backgrounds. The colours of the three
        // sets tell the bars from them.
        QList<QColor> colours;
        for (QBarSet *set : series->barSets())
            colours.append(set->color());
        // Stores the point it has just tested in bar, so that the move and the click below use the
        // place where the bar was found and not an earlier one.
        const auto barThere = [&] {
            bar = barPoint();
            const QList<QGraphicsItem *> under = view->scene()->items(bar);
            return std::any_of(under.begin(), under.end(), [&](QGraphicsItem *item) {
                // Graphics items are not QObjects, so a dynamic_cast is needed to pick out the
                // rectangles.
                auto *rect = dynamic_cast<QGraphicsRectItem *>(item);
                return rect && colours.contains(rect->brush().color());
            });
        };
        QTRY_VERIFY(barThere());
        const QPoint at = view->mapFromScene(bar);
        // Goes to the viewport, which is the widget that receives the mouse events of a graphics
        // view; the point was mapped to its coordinates above.
        QTest::mouseMove(view->viewport(), at);
        QTRY_VERIFY(trend->tip() && trend->tip()->isVisible());
        QCOMPARE(shown(trend->tip(), "trendTipText"), CustomerTrendChart::tipText(trend->points()[i]));
        QWindow *window = view->window()->windowHandle();
        // The same point once more, now in window coordinates for the click through the native
        // window.
        drive::click(window, Qt::LeftButton, Qt::NoModifier, view->viewport()->mapTo(view->window(), at));
        QTRY_COMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->tabText(1), QStringLiteral("客户趋势"));
        // And on the figures above the chart.
        tabs()->setCurrentIndex(0);
        QWidget *date = trend->findChild<QWidget *>("trendDate");
        drive::click(window, Qt::LeftButton, Qt::NoModifier, date->mapTo(date->window(), date->rect().center()));
        // The trend report stands at index 1 again, and the press brings it to the front.
        QTRY_COMPARE(tabs()->currentIndex(), 1);
    }

    // The phone layout opens its pages in floating windows.
    void phoneTargets() {
        useBlocks({208, 207, 209});
        auto *trend = block<BlockCustomerTrend>();
        auto *debt = block<BlockCustomerDebt>();
        auto *lost = block<BlockCustomerLost>();
        QTRY_VERIFY(!trend->points().isEmpty() && !debt->rows().isEmpty());
        // Switched only once the blocks have their data, so that the layout matters for the taps
        // alone.
        ENV::isDesktopApp = false;
        auto expect = [&](const std::function<void()> &tap, const char *screen, const Json &arguments) {
            tap();
            auto *page = waitForForm<PreparingPage>();
            QVERIFY2(page, screen);
            QCOMPARE(page->screenName(), QString::fromUtf8(screen));
            QVERIFY2(page->arguments() == arguments, page->arguments().dump().c_str());
            closeWindows();
        };
        StatementListData first;
        first.id = debt->rows().first().id;
        first.name = debt->rows().first().name;
        first.type = 1;
        // The taps are called directly here; what counts is where they lead, as the presses
        // themselves are covered by taps().
        trend->tapCard();
        QVERIFY(waitForForm<CustomerTrendPage>());
        closeWindows();
        debt->tapRow(0);
        auto *statement = waitForForm<StatementDetailPage>();
        QVERIFY(statement);
        // The fallback of -1 keeps a row without an id from matching a statement whose id is 0.
        QCOMPARE(statement->statement()->tpId, first.id.value_or(-1));
        QCOMPARE(statement->titleText()->text(), first.name.value_or(QString()));
        QCOMPARE(statement->statement()->payLabel, QStringLiteral("收款"));
        QVERIFY(!statement->fromTpInfo());
        closeWindows();
        debt->tapMore();
        QVERIFY(waitForForm<StatementListPage>());
        closeWindows();
        lost->tapMore();
        auto *lazy = waitForForm<CustomerTrendDetailPage>();
        QVERIFY(lazy);
        QCOMPARE(lazy->endTime(), std::optional(QDateTime(Clock::today(), QTime(23, 59, 59))));
        // The end is compared to the second, but of the start only the day, 60 days back as in the
        // block's title.
        QCOMPARE(lazy->startTime()->date(), Clock::today().addDays(-60));
        QVERIFY(lazy->headText().endsWith(QStringLiteral(" 沉寂 客户")));
        QTRY_VERIFY(!lazy->isLoading && (lazy->rowCount() > 0 || lazy->noMore));
        closeWindows();
        ENV::isDesktopApp = true;
        // Still the home tab alone: every target went to a window and none to a tab.
        QCOMPARE(tabs()->count(), 1);
    }

    void refusals_data() {
        QTest::addColumn<QString>("path");
        // A flat list of keys and values in turn, which refusals() sets pair by pair. An empty
        // list sends no parameters.
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<bool>("answered");
        const QString day = Clock::today().toString(Qt::ISODate);
        QTest::newRow("trend without date_type") << "home/block/cust_trend" << QStringList{} << false;
        QTest::newRow("trend by day") << "home/block/cust_trend" << QStringList{"date_type", "day"} << false;
        QTest::newRow("trend by quarter") << "home/block/cust_trend" << QStringList{"date_type", "quarter"} << true;
        QTest::newRow("lost, end before start")
            << "home/block/customer_lost"
            << QStringList{"start_time", day + " 10:00:00.000", "end_time", day + " 09:59:59.000", "page", "1", "page_size", "5"}
            << false;
        // Leaving the times out is refused even with correct paging, so the two are checked apart.
        QTest::newRow("lost without times") << "home/block/customer_lost" << QStringList{"page", "1", "page_size", "5"} << false;
        QTest::newRow("lost, a day") << "home/block/customer_lost"
                                     << QStringList{"start_time", day + " 00:00:00.000", "end_time", day + " 23:59:59.000",
                                                    "page", "1", "page_size", "5"}
                                     << true;
        // The same as the accepted day above but for the page: pages count from 1.
        QTest::newRow("lost, page 0") << "home/block/customer_lost"
                                      << QStringList{"start_time", day + " 00:00:00.000", "end_time", day + " 23:59:59.000",
                                                     "page", "0", "page_size", "5"}
                                      << false;
        QTest::newRow("birthdays without paging") << "home/block/customer_birthday" << QStringList{} << false;
        QTest::newRow("birthdays") << "home/block/customer_birthday" << QStringList{"page", "1", "page_size", "5"} << true;
    }
    // The sandbox refuses what the service would.
    void refusals() {
        QFETCH(QString, path);
        QFETCH(QStringList, query);
        QFETCH(bool, answered);
        QueryParams params;
        // Steps by two and stops before a key that has no value, so an odd list cannot read past
        // its end.
        for (int i = 0; i + 1 < query.size(); i += 2)
            params.set(query[i], query[i + 1]);
        // Refusals are the expected result in most rows, so the client is told not to show a
        // message for them.
        FetchArgs args{.url = path, .getParam = std::move(params), .toastFailure = false};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
        QCOMPARE(reply.ok(), answered);
    }

    // The four blocks, light and dark, wide and at 260.
    void shots_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        // One row for each look and width, named after both; the saved picture's name is put
        // together in refusals' neighbour shots() from the same two values.
        for (const auto &look : gallery::kLooks)
            for (int width : {420, 260})
                QTest::addRow("%s_%d", look.name, width) << look.dark << width;
    }
    void shots() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        // The app from init() runs at a width of 300, so it is started again at the one wanted
        // before anything is put up.
        QVERIFY(restartAt(width));
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        birthdaysIn({{5, 1}, {6, 2}, {7, 3}});
        useBlocks({208, 207, 209, 210});
        QTRY_VERIFY(!block<BlockCustomerTrend>()->points().isEmpty());
        QTRY_VERIFY(!block<BlockCustomerDebt>()->rows().isEmpty());
        QTRY_COMPARE(block<BlockCustomerBirthday>()->rows().size(), 3);
        // Lets the bars finish growing, so that the picture does not catch them halfway.
        QTest::qWait(800);
        auto *trend = block<BlockCustomerTrend>();
        // The last point but one: with 12 months, index 10.
        trend->showTip(int(trend->points().size()) - 2);
        QWidget *list = main()->rightBlocks()->list()->widget();
        QWidget *last = main()->rightBlocks()->items().last().view;
        // The lower edge of the last block in the list's own coordinates, with 10 to spare. It
        // limits the picture to the blocks and leaves out the empty space below them.
        const int bottom = last->mapTo(list, QPoint(0, last->height())).y() + 10;
        // Grabs the list's content widget and not the window, so blocks scrolled out of sight are
        // in the picture too.
        const QImage img = list->grab(QRect(0, 0, list->width(), bottom)).toImage();
        QVERIFY(gallery::notBlank(img));
        QDir().mkpath(QStringLiteral("/tmp/shots/blocks"));
        QVERIFY(img.save(QStringLiteral("/tmp/shots/blocks/customer_%1_%2.png")
                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                             .arg(width)));
        // The theme belongs to a single shared provider and would carry over into the tests that
        // follow, so light is put back and given time to take effect.
        ThemeProvider::inst().setTheme(ThemeMode::light);
        QTest::qWait(400);
    }
};

// Both classes carry Q_OBJECT in a source file, so the generated .moc has to be included after
// their definitions, at the very end.
KELVO_TEST_CLASS(TestCustomerFigures);
KELVO_TEST_CLASS(TestCustomerBlocks);
#include "tst_home_blocks_customer.moc"
