/*
 * Checks the home tab's staff sales, stock warning, expiry warning and money account blocks at two
 * levels. The first class feeds hand-made rows to the plain functions that work out texts, shares
 * and colours. The second runs the real blocks in a signed-in app against a sandbox server: a test
 * puts blocks on the column by number, finds them by type, and compares what they show with the
 * requests the server saw and with the store behind it. Sign-in comes before any block is placed,
 * and a pull makes the blocks ask again after the store was changed or a canned reply queued. Firm
 * settings, theme and the server's store are shared state, so some tests put them back or settle
 * pending calls before going on.
 */
#include "forms/report/owner/performance_form.h"
#include "clock/clock.h"
#include "pages/report/owner/performance_info_page.h"
#include "pages/report/stock/batch_exp_query_page.h"
#include "pages/report/stock/stock_query_info_page.h"
#include "entity/report/finance_total_entity.h"
#include "forms/report/finance/finance_cash_form.h"
#include "forms/report/finance/finance_detail_form.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "forms/report/stock/stock_warn_list_form.h"
#include "forms/home/block/block_money_account.h"
#include "forms/home/block/block_owner_sale.h"
#include "forms/home/block/block_stock_warn.h"
#include "forms/home/right_block_widget.h"
#include "block_harness.h"
#include "home_fixture.h"
#include "sandbox/books_http.h"
#include "model/home_model.h"
#include "model/login_model.h"
#include "network/dio_utils.h"
#include "sandbox_money.h"
#include "sandbox_stock_warn.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/home_theme.h"
#include "util/num_util.h"
#include "util/pub_function.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/circular_progress.h"
#include "widgets/ex_icon.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/floating_window.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

// Two JSON values alike, both written out when not.
#define JSON_SAME(a, b)                                                                                  \
    do {                                                                                                 \
        const nlohmann::ordered_json a_ = (a), b_ = (b);                                                 \
        QVERIFY2(a_ == b_, (a_.dump() + " != " + b_.dump()).c_str());                                    \
    } while (0)

namespace moretest {

using Json = nlohmann::ordered_json;

// Milliseconds are part of the text, because the blocks' start_time and end_time are compared with
// it as strings, not as parsed times.
const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// The end of a day is its last whole second, so the milliseconds stay zero: 2024-03-01 gives
// "2024-03-01 00:00:00.000" and "2024-03-01 23:59:59.000". An end at .999 would not match what the
// blocks send.
QString dayText(const QDate &d, bool end) { return QDateTime(d, end ? QTime(23, 59, 59) : QTime(0, 0)).toString(kTime); }

// Builds the row through fromJson, as a reply would be read. With nullopt the sale_total key is
// left out altogether, which is a different input from a sale of 0.
PerformanceData staff(const char *name, std::optional<double> sale) {
    Json row{{"back_total", 0.0}, {"id", 1},         {"name", name},    {"profit", 0.0},
             {"return_money", 0.0}, {"sale_bill_count", 1}, {"sale_qty", 1.0}};
    if (sale)
        row["sale_total"] = *sale;
    return PerformanceData::fromJson(row);
}

} // namespace moretest

// What the blocks work out of their rows.
class TestMoreBlockFigures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expiry date from production date and shelf life, the day text and its colour.
    void expiryTexts_data() {
        // INT_MIN in expDays or expireDays and an empty prodDate mean that the row lacks that key.
        // The date and days columns hold the expected texts and are read by QTEST through their
        // names.
        QTest::addColumn<QString>("prodDate");
        QTest::addColumn<int>("expDays");
        QTest::addColumn<int>("expireDays");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("days");
        QTest::addColumn<bool>("past");
        // 2024-03-01 plus 10 days is 2024-03-11, shown without year or leading zero. A count of 0
        // already reads as due but still takes the coming colour, since past begins at -1.
        QTest::newRow("due today") << "2024-03-01" << 10 << 0 << "3-11到期" << "已到期" << false;
        // The sign picks the wording and colour, and the text carries the bare number: -3 becomes
        // 3 days past.
        QTest::newRow("past") << "2024-03-01" << 10 << -3 << "3-11到期" << "过期3天" << true;
        QTest::newRow("coming") << "2024-03-01" << 10 << 12 << "3-11到期" << "剩余12天" << false;
        // 30 days from 2024-01-30 must pass through the end of January and land on 29 February:
        // two days reach 1 February, the other 28 reach the 29th.
        QTest::newRow("leap day") << "2024-01-30" << 30 << 5 << "2-29到期" << "剩余5天" << false;
        // A row without a day count reads like a count of 0, due and not past, while its date is
        // still worked out from the other two figures.
        QTest::newRow("no day count") << "2024-01-30" << 30 << INT_MIN << "2-29到期" << "已到期" << false;
        // The two texts are independent. Without a production date, or without a shelf life in the
        // next row, the date text is empty, yet the day text still follows from expire_days.
        QTest::newRow("no production date") << "" << 30 << -1 << "" << "过期1天" << true;
        QTest::newRow("no shelf life") << "2024-01-30" << INT_MIN << 4 << "" << "剩余4天" << false;
    }
    void expiryTexts() {
        QFETCH(QString, prodDate);
        QFETCH(int, expDays);
        QFETCH(int, expireDays);
        QFETCH(bool, past);
        moretest::Json row{{"goods_id", 1}, {"batch_code", "B1"}};
        // Absent values are left out of the JSON instead of being sent as null or 0, so the
        // optional fields of the parsed row stay unset.
        if (!prodDate.isEmpty())
            row["prod_date"] = prodDate.toStdString();
        if (expDays != INT_MIN)
            row["exp_days"] = expDays;
        if (expireDays != INT_MIN)
            row["expire_days"] = expireDays;
        const ExpiryLook look = expiryLook(GoodsExpWarnData::fromJson(row));
        QTEST(look.date, "date");
        QTEST(look.days, "days");
        QCOMPARE(look.colour, past ? HomeColor::expiryPast() : HomeColor::expiryComing());
    }

    // Each row's share of the rows' total, the ring's text in the firm's decimals.
    void ownerShares_data() {
        QTest::addColumn<bool>("endZero");
        // Rows lie in the same order in sales, shares and texts, so index i means one staff member
        // in all three.
        QTest::addColumn<QList<double>>("sales"); // -1: the row lacks its figure
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("shares");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("600 and 400") << false << QList<double>{600, 400} << 1000.0 << QList<double>{0.6, 0.4}
                                     << QStringList{"60%", "40%"};
        // Same figures as the row before; the setting for end zeros alone turns "60%" into
        // "60.0%".
        QTest::newRow("600 and 400, end zeros kept") << true << QList<double>{600, 400} << 1000.0
                                                     << QList<double>{0.6, 0.4} << QStringList{"60.0%", "40.0%"};
        QTest::newRow("one of all") << false << QList<double>{250} << 250.0 << QList<double>{1} << QStringList{"100%"};
        // 100 of 300 is 0.3333…, shown as 33.33%, and 200 of 300 rounds up to 66.67%. The shares
        // themselves stay unrounded, only the texts are cut to the decimals.
        QTest::newRow("a third") << false << QList<double>{100, 200} << 300.0 << QList<double>{1.0 / 3, 2.0 / 3}
                                 << QStringList{"33.33%", "66.67%"};
        // A total of 0 must not be divided by: the shares are 0. The text is plain "0%" even
        // though end zeros are kept here.
        QTest::newRow("nothing sold") << true << QList<double>{0, 0} << 0.0 << QList<double>{0, 0}
                                      << QStringList{"0%", "0%"};
        // The row without a figure counts as 0 towards the total and keeps its place in the lists,
        // so the other row holds the whole 50 and shows 100%.
        QTest::newRow("a row without figure") << false << QList<double>{-1, 50} << 50.0 << QList<double>{0, 1}
                                              << QStringList{"0%", "100%"};
        QTest::newRow("no rows") << false << QList<double>{} << 0.0 << QList<double>{} << QStringList{};
    }
    void ownerShares() {
        QFETCH(bool, endZero);
        QFETCH(QList<double>, sales);
        // The texts depend on the firm's decimals, so the test sets its own configuration first.
        // With two decimals everywhere, the one setting that varies between the data rows is
        // endZero.
        FirmDataConfig config;
        config.decimalQty = 2;
        config.decimalPrice = 2;
        config.decimalTotal = 2;
        config.decimalEndZero = endZero;
        Firm::config = config;
        QList<PerformanceData> rows;
        // A negative sale is the table's mark for a row without a figure and is turned into
        // nullopt here; 0 goes through as a real figure.
        for (double s : sales)
            rows.append(moretest::staff("某", s < 0 ? std::nullopt : std::optional<double>(s)));
        // The leading :: is needed: inside this class the bare name means the test slot, not the
        // function being tested.
        const OwnerShares out = ::ownerShares(rows);
        QTEST(out.total, "total");
        QTEST(out.texts, "texts");
        QFETCH(QList<double>, shares);
        // The sizes are compared first because the loop below indexes both lists with one counter.
        QCOMPARE(out.shares.size(), shares.size());
        // qFuzzyCompare works relative to the size of its operands and is of no use when one of
        // them is 0, which some shares are. Adding 1 to both sides moves the comparison away from
        // 0.
        for (int i = 0; i < shares.size(); ++i)
            QVERIFY(qFuzzyCompare(1 + out.shares[i], 1 + shares[i]));
        // The configuration outlives this test, so it is cleared again and other tests don't
        // inherit these decimals.
        Firm::config.reset();
    }

    // The card's mark and colours by subject code.
    void moneyLooks_data() {
        // The colours are written in lower case because QColor::name() returns "#rrggbb" that way
        // and the comparison is one of strings.
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("cash") << "1001" << 59268 << "#f89b01" << "#e67e00";
        QTest::newRow("bank") << "1002" << 58938 << "#64bd39" << "#54b425";
        QTest::newRow("wechat") << "1003" << 58950 << "#298ee0" << "#1b94d6";
        // A code outside the three above gets the fallback mark and colours. It starts with 1004
        // and has six digits, so it also shows that a longer code is accepted.
        QTest::newRow("other") << "100401" << 59038 << "#434341" << "#515151";
    }
    void moneyLooks() {
        QFETCH(QString, code);
        QTEST(BlockMoneyAccount::getSubjectIcon(code), "icon");
        QTEST(HomeColor::moneyCard(code).from.name(), "from");
        QTEST(HomeColor::moneyCard(code).to.name(), "to");
    }
};

// The stock, staff and money blocks on the home tab, driven against the sandbox.
class TestMoreBlocks : public hometest::BlockHarness {
    Q_OBJECT

    using Json = nlohmann::ordered_json;


    // Looks for a rich text of that object name first, and if there is none, for a widget of that
    // name with a rich text somewhere inside it. When neither exists the result is an empty
    // string, so a QTRY_COMPARE on it can wait for a widget still to be built.
    static QString textIn(QWidget *in, const QString &name) {
        auto *t = in->findChild<SuperRichText *>(name);
        if (!t)
            if (auto *box = in->findChild<QWidget *>(name))
                t = box->findChild<SuperRichText *>();
        return t ? t->text() : QString();
    }
    // Collects the texts below a widget whatever their object names, for checks that ask whether a
    // text appears at all.
    static QStringList textsIn(QWidget *in) {
        QStringList out;
        for (auto *t : in->findChildren<SuperRichText *>())
            out << t->text();
        return out;
    }
    // Posts a receipt dated today through the app's own client and blocks until the answer is in,
    // so a pull right after it finds the bill in the store. One subject line carries the whole
    // amount, which keeps the line and the bill's totals equal; code says which account receives
    // it.
    bool postReceipt(double money, const char *code = "1001") {
        Json body{{"type_id", 14}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
                  {"tp_id", 2}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", money}, {"total", money},
                  {"subject", Json::array({{{"name", "现金"}, {"code", code}, {"money", money}, {"link_id", 1}}})}};
        FetchArgs args{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = std::move(body)};
        return QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args))).ok();
    }
    // A GET of the signed-in client; the reply's retCode.
    int ask(const QString &path, QueryParams query) {
        // The failure toast is turned off because the callers expect a refusal. Whatever the
        // reason for a failed reply, it comes back as -1, and success as 1.
        FetchArgs args{.url = path, .getParam = std::move(query), .toastFailure = false};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
        return reply.ok() ? 1 : -1;
    }
    PreparingPage *tabPage(int i) const { return qobject_cast<PreparingPage *>(tabs()->page(i)); }
    // The food shop's demo firm, whose batches expire.
    void signInFood() {
        // The old app is destroyed before the new one is made. Assigning the new one directly
        // would construct it while the old one still exists.
        app.reset();
        app = std::make_unique<hometest::SignedInApp>();
        QVERIFY(app->login());
        // Signing in takes two steps: loginDemo gets the reply for the chosen demo firm,
        // LoginProcess then takes it over into the app. The main form is entered after both, so
        // that it is built for the food shop.
        const auto r = QCoro::waitFor(LoginModel::loginDemo(2));
        QCOMPARE(r.retCode, 1);
        QVERIFY(QCoro::waitFor(LoginModel::LoginProcess(r)));
        MainForm::enter();
        QTRY_VERIFY(main());
        main()->ensureBuilt();
        // A wait of 0 lets events already queued by the build run before the caller places its
        // blocks.
        QTest::qWait(0);
    }
    // The server keeps a separate world for the food shop. Tests on that shop must read goods and
    // batches here and not from the world that of() gives without a firm.
    const SandboxWorld &food() { return SandboxWorld::of(sb->server(), SandboxWorld::Firm::food); }
    // A sale of today in the food shop, out of a batch of one base unit the first warehouse holds.
    bool postFoodSale() {
        for (const Json &g : food().goods().all())
            for (const SandboxStock::Batch &b : food().stock().batches(1, g.value("id", 0))) {
                // One unit is sold, so the batch must hold at least 1, and the unit rate must be 1
                // so that one sold unit takes exactly one base unit out of it. Other batches are
                // passed over.
                if (b.qty < 1 || food().goods().unitRate(b.key.goodsId, b.key.specId) != 1.0)
                    continue;
                Json body = books_http::billBody(4, {b.key.goodsId, b.key.specId, 0, 0}, 1, 30, Clock::today());
                // The bill names the very batch that was found, with code, production date and the
                // same quantity of 1. The first batch that qualifies ends the search, and false is
                // returned when none does or the post fails.
                body["goods"][0]["item_list"][0]["batchs"] = Json::array(
                    {{{"code", b.code.toStdString()}, {"qty", 1.0}, {"prod_date", b.prodDate.toStdString()}}});
                return books_http::post(QStringLiteral("bill/info"), body).ok;
            }
        return false;
    }

private Q_SLOTS:
    // Runs once before the tests of the class. waitFor spins an event loop until the coroutine has
    // finished, so the environment is ready by the first sign-in.
    void initTestCase() { QCoro::waitFor(ENV::initEnvironment()); }
    // Qt Test calls this before each test function and each data row, so no test builds on the
    // tabs or blocks of the one before.
    void init() {
        startSignedIn();
    }
    // Called after failed tests as well, which is why taking the app down belongs here and not at
    // the end of a test.
    void cleanup() { stop(); }

    // Today's five best staff members as the store has them; each period asks
    // for its own bounds; a late reply of an earlier period is dropped.
    void ownerSale() {
        useBlocks({203});
        auto *owners = block<BlockOwnerSale>();
        QVERIFY(owners);
        // The request leaves some time after the block is placed, so the count is waited for.
        // Comparing with exactly 1 also fails if the block has asked twice by then.
        QTRY_COMPARE(seen("report/performance/list").size(), 1);
        const QDate today = Clock::today();
        auto asked = seen("report/performance/list").last();
        QCOMPARE(asked.queryValue("start_time"), moretest::dayText(today, false));
        QCOMPARE(asked.queryValue("end_time"), moretest::dayText(today, true));
        QCOMPARE(asked.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(asked.queryValue("page_size"), QStringLiteral("5"));
        QVERIFY(!asked.hasQuery("desc"));
        QTRY_VERIFY(!owners->rows().isEmpty());
        QVERIFY(owners->rows().size() <= 5);

        // A sale of staff member 2 today: the pull shows it among today's figures.
        const auto saleOf = [owners](int id) {
            // Gives the member's shown sales, or -1 when no row has that id. No expected total
            // here is negative, so a waiting comparison goes on until the row is there.
            for (const auto &r : owners->rows())
                if (r.id == id)
                    return r.saleTotal.get();
            return -1.0;
        };
        double before = 0; // staff member 2's sales today, as the store holds them
        // Sums the stored sales of member 2 that count for today: type 4, status 1 or above, and a
        // date whose first ten characters are today's, which drops the time of day. The expected
        // figure below is this sum plus the new sale, rounded to two decimals because adding
        // doubles leaves small remainders.
        for (const auto &b : SandboxBills::of(sb->server()).stored())
            if (b.value("type_id", 0) == 4 && b.value("status", 0) >= 1 && b.value("owner_id", 0) == 2
                && QString::fromStdString(b.value("date", std::string())).left(10) == today.toString(Qt::ISODate))
                before += b.value("final_total", 0.0);
        // The amount must be larger than any other member's sales of the day, since the check
        // below expects member 2 in first place.
        QVERIFY(hometest::postSale(sb->server(), 999888));
        pull();
        QTRY_COMPARE(seen("report/performance/list").size(), 2);
        // Waited on, not read at once: staff member 2 may lead already (early in
        // the day), before the pull's reply is shown.
        QTRY_COMPARE(saleOf(2), std::round((before + 999888) * 100) / 100);
        QCOMPARE(owners->rows().first().id, std::optional<int>(2));
        // The expected texts and shares come from the function tested in the class above, so this
        // part checks that the widgets show them, with ring i belonging to row i.
        const OwnerShares shares = ownerShares(owners->rows());
        QCOMPARE(textIn(owners, "ownerTotal"), "￥" + roundToTotal(shares.total));
        const auto rings = owners->findChildren<CircularProgress *>("ownerShare");
        QCOMPARE(rings.size(), owners->rows().size());
        for (int i = 0; i < rings.size(); ++i) {
            QCOMPARE(*rings[i]->args().value, shares.shares[i]);
            QCOMPARE(textIn(rings[i], "ownerShareText"), shares.texts[i]);
        }

        // The four periods, each with its bounds.
        struct Period {
            // Position in the tab bar: 0 is the year, 1 the quarter, 2 the month and 3 today.
            int tab;
            QDate from, to;
        };
        // Whole-number division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1
        // = 7, so the quarter starts on 1 July. Three months later less one day is its end, 30
        // September.
        const QDate qFrom(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
        const QList<Period> periods{{0, QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)},
                                    {1, qFrom, qFrom.addMonths(3).addDays(-1)},
                                    {2, QDate(today.year(), today.month(), 1),
                                     QDate(today.year(), today.month(), today.daysInMonth())},
                                    {3, today, today}};
        // The block starts on today, and the list goes from the year to today, so each press
        // really changes the period and the loop ends where the next part expects it.
        for (const Period &p : periods) {
            // Counted before the press, so that the wait below can't be satisfied by a request of
            // an earlier period.
            const int n = int(seen("report/performance/list").size());
            press(owners->tabs()->tabButtons().at(p.tab));
            // A reload of the column may ask once more; the last request is the tab's.
            QTRY_VERIFY(seen("report/performance/list").size() > n
                        && seen("report/performance/list").last().queryValue("start_time")
                               == moretest::dayText(p.from, false));
            asked = seen("report/performance/list").last();
            QCOMPARE(asked.queryValue("end_time"), moretest::dayText(p.to, true));
            QTRY_COMPARE(owners->startTime().date(), p.from);
        }

        // "本年" answered late, after "今日": today's rows stay.
        press(owners->tabs()->tabButtons().at(3));
        QTRY_COMPARE(owners->tabs()->selectedIndex(), 3);
        // With no call pending, the rows can't change any more on their own and may be kept as the
        // picture to compare with later.
        QTRY_COMPARE(DioUtils::pendingCalls(), 0); // today's rows are shown
        const QList<PerformanceData> todays = owners->rows();
        // The next request for the list is kept unanswered. That is the year's, because its tab is
        // the next to be pressed.
        sb->server().holdNext("GET", "report/performance/list");
        press(owners->tabs()->tabButtons().at(0));
        // The year's request must have reached the server before today is pressed. Otherwise
        // today's request could be the one held and the replies would come back in the wrong order
        // for this test.
        QTRY_COMPARE(sb->server().heldCount(), 1);
        const int beforeToday = int(seen("report/performance/list").size());
        press(owners->tabs()->tabButtons().at(3));
        QTRY_VERIFY(seen("report/performance/list").size() > beforeToday);
        QTRY_COMPARE(DioUtils::pendingCalls(), 1); // only the year's is still out
        // Today's reply is already in, so the year's arrives last. If the block took whatever came
        // latest, the year's start and rows would now replace today's.
        sb->server().releaseHeld();
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        QTRY_COMPARE(owners->startTime().date(), today);
        QCOMPARE(owners->rows().size(), todays.size());
        for (int i = 0; i < todays.size(); ++i)
            QCOMPARE(owners->rows()[i].saleTotal.get(), todays[i].saleTotal.get());

        // The pull asks for the period last chosen; a period without sales shows no rows and 0.
        int n = int(seen("report/performance/list").size()) + 1;
        press(owners->tabs()->tabButtons().at(2));
        QTRY_COMPARE(seen("report/performance/list").size(), n);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        pull();
        QTRY_COMPARE(seen("report/performance/list").size(), n + 1);
        QCOMPARE(seen("report/performance/list").last().queryValue("start_time"),
                 moretest::dayText(QDate(today.year(), today.month(), 1), false));
        // The pull's rows shown first: landing while the tab is pressed, they
        // would rebuild the block under the press and the press would be lost.
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        // Queues an empty list for the next request, so the year shows no sales although the store
        // holds some. The answer serves one request; pressing today afterwards gets rows from the
        // store again.
        sb->server().answerNext("GET", "report/performance/list", SandboxReply::ok(Json::array()));
        press(owners->tabs()->tabButtons().at(0));
        QTRY_VERIFY(owners->rows().isEmpty());
        QCOMPARE(textIn(owners, "ownerTotal"), "￥" + roundToTotal(0));
        QVERIFY(owners->findChildren<TapBox *>("ownerRow").isEmpty());
        press(owners->tabs()->tabButtons().at(3));
        QTRY_VERIFY(!owners->rows().isEmpty());

        // A row opens its staff member's figures of the period in a floating page; "更多" the report.
        press(owners->findChildren<TapBox *>("ownerRow").first());
        // The page floats above the main form and takes no tab, which is why the tab count is
        // still 1 further down.
        auto *info = waitForForm<PerformanceInfoPage>();
        QVERIFY(info);
        // The whole row is handed to the page, not just an id, so the complete records are
        // compared.
        JSON_SAME(info->member().toJson(), owners->rows().first().toJson());
        QTRY_VERIFY(!seen("report/performance/info").isEmpty());
        QCOMPARE(seen("report/performance/info").last().queryValue("start_time"), moretest::dayText(today, false));
        QCOMPARE(seen("report/performance/info").last().queryValue("end_time"), moretest::dayText(today, true));
        QCOMPARE(tabs()->count(), 1);
        ModalRoute::closeOwn(info);
        // Gives the closing page a moment to go away, so the next press reaches the block and not
        // the page over it.
        QTest::qWait(100);
        press(owners->findChild<TapBox *>("ownerMore"));
        QTRY_COMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->tabText(1), QStringLiteral("员工业绩"));
        QVERIFY(qobject_cast<PerformanceForm *>(tabs()->page(1)));
    }

    // The warnings are the store's goods outside their limits; a limit set
    // on a goods shows after the pull; rows and "更多" open the stock reports.
    void stockWarn() {
        // Not const, because the test changes a goods' limits directly in the store later on.
        SandboxWorld &world = SandboxWorld::of(sb->server());
        useBlocks({205});
        auto *warn = block<BlockGoodsStockWarn>();
        QVERIFY(warn);
        QTRY_COMPARE(seen("home/block/goods_stock_warn").size(), 1);
        QTRY_VERIFY(!warn->upperRows().isEmpty() || !warn->lowerRows().isEmpty());
        // The expected warnings are worked out from the store itself. Splitting them into two
        // lists keeps their order, which the block has to show as well.
        const auto expected = sandboxStockWarnings(world);
        QList<QPair<int, int>> upper, lower;
        for (const auto &w : expected)
            (w.upper ? upper : lower).append({w.goods->value("id", 0), w.whseId});
        QList<QPair<int, int>> shownUpper, shownLower;
        for (const auto &r : warn->upperRows()) {
            shownUpper.append({*r.id, *r.whseId});
            // The comparison is strict, as is the one for the lower rows: stock exactly at its
            // limit is no warning.
            QVERIFY(*r.qty > *r.upperLimit);
        }
        for (const auto &r : warn->lowerRows()) {
            shownLower.append({*r.id, *r.whseId});
            QVERIFY(*r.qty < *r.lowerLimit);
        }
        // Each list shows its first ten at most; mid(0, 10) leaves a shorter list whole. Of 13
        // expected warnings the first ten must appear, in the same order.
        QCOMPARE(shownUpper, upper.mid(0, 10));
        QCOMPARE(shownLower, lower.mid(0, 10));
        // The totals strip counts the same warnings.
        const auto totals = QCoro::waitFor(HomeModel::desktopTotal());
        QVERIFY(totals);
        // The strip counts the complete list, not the rows shown, so with more than ten warnings
        // of a kind its number is higher than the block's rows.
        QCOMPARE(totals->warnCount, std::optional<int>(int(expected.size())));
        QCOMPARE(warn->findChildren<TapBox *>("upperRow").size(), warn->upperRows().size());
        QCOMPARE(warn->findChildren<TapBox *>("lowerRow").size(), warn->lowerRows().size());
        // The button comes with the fifth row: four rows have none, five have one. The test
        // derives this from the rows because the store decides how many there are.
        QCOMPARE(warn->findChild<TapBox *>("upperMore") != nullptr, warn->upperRows().size() >= 5);
        QCOMPARE(warn->findChild<TapBox *>("lowerMore") != nullptr, warn->lowerRows().size() >= 5);
        const auto figures = warn->findChildren<SuperRichText *>("warnFigures");
        QVERIFY(!figures.isEmpty());
        // The marks around the two numbers are part of what text() returns. The quantity is
        // formatted by roundToQty and the limit is written as a plain whole number, so 120 against
        // a limit of 100 reads "┋120┋ / ‡100‡" when roundToQty gives 120.
        if (!warn->upperRows().isEmpty())
            QCOMPARE(figures.first()->text(), QStringLiteral("┋%1┋ / ‡%2‡")
                                                  .arg(roundToQty(warn->upperRows().first().qty))
                                                  .arg(*warn->upperRows().first().upperLimit));

        // A goods given limits it has long passed comes first under "缺货".
        const SandboxStock::Sku sku = world.stock().allSkus().first();
        // The pointer leads into the store, so the change is there for the next pull. The lower
        // limit of a million is far above the stock, and the null upper limit keeps the goods out
        // of the other list.
        Json *g = world.goods().find(sku.key.goodsId);
        (*g)["stock_warn"] = true;
        (*g)["lower_limit"] = 1000000;
        (*g)["upper_limit"] = Json();
        pull();
        // value(0) yields a default row when the list is empty, so the wait can begin while the
        // new rows are still on their way.
        QTRY_COMPARE(warn->lowerRows().value(0).id, std::optional<int>(sku.key.goodsId));
        QCOMPARE(warn->lowerRows().first().lowerLimit, std::optional<int>(1000000));

        // "积压" rows open the goods' stock as a tab without a warehouse, "缺货" rows the
        // page of their warehouse; "更多" the warnings of their kind.
        if (!warn->upperRows().isEmpty()) {
            press(warn->findChildren<TapBox *>("upperRow").first());
            QTRY_COMPARE(tabs()->count(), 2);
            QCOMPARE(tabs()->tabText(1), QStringLiteral("库存查询"));
            auto *stock = qobject_cast<StockQueryInfoForm *>(tabs()->page(1));
            QVERIFY(stock);
            QCOMPARE(stock->goodsId(), *warn->upperRows().first().id);
            // 0 stands for no warehouse chosen. The row has a warehouse, but the tab opened from
            // the upper list doesn't take it over.
            QCOMPARE(stock->whseId(), 0);
            FormRoutes::closeTab();
        }
        // The tab opened above may have asked for stock history too. Remembering the count lets
        // the search below start behind those requests.
        const qsizetype ledgers = seen("report/stock/history").size();
        press(warn->findChildren<TapBox *>("lowerRow").first());
        auto *page = waitForForm<StockQueryInfoPage>();
        QVERIFY(page);
        QCOMPARE(page->goodsId(), sku.key.goodsId);
        QCOMPARE(page->whseId(), *warn->lowerRows().first().whseId);
        // Finds the first history request after the press that is for this goods, or nothing yet,
        // which keeps the wait going. Both returns spell out the same optional type because a
        // lambda's return type is deduced and must agree.
        const auto pageLedger = [&] {
            const auto all = seen("report/stock/history");
            for (qsizetype i = ledgers; i < all.size(); ++i)
                if (all[i].queryValue("goods_id") == QString::number(sku.key.goodsId))
                    return std::optional<SandboxRequest>(all[i]);
            return std::optional<SandboxRequest>();
        };
        QTRY_VERIFY(pageLedger());
        QCOMPARE(pageLedger()->queryValue("whse_id"),
                 QString::number(*warn->lowerRows().first().whseId));
        ModalRoute::closeOwn(page);
        QTest::qWait(100);
        QTRY_COMPARE(tabs()->count(), 1);
        // The word serves three purposes: prefix of the button's object name, the form's warnType
        // and the warn_type of the request. So "upper" leads to "upperMore" and to
        // warn_type=upper.
        for (const char *kind : {"upper", "lower"}) {
            auto *more = warn->findChild<TapBox *>(QString::fromLatin1(kind) + "More");
            // With fewer than five rows of a kind there is no button to press, so that kind is
            // skipped.
            if (!more)
                continue;
            press(more);
            QTRY_COMPARE(tabs()->count(), 2);
            QCOMPARE(tabs()->tabText(1), QStringLiteral("库存预警"));
            auto *list = qobject_cast<StockWarnListForm *>(tabs()->page(1));
            QVERIFY(list);
            QCOMPARE(list->warnType(), QString::fromLatin1(kind));
            // The list must hold a request before last() may be called on it. In the second round
            // it already holds the first kind's, so the value itself is waited for as well.
            QTRY_VERIFY(!seen("report/stock/warn").isEmpty());
            QTRY_COMPARE(seen("report/stock/warn").last().queryValue("warn_type"), QString::fromLatin1(kind));
            FormRoutes::closeTab();
            QTRY_COMPARE(tabs()->count(), 1);
        }

        // Both lists empty: the card says so; a reply without data keeps the rows.
        sb->server().answerNext("GET", "home/block/goods_stock_warn",
                                SandboxReply::ok(Json{{"upper_list", Json::array()}, {"lower_list", Json::array()}}));
        pull();
        QTRY_COMPARE(textIn(warn, "warnNone"), QStringLiteral("无库存预警信息"));
        QVERIFY(warn->findChild<QWidget *>("warnHeading") == nullptr);
        sb->server().answerNext("GET", "home/block/goods_stock_warn", SandboxReply::ok());
        // The queued reply without data serves one request. The pull after it is answered from the
        // store, where the goods with the huge lower limit is still short, so rows must be there
        // again.
        pull();
        pull();
        QTRY_VERIFY(!warn->lowerRows().isEmpty());
    }

    // The food shop's batches near or past expiry, the soonest first, with
    // their dates and day texts; a row without dates shows the day text alone.
    void expiryWarn() {
        // Comes before useBlocks because it replaces the whole app; blocks placed earlier would go
        // away with the old main form.
        signInFood();
        useBlocks({206});
        auto *exp = block<BlockGoodsExpWarn>();
        QVERIFY(exp);
        QTRY_VERIFY(!exp->rows().isEmpty());
        const QDate today = Clock::today();
        QList<std::pair<int, int>> order; // still to come, soonest first; then expired, latest first
        QList<int> days;
        for (const auto &r : exp->rows()) {
            const Json *g = food().goods().find(*r.goodsId);
            QVERIFY(g);
            QCOMPARE(*r.expDays, g->value("exp_days", 0));
            // The day count is worked out anew from production date and shelf life and compared
            // with the one received. daysTo is negative for a date gone by: an expiry three days
            // ago must read -3.
            const QDate expiry = QDate::fromString(*r.prodDate, Qt::ISODate).addDays(*r.expDays);
            QCOMPARE(*r.expireDays, int(today.daysTo(expiry)));
            QVERIFY(*r.expireDays <= g->value("warn_days", 0));
            days << *r.expireDays;
            // Turns the expected order into pairs that sort by themselves. Days 2, 5, -1, -4
            // become (0,2), (0,5), (1,1), (1,4): those to come lead, and the expired follow with
            // the most recent first. Due today counts as still to come.
            order << (*r.expireDays >= 0 ? std::pair(0, *r.expireDays) : std::pair(1, -*r.expireDays));
        }
        QVERIFY(std::is_sorted(order.begin(), order.end()));
        // The batch bought to expire within its warning days, and ones past
        // expiry after it, unless ten still to come fill the block (mid-month
        // the food shop has that many; the rows below show the past ones).
        QVERIFY(days.first() >= 0);
        QVERIFY(days.last() < 0 || (days.size() == 10 && days.last() >= 0));
        // dates[i] belongs to row i here because these rows have their production dates. A row
        // without one has no date widget at all, as the five rows further down show, and the later
        // dates would move up.
        const auto dates = exp->findChildren<SuperRichText *>("expiryDate");
        const auto texts = exp->findChildren<SuperRichText *>("expiryDays");
        QCOMPARE(texts.size(), exp->rows().size());
        for (int i = 0; i < texts.size(); ++i) {
            const ExpiryLook look = expiryLook(exp->rows()[i]);
            QCOMPARE(dates[i]->text(), look.date);
            QCOMPARE(texts[i]->text(), look.days);
            QCOMPARE(*texts[i]->spans().first().style.color,
                     exp->rows()[i].expireDays.value_or(0) < 0 ? HomeColor::expiryPast() : HomeColor::expiryComing());
        }
        QCOMPARE(exp->findChild<TapBox *>("expiryMore") != nullptr, exp->rows().size() >= 5);

        // A row opens the stock page of its warehouse.
        press(exp->findChildren<TapBox *>("expiryRow").first());
        auto *page = waitForForm<StockQueryInfoPage>();
        QVERIFY(page);
        QCOMPARE(page->goodsId(), *exp->rows().first().goodsId);
        QCOMPARE(page->whseId(), *exp->rows().first().whseId);
        // The record is read once a load has been counted, since it comes with the page's own
        // request and not from the pressed row.
        QTRY_VERIFY(page->infoLoads() > 0);
        QCOMPARE(page->record().goodsId, exp->rows().first().goodsId);
        ModalRoute::closeOwn(page);
        QTest::qWait(100);

        // Five rows, one of them without dates: its day text alone, and "更多" under them.
        Json rows = Json::array();
        // i - 2 gives the day counts -2, -1, 0, 1, 2, so past, due and coming all occur, and the
        // last row has two days left. Production on 2024-01-30 with 30 days gives the date 2-29.
        for (int i = 0; i < 5; ++i)
            rows.push_back({{"goods_id", 1}, {"goods_code", "G1"}, {"goods_name", "饼干"}, {"batch_code", "B1"},
                            {"stock_qty", 3}, {"prod_date", "2024-01-30"}, {"exp_days", 30}, {"expire_days", i - 2},
                            {"whse_id", 1}});
        // Without its production date the last row loses its date text, leaving four dates for
        // five rows, while its day text must still appear.
        rows[4].erase("prod_date");
        sb->server().answerNext("GET", "home/block/goods_exp_warn", SandboxReply::ok(rows));
        pull();
        QTRY_COMPARE(exp->rows().size(), qsizetype(5));
        QTRY_COMPARE(exp->findChildren<SuperRichText *>("expiryDate").size(), 4);
        QCOMPARE(textIn(exp->findChildren<TapBox *>("expiryRow").at(4), "expiryDays"), QStringLiteral("剩余2天"));
        QVERIFY(textsIn(exp).contains(QStringLiteral("2-29到期")));
        press(exp->findChild<TapBox *>("expiryMore"));
        auto *batches = waitForForm<BatchExpQueryPage>();
        QVERIFY(batches);
        // The state is checked on the page and again in the request, so both the handing over and
        // its use are covered.
        QCOMPARE(batches->expState(), 1);
        QTRY_VERIFY(!seen("report/stock/batch_exp").isEmpty());
        QCOMPARE(seen("report/stock/batch_exp").last().queryValue("exp_state"), QStringLiteral("1"));
        ModalRoute::closeOwn(batches);
        QTest::qWait(100);

        sb->server().answerNext("GET", "home/block/goods_exp_warn", SandboxReply::ok(Json::array()));
        pull();
        QTRY_COMPARE(textIn(exp, "expiryNone"), QStringLiteral("无预警数据"));
    }

    // The cards are today's money in and out of each account; a posted receipt
    // moves the cash card; a card with money opens its ledger of the day.
    void moneyAccount() {
        const SandboxWorld &world = SandboxWorld::of(sb->server());
        useBlocks({211});
        auto *money = block<BlockMoneyAccount>();
        QVERIFY(money);
        QTRY_COMPARE(seen("home/block/money_account").size(), 1);
        const QDate today = Clock::today();
        auto asked = seen("home/block/money_account").last();
        QCOMPARE(asked.queryValue("start_time"), moretest::dayText(today, false));
        QCOMPARE(asked.queryValue("end_time"), moretest::dayText(today, true));
        QTRY_VERIFY(!money->rows().isEmpty());
        QStringList codes;
        // The accounts are picked from the firm's subjects in stored order. Comparing the lists
        // whole checks number, order and codes of the cards at once, including accounts without
        // money today.
        for (const auto &s : world.subjects)
            if (SandboxMoney::isAccount(QString::fromStdString(s.value("code", std::string()))))
                codes << QString::fromStdString(s.value("code", std::string()));
        QStringList shown;
        for (const auto &r : money->rows())
            shown << *r.subjectCode;
        QCOMPARE(shown, codes);
        // Reads receipts and payments of the cash account from the current rows on each call, so
        // it can be waited on after a pull. -1 twice means there is no cash row; payments are 0 or
        // negative.
        const auto cashOf = [money] {
            for (const auto &r : money->rows())
                if (r.subjectCode == QStringLiteral("1001"))
                    return std::pair{r.receiptTotal.value_or(0), r.payTotal.value_or(0)};
            return std::pair{-1.0, -1.0};
        };
        // Taken before the receipt is posted because the store may already hold cash movements of
        // today. The check is on the difference: 200 more received, the payments unchanged.
        const auto [cashIn, cashOut] = cashOf();
        QVERIFY(postReceipt(200));
        pull();
        QTRY_COMPARE(cashOf().first, cashIn + 200);
        QCOMPARE(cashOf().second, cashOut);

        // Each card in its account's colours and mark; a figure of 0 dimmed.
        const auto cards = money->findChildren<TapBox *>("moneyCard");
        // Cards and rows are matched by position from here on, so their number has to agree first.
        QCOMPARE(cards.size(), money->rows().size());
        for (int i = 0; i < cards.size(); ++i) {
            const QString code = *money->rows()[i].subjectCode;
            const auto *box = cards[i]->findChild<DecoratedBox *>();
            QCOMPARE(box->decoration().gradient->colors,
                     (QList<QColor>{HomeColor::moneyCard(code).from, HomeColor::moneyCard(code).to}));
            QCOMPARE(cards[i]->findChild<ExIcon *>("moneyIcon")->codePoint(), BlockMoneyAccount::getSubjectIcon(code));
            auto *in = cards[i]->findChild<SuperRichText *>("moneyIn");
            QCOMPARE(in->text(), roundToTotal(money->rows()[i].receiptTotal.value_or(0)));
            // The figure is see-through exactly when it is 0. Comparing the two conditions covers
            // both directions: a real amount that is dimmed fails too.
            QCOMPARE(in->spans().first().style.color->alphaF() < 1, money->rows()[i].receiptTotal.value_or(0) == 0);
            auto *out = cards[i]->findChild<SuperRichText *>("moneyOut");
            // Payments are stored negative and shown without the sign, so -120 appears as 120.
            QCOMPARE(out->text(), roundToTotal(std::abs(money->rows()[i].payTotal.value_or(0))));
        }

        // The cash card opens the day's ledger, titled by the account.
        int cash = -1, idle = -1;
        for (int i = 0; i < money->rows().size(); ++i) {
            const auto &r = money->rows()[i];
            if (r.subjectCode == QStringLiteral("1001"))
                cash = i;
            else if (r.receiptTotal.value_or(0) == 0 && r.payTotal.value_or(0) == 0 && idle < 0)
                idle = i;
        }
        press(cards[cash]);
        QTRY_COMPARE(tabs()->count(), 2);
        const auto &row = money->rows()[cash];
        QCOMPARE(tabs()->tabText(1), *row.subjectName + QStringLiteral("明细账"));
        auto *ledger = qobject_cast<FinanceDetailForm *>(tabs()->page(1));
        QVERIFY(ledger);
        const int shop = Firm::defaultOwner ? Firm::defaultOwner->shopId.value_or(0) : 0;
        // The ledger's total is the sum of both sides, and payments carry their minus: 200 in and
        // -50 out give 150. The object is wrapped in Json( ) because the macro would otherwise
        // split its arguments at the commas.
        JSON_SAME(ledger->subject().toJson(),
                  Json({{"shop_id", shop},
                        {"subject_code", "1001"},
                        {"subject_name", row.subjectName->toStdString()},
                        {"total", NumUtil::add(*row.receiptTotal, *row.payTotal)}}));
        // left(19) cuts off the milliseconds: "2024-03-01 00:00:00.000" becomes "2024-03-01
        // 00:00:00", the form the ledger's times are written in here.
        QCOMPARE(ledger->startTime()->toString("yyyy-MM-dd HH:mm:ss"), moretest::dayText(today, false).left(19));
        QCOMPARE(ledger->endTime()->toString("yyyy-MM-dd HH:mm:ss"), moretest::dayText(today, true).left(19));
        QCOMPARE(ledger->shopId(), std::optional<int>(0));
        FormRoutes::closeTab();
        QTRY_COMPARE(tabs()->count(), 1);
        if (idle >= 0) { // an account without money today opens nothing
            press(cards[idle]);
            // The tab count is 1 already, so the comparison would pass at once. The wait gives a
            // tab opened by mistake the time to appear.
            QTest::qWait(200);
            QTRY_COMPARE(tabs()->count(), 1);
        }
        press(money->findChild<ExIconButton *>("moneyMore"));
        QTRY_COMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->tabText(1), QStringLiteral("资金收支"));
        QVERIFY(qobject_cast<FinanceCashForm *>(tabs()->page(1)));
    }

    // A row without money in and out, paid out only, and five accounts: three to the width.
    void moneyCards() {
        Json rows = Json::array();
        rows.push_back({{"subject_code", "1001"}, {"subject_name", "现金"}, {"receipt_total", 0.0}, {"pay_total", -120.0}});
        for (int i = 2; i <= 5; ++i)
            rows.push_back({{"subject_code", QStringLiteral("100%1").arg(i).toStdString()}, {"subject_name", "账户"},
                            {"receipt_total", 0.0}, {"pay_total", 0.0}});
        // Queued before the block is placed, because placing it sends the request this reply is
        // meant for.
        sb->server().answerNext("GET", "home/block/money_account", SandboxReply::ok(rows));
        useBlocks({211});
        auto *money = block<BlockMoneyAccount>();
        QTRY_COMPARE(money->rows().size(), qsizetype(5));
        const auto cards = money->findChildren<TapBox *>("moneyCard");
        QCOMPARE(cards.size(), 5);
        auto *in = cards[0]->findChild<SuperRichText *>("moneyIn");
        auto *out = cards[0]->findChild<SuperRichText *>("moneyOut");
        QCOMPARE(out->text(), roundToTotal(120));
        QCOMPARE(out->spans().first().style.color, std::optional<QColor>(Qt::white));
        // The unset side is dimmed while the paid amount is plain white, so the two figures of one
        // card are styled separately.
        QVERIFY(in->spans().first().style.color->alphaF() < 0.7);
        const int view = money->strip()->viewport()->width();
        // Three cards share the visible width, less 5 each, in whole numbers: a viewport of 390
        // gives 390 / 3 - 5 = 125. Five such cards need more than the viewport, hence the scroll
        // range checked next.
        QTRY_COMPARE(cards[0]->width(), view / 3 - 5);
        QVERIFY(money->strip()->horizontalScrollBar()->maximum() > 0);
        QVERIFY(facePassesPresses(cards[0]));
        press(cards[0]);
        QTRY_COMPARE(tabs()->count(), 2);
        auto *ledger = qobject_cast<FinanceDetailForm *>(tabs()->page(1));
        QVERIFY(ledger);
        // No receipts and 120 paid out make a total of -120. The sign lost on the card is kept in
        // what the ledger gets.
        JSON_SAME(ledger->subject().toJson()["total"], Json(-120.0));

        // No data: no cards.
        sb->server().answerNext("GET", "home/block/money_account", SandboxReply::ok());
        pull();
        QTRY_VERIFY(money->rows().isEmpty());
        QVERIFY(money->findChildren<TapBox *>("moneyCard").isEmpty());
    }

    // The service refuses what it cannot answer.
    void refusals_data() {
        // The query column is a flat list in which names and values alternate. An empty list is a
        // request without parameters.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("query");
        // s is the start and lies one second after e, so the two are well formed on their own and
        // wrong just as a pair.
        const QString s = "2026-03-02 00:00:00.000", e = "2026-03-01 23:59:59.000";
        QTest::newRow("money without times") << "home/block/money_account" << QStringList{};
        QTest::newRow("money, end before start") << "home/block/money_account" << QStringList{"start_time", s, "end_time", e};
        // This start is not after the end, so the refusal is due to its form: a bare day where a
        // time is needed.
        QTest::newRow("money, a day for a time") << "home/block/money_account"
                                                 << QStringList{"start_time", "2026-03-01", "end_time", e};
        QTest::newRow("staff, end before start") << "report/performance/list" << QStringList{"start_time", s, "end_time", e};
        QTest::newRow("staff, page size 0") << "report/performance/list"
                                            << QStringList{"page", "1", "page_size", "0"};
        QTest::newRow("staff, unknown sort") << "report/performance/list" << QStringList{"desc", "name"};
    }
    void refusals() {
        QFETCH(QString, path);
        QFETCH(QStringList, query);
        QueryParams q;
        // Takes two entries per step. The test i + 1 < size keeps the loop off an empty list and
        // off a last name without a value.
        for (int i = 0; i + 1 < query.size(); i += 2)
            q.set(query[i], query[i + 1]);
        QCOMPARE(ask(path, std::move(q)), -1);
    }

    // The staff account may see the stock but not the warnings, the staff
    // figures or the money: those taps open nothing, a stock row opens.
    // Rows landing while a period is held down (a refresh's reply): the tabs
    // stay under the press, and letting go chooses the period; a change of
    // look still makes them anew.
    void pressOutlivesReply() {
        useBlocks({203});
        auto *owners = block<BlockOwnerSale>();
        QVERIFY(owners);
        QTRY_COMPARE(seen("report/performance/list").size(), 1);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        QTRY_VERIFY(!owners->rows().isEmpty());
        // A QPointer turns null when its object is deleted, which is how the test notices that a
        // reply has rebuilt the tabs under the press.
        QPointer<ExIconButton> year = owners->tabs()->tabButtons().at(0);
        const QPoint at = year->buttonRect().center();
        // The button goes down and is not let go until the pull's rows are in. The point is kept
        // so that the release falls on the same spot.
        QTest::mousePress(year.data(), Qt::LeftButton, Qt::NoModifier, at);
        pull();
        QTRY_COMPARE(seen("report/performance/list").size(), 2);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0); // today's rows shown again
        QVERIFY2(year, "the pressed tab went away with the old rows");
        QTRY_VERIFY(year->isVisible());
        drive::release(year.data(), Qt::LeftButton, Qt::NoModifier, at);
        // Three requests in all: the first load, the pull and the period chosen by the release. If
        // the press had been lost there would be no third.
        QTRY_COMPARE(seen("report/performance/list").size(), 3);
        QCOMPARE(seen("report/performance/list").last().queryValue("start_time"),
                 moretest::dayText(QDate(Clock::today().year(), 1, 1), false));
        QTRY_COMPARE(owners->startTime().date(), QDate(Clock::today().year(), 1, 1));
        QCOMPARE(owners->tabs()->selectedIndex(), 0);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);

        // The opposite case: a new theme has to replace the tab bar, so here the pointer must
        // become null, and the new bar must still have the year selected.
        QPointer<TextTabBar> before = owners->tabs();
        ThemeProvider::inst().setTheme(ThemeMode::dark);
        QTRY_VERIFY(!before);
        QCOMPARE(owners->tabs()->selectedIndex(), 0);
        QTRY_VERIFY(owners->tabs()->isVisible()); // shown once the new body is
        // The theme lives outside this test's blocks, so it is set back for the tests after it.
        ThemeProvider::inst().setTheme(ThemeMode::light);
    }

    void noRightOpensNothing() {
        signInStaff();
        // The rights are checked first. Without this, taps that open nothing might have another
        // cause, and the check at the end would say little about rights.
        for (const char *route : {"PerformanceForm", "StockWarnListForm", "FinanceDetailForm", "FinanceCashForm"})
            QVERIFY2(!QCoro::waitFor(Firm::modulePower(route, std::nullopt)), route);
        QVERIFY(QCoro::waitFor(Firm::modulePower("StockQueryInfoForm", std::nullopt)));
        useBlocks({203, 205, 211});
        auto *warn = block<BlockGoodsStockWarn>();
        auto *money = block<BlockMoneyAccount>();
        QTRY_VERIFY(!warn->upperRows().isEmpty());
        // A card without money opens nothing for anyone. The receipt gives the cash card an
        // amount, so it is the right alone that keeps it shut.
        QVERIFY(postReceipt(50));
        pull();
        // Every answer of the pull in: each builds its block's body again, and
        // a card kept from before it would be gone.
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        const auto cards = money->findChildren<TapBox *>("moneyCard");
        QVERIFY(!cards.isEmpty());
        press(block<BlockOwnerSale>()->findChild<TapBox *>("ownerMore"));
        // Called directly for both kinds, because the buttons exist only from five rows on and the
        // store decides whether they are there.
        warn->tapMore(true);
        warn->tapMore(false);
        for (auto *card : cards)
            press(card);
        press(money->findChild<ExIconButton *>("moneyMore"));
        // Gives any wrongly opened tab time to show up before the count, which is 1 from the
        // start, is compared.
        QTest::qWait(300);
        QTRY_COMPARE(tabs()->count(), 1);
        // The counterpart: the same account may open the stock query, so the block does react to
        // presses and the silence above comes from the rights.
        press(warn->findChildren<TapBox *>("upperRow").first());
        QTRY_COMPARE(tabs()->count(), 2);
        QVERIFY(qobject_cast<StockQueryInfoForm *>(tabs()->page(1)));
    }

    // The column with these blocks, light and dark, wide and at 260 (the food shop, whose batches expire).
    void shots_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        // Each look is combined with both widths, and the row is named after the pair, look first
        // and then width.
        for (const auto &look : gallery::kLooks)
            for (int width : {420, 260})
                QTest::addRow("%s_%d", look.name, width) << look.dark << width;
    }
    void shots() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        // Stored before the app is made again, so the setting is in place when the main form is
        // built.
        SpUtil::putDouble(QStringLiteral("mainFormRightWidth"), width);
        app.reset();
        // The same steps as signInFood, but with a window of a fixed size, so the pictures of
        // different runs have the same frame.
        app = std::make_unique<hometest::SignedInApp>(QSize(1440, 1000));
        QVERIFY(app->login());
        const auto r = QCoro::waitFor(LoginModel::loginDemo(2));
        QVERIFY(QCoro::waitFor(LoginModel::LoginProcess(r)));
        MainForm::enter();
        QTRY_VERIFY(main());
        main()->ensureBuilt();
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        // A sale of today: on the year's first day the year holds nothing else.
        QVERIFY(postFoodSale());
        useBlocks({203, 205, 206, 211});
        QTRY_VERIFY(!block<BlockOwnerSale>()->rows().isEmpty());
        press(block<BlockOwnerSale>()->tabs()->tabButtons().at(0)); // the year, with its shares
        // Day 1 of the year means that the block has moved on to the year. Then rows and a total
        // above 0 are waited for, so the rings have shares to draw.
        QTRY_COMPARE(block<BlockOwnerSale>()->startTime().date().dayOfYear(), 1);
        QTRY_VERIFY(block<BlockOwnerSale>()->shares().total > 0);
        QTRY_VERIFY(!block<BlockGoodsExpWarn>()->rows().isEmpty());
        QTRY_VERIFY(!block<BlockMoneyAccount>()->rows().isEmpty());
        // Time for the blocks to finish drawing before the picture is taken.
        QTest::qWait(800);
        // QImage::save doesn't create directories. mkpath makes the parents as well and succeeds
        // when the path exists.
        QDir().mkpath(QStringLiteral("/tmp/shots/blocks_more"));
        // The widget inside the scrolling list is grabbed, not the list itself, so blocks below
        // the visible part are in the picture too.
        QWidget *list = main()->rightBlocks()->list()->widget();
        QWidget *last = main()->rightBlocks()->items().last().view;
        // The last block's lower edge in the list's own coordinates plus a margin of 10: a block
        // at 900 that is 200 high gives 1110. This leaves the empty rest of the column out.
        const int bottom = last->mapTo(list, QPoint(0, last->height())).y() + 10;
        const QImage img = list->grab(QRect(0, 0, list->width(), bottom)).toImage();
        QVERIFY(gallery::notBlank(img));
        QVERIFY(img.save(QStringLiteral("/tmp/shots/blocks_more/column_%1_%2.png")
                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                             .arg(width)));
        // Back to the light look, with a pause for the change to take effect before the app is
        // taken down.
        ThemeProvider::inst().setTheme(ThemeMode::light);
        QTest::qWait(400);
    }
};

// Both classes declare Q_OBJECT inside a source file, so their meta-object code has to be included
// below, after the class definitions it refers to.
KELVO_TEST_CLASS(TestMoreBlockFigures);
KELVO_TEST_CLASS(TestMoreBlocks);
#include "tst_home_blocks_more.moc"
