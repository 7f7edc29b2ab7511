/*
 * Tests the phone's cash-account page and the ledger behind its cards, by pressing and swiping
 * them and then reading the queries the sandbox recorded. The first class gets its sandbox and
 * signed-in app from SignedInPhone, started and stopped around each test. Several tests note the
 * number of requests before an action and expect it to grow by one or stay the same, so earlier
 * loading has to be over before the count is taken. The second class walks from the cash page to a
 * ledger in the light and dark looks and saves a picture of each.
 */
#include "pages/bill/bill_info_page.h"
#include "phone/signed_in_phone.h"
#include "finance/finance_fixture.h"
#include "pages/report/finance/finance_cash_page.h"
#include "pages/report/finance/finance_detail_page.h"
#include "phone/phone_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/date_utils.h"
#include "util/pub_function.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/layout/page_view.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QMouseEvent>
#include <QTest>

using namespace phonetest;
using financetest::Json;

namespace {
// Queries carry milliseconds, so the expected text needs them too: midnight of 10 March 2026 is
// "2026-03-10 00:00:00.000".
constexpr const char *kStamp = "yyyy-MM-dd HH:mm:ss.zzz";

QString stamp(const QDateTime &t) { return t.toString(QString::fromLatin1(kStamp)); }

// Sets just the two totals that netOf is tested with; the other fields keep their defaults.
CashAccountData account(double in, double out) {
    CashAccountData a;
    a.receiptTotal = in;
    a.payTotal = out;
    return a;
}
} // namespace

// The phone cash-account page and ledger at 390 × 844 over the sandbox's books.
class TestPhoneFinance : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

    QList<SandboxRequest> asked(const char *path) const { return requestsTo(*sb, QString::fromLatin1(path)); }
    // Opens the page and waits for both its accounts and its shops. The list begins with the entry
    // for all shops, so a size above one means that real shops have arrived. Returns null if the
    // page does not appear, which callers check.
    FinanceCashPage *openCash() {
        auto opening = Routes::inst().toNamed(QStringLiteral("FinanceCashPage"));
        auto *p = waitForPage<FinanceCashPage>(*app);
        if (p)
            QTest::qWaitFor([&] { return !p->isLoading() && p->shops().size() > 1; }, kelvo::test::kPatienceMs);
        return p;
    }

private Q_SLOTS:
    // A failed start fails init, and Qt Test then skips the test function itself.
    void init() { QVERIFY(start()); }
    void cleanup() { stop(); }

    void sevenDaysEndingToday() {
        // A fixed date keeps the titles independent of the clock. The strip counts back six days,
        // 16 − 6 = 10, and the last day is titled 今日 instead of 16日.
        const QList<DatePeriod> days = FinanceCashPage::weekPeriods(QDate(2026, 3, 16));
        QStringList titles;
        for (const DatePeriod &d : days)
            titles << d.title;
        QCOMPARE(titles, (QStringList{"10日", "11日", "12日", "13日", "14日", "15日", "今日"}));
        QCOMPARE(days.first().start, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
        QCOMPARE(days.last().end, QDateTime(QDate(2026, 3, 16), QTime(23, 59, 59)));
        // In doubles 0.1 + 0.2 is 0.30000000000000004, so the net has to be rounded before it
        // becomes text.
        QCOMPARE(FinanceCashPage::netOf({account(0.1, 0), account(0.2, 0)}), QStringLiteral("0.3"));
        // 50 − 80 = −30; an account without totals adds nothing.
        QCOMPARE(FinanceCashPage::netOf({account(50, 80), CashAccountData{}}), QStringLiteral("-30"));
    }

    // Today's accounts of every shop, one card each, the net over them; a card opens its ledger.
    void todaysAccountsOpenTheirLedger() {
        // Posted before the page opens, so that its first query already finds the sale.
        QVERIFY(financetest::postCashSale(sb->server(), 88.8) > 0);
        FinanceCashPage *page = openCash();
        QVERIFY(page);
        const SandboxRequest first = asked("report/cash/account").first();
        QCOMPARE(first.queryValue("start_time"), stamp(TimeUtils::dayStart()));
        QCOMPARE(first.queryValue("end_time"), stamp(TimeUtils::dayEnd()));
        QVERIFY(!first.hasQuery("shop_id"));
        QVERIFY(!page->accounts().isEmpty());
        QTRY_COMPARE(page->cards().size(), page->accounts().size());
        QCOMPARE(page->netText()->text(), QStringLiteral("￥ ┋") + FinanceCashPage::netOf(page->accounts()) + u'┋');
        QCOMPARE(page->shops().first().name.value_or(""), QStringLiteral("全部店铺"));

        // The cash account is found by its subject code, not by position. The index then serves
        // for the card too, as cards stand in the order of the accounts.
        int cash = -1;
        for (int i = 0; i < page->accounts().size(); ++i)
            if (page->accounts()[i].subjectCode.value_or("") == "1001")
                cash = i;
        QVERIFY(cash >= 0);
        const CashAccountData a = page->accounts()[cash];
        QVERIFY(a.receiptTotal.value_or(0) >= 88.8);
        drive::press(page->cards()[cash]);
        FinanceDetailPage *ledger = waitForPage<FinanceDetailPage>(*app);
        QVERIFY(ledger);
        QCOMPARE(ledger->subject().subjectCode.value_or(""), QStringLiteral("1001"));
        // The ledger is handed the net of the account, receipts less payments, not the receipts
        // alone.
        QCOMPARE(ledger->subject().total.value_or(0), a.receiptTotal.value_or(0) - a.payTotal.value_or(0));
        QCOMPARE(ledger->startTime(), std::optional<QDateTime>(TimeUtils::dayStart()));
        QCOMPARE(ledger->shopId(), std::optional<int>(0));
    }

    // A swipe to the day before loads that day (it used to keep today's accounts).
    void aSwipeLoadsItsDay() {
        FinanceCashPage *page = openCash();
        QVERIFY(page);
        const qsizetype before = asked("report/cash/account").size();
        swipe(page->pageView(), 300);
        // The seven days are pages 0 to 6 with today last, so one swipe back from 6 shows 5.
        QTRY_COMPARE(page->pageView()->currentPage(), 5);
        // The request is recorded before its answer is shown, so both conditions are awaited; the
        // exact count also rules out a second query for the same swipe.
        QTRY_VERIFY(asked("report/cash/account").size() == before + 1 && !page->isLoading());
        const QDateTime yesterday = TimeUtils::dayStart().addDays(-1);
        QCOMPARE(asked("report/cash/account").last().queryValue("start_time"), stamp(yesterday));
        QCOMPARE(asked("report/cash/account").last().queryValue("end_time"), stamp(TimeUtils::dayEnd(yesterday)));
        QCOMPARE(page->start(), yesterday);
    }

    // With all time chosen there is one period: a swipe turns no page and asks nothing;
    // a strip of days chosen again swipes again.
    void aRangeDoesNotSwipe() {
        FinanceCashPage *page = openCash();
        QVERIFY(page);
        drive::press(page->selector()->menuButton());
        QTRY_VERIFY(page->selector()->sheet());
        ExIconButton *all = buttonNamed(page->selector()->sheet(), QStringLiteral("全部时间"));
        QVERIFY(all);
        drive::press(all);
        QTRY_VERIFY(!page->selector()->sheet());
        QTRY_VERIFY(!page->isLoading());
        // Counted only once the sheet is closed and the load is over; otherwise the query for 全部时间
        // could be taken for one made by the swipe.
        const qsizetype before = asked("report/cash/account").size();
        const int shown = page->pageView()->currentPage();
        swipe(page->pageView(), 300);
        // A swipe turns its page and starts its query at the release.
        QCOMPARE(page->pageView()->currentPage(), shown);
        QVERIFY(!page->isLoading());
        QCOMPARE(asked("report/cash/account").size(), before);
        QVERIFY(!page->pageView()->isSwipeable());

        drive::press(page->selector()->menuButton());
        QTRY_VERIFY(page->selector()->sheet());
        drive::press(buttonNamed(page->selector()->sheet(), QStringLiteral("本周")));
        QTRY_VERIFY(asked("report/cash/account").size() == before + 1 && !page->isLoading());
        QVERIFY(page->pageView()->isSwipeable());
    }

    // A shop of the menu is queried with its id; a refused query shows no cards and a net of 0.
    void shopAndRefusal() {
        FinanceCashPage *page = openCash();
        QVERIFY(page);
        auto opening = page->shopMenu()->openMenu();
        QVERIFY(ModalRoute::top());
        // Entry 0 stands for all shops, so entry 1 is the first with an id of its own to query.
        ExIconButton *entry = buttonNamed(ModalRoute::top(), page->shops()[1].name.value_or(""));
        QVERIFY(entry);
        drive::press(entry);
        QTRY_COMPARE(page->shopId(), page->shops()[1].id.value_or(-1));
        QTRY_COMPARE(asked("report/cash/account").last().queryValue("shop_id"),
                     QString::number(page->shops()[1].id.value_or(-1)));
        // Set up after the shop's own query was recorded, so the refusal meets the one that
        // page->query() starts. The accounts shown before must then give way to an empty page.
        sb->server().answerNext("GET", "report/cash/account", SandboxReply::refusal("暂不可用"));
        page->query();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->cards().size(), 0);
        QCOMPARE(page->net(), QStringLiteral("0"));
    }

    // 30 a page over the subject, period and shop; a tapped entry opens its bill.
    void ledgerPages() {
        FinanceTotalData subject;
        subject.subjectCode = QStringLiteral("1001");
        subject.subjectName = QStringLiteral("现金");
        subject.total = 12.5;
        // Sixty days reach far enough into the sandbox's books to fill a first page of 30 rows.
        const QDateTime from = TimeUtils::dayStart().addDays(-60), to = TimeUtils::dayEnd();
        auto opening = Routes::inst().to(new FinanceDetailPage(subject, from, to, 0));
        FinanceDetailPage *page = waitForPage<FinanceDetailPage>(*app);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading && page->rowCount() > 0);
        const SandboxRequest r = asked("report/finance/detail").first();
        // Compares the first five items in their order; items after them are left out of the
        // comparison.
        QCOMPARE(financetest::queryItems(r).mid(0, 5),
                 (QStringList{"page=1", "page_size=30", "subject_code=1001", "start_time=" + stamp(from),
                              "end_time=" + stamp(to)}));
        // Shop 0 means all shops and is expressed by sending no shop_id at all.
        QVERIFY(!r.hasQuery("shop_id"));
        QCOMPARE(page->rowCount(), 30);
        QVERIFY(drive::shows(page, QStringLiteral("现金")));
        QVERIFY(drive::shows(page, roundToTotal(12.5)));
        const FinanceDetailData first = page->dataList.first();
        drive::press(page->rowViews().first());
        BillInfoPage *bill = nullptr;
        // The inner parentheses hold an assignment: each poll looks the page up again until the
        // pointer is no longer null.
        QTRY_VERIFY((bill = app->page<BillInfoPage>()));
        // The fallbacks differ, 0 here and −1 for the entry, so an id missing on both sides does
        // not pass as a match.
        QCOMPARE(bill->arguments().value("typeId", 0), first.billTypeId.value_or(-1));
        QCOMPARE(bill->arguments().value("billId", 0), first.billId.value_or(-1));
    }

    void ledgerWithoutCodeCloses() {
        FinanceTotalData subject;
        subject.subjectName = QStringLiteral("无科目");
        const qsizetype before = asked("report/finance/detail").size();
        auto opening = Routes::inst().to(new FinanceDetailPage(subject, std::nullopt, std::nullopt, std::nullopt));
        QTRY_VERIFY(!app->page<FinanceDetailPage>());
        // The first look could pass simply because the page had not come up yet; after the pause
        // it must still be absent.
        QTest::qWait(100);
        QTRY_VERIFY(!app->page<FinanceDetailPage>());
        QCOMPARE(asked("report/finance/detail").size(), before);
    }
};

// The cash page and a ledger in both looks.
class TestPhoneFinanceShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The theme belongs to a single shared instance, so a dark row would otherwise carry over into
    // the tests that follow.
    void cleanup() { ThemeProvider::inst().setTheme(ThemeMode::light); }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        // Set before the app is built, so the pages are created in the look being pictured.
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        TestSandbox sb;
        forgetDevice();
        PhoneApp app;
        QVERIFY(app.signIn());
        // Gives today at least one account, so there is a card to wait for and to press.
        QVERIFY(financetest::postCashSale(sb.server(), 66.6) > 0);
        auto opening = Routes::inst().toNamed(QStringLiteral("FinanceCashPage"));
        auto *page = waitForPage<FinanceCashPage>(app);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading() && !page->cards().isEmpty());
        QTest::qWait(200);
        const QString dir = gallery::dir("finance");
        // Grabs the whole app and writes, for instance, phone-cash-dark.png. A failed QVERIFY in
        // here returns from the lambda only; the failure is recorded and the caller goes on.
        const auto save = [&](const QString &name) {
            const QImage img = app.app->grab().toImage();
            QVERIFY(gallery::notBlank(img));
            QVERIFY(img.save(dir + "/" + name + "-" + look + ".png"));
        };
        save("phone-cash");
        drive::press(page->cards().first());
        auto *ledger = waitForPage<FinanceDetailPage>(app);
        QVERIFY(ledger);
        QTRY_VERIFY(!ledger->isLoading && ledger->rowCount() > 0);
        QTest::qWait(200);
        save("phone-ledger");
    }
};

KELVO_TEST_CLASS(TestPhoneFinance);
KELVO_TEST_CLASS(TestPhoneFinanceShots);
#include "tst_phone_finance.moc"
