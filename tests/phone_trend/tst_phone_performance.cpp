/*
 * Opens the staff performance page from the home tab's staff block and checks its requests,
 * totals, cards and period pages. The helpers open and pick drive the page and wait for pending
 * calls to end, so a test reads it after its list has been answered. open clears the server's
 * request log just before the tap, so the number of list requests afterwards tells one load from
 * the next. Expected figures come from the sandbox's posted sales or from a reply queued before
 * the action that asks for it. A second class signs in as staff and checks that the page stays
 * shut.
 */
#include "forms/report/owner/performance_form.h"
#include "forms/report/report_charts.h"
#include "json/number_text.h"
#include "pages/report/owner/performance_info_page.h"
#include "pages/report/owner/performance_page.h"
#include "phone_trend_fixture.h"
#include "support/test_registry.h"
#include "util/date_utils.h"
#include "util/pub_function.h"
#include "util/report_chart_theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/layout/page_view.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_sheet.h"
#include "widgets/tabBar/scroll_page_bar.h"

#include <QMouseEvent>
#include <QScrollBar>

using namespace phonetrendtest;

namespace {

// Used both to read times out of a query and to write the expected ones, so it must keep the
// milliseconds the requests carry.
const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// The id doubles as the bill count, so member(2, "乙", 900, -5) has two bills, sales of 900 and a
// profit of -5.
Json member(int id, const char *name, double sale, double profit) {
    return {{"back_total", 0.0}, {"id", id},       {"name", name},          {"profit", profit},
            {"return_money", 0.0}, {"sale_bill_count", id}, {"sale_qty", 2.0}, {"sale_total", sale}};
}

ListSheet *measureSheet() {
    // The sheet is looked for in the route stack, not below the page. The last route holding one
    // wins, and a timeout gives null, which callers check.
    ListSheet *sheet = nullptr;
    QTest::qWaitFor([&sheet] {
        for (ModalRoute *r : ModalRoute::stack())
            if (auto *s = r->findChild<ListSheet *>())
                sheet = s;
        return sheet != nullptr;
    }, kelvo::test::kPatienceMs);
    return sheet;
}

} // namespace

// The phone staff performance page, opened from the home tab's staff block, over the sandbox.
class TestPhonePerformance : public QObject {
    Q_OBJECT

    std::unique_ptr<TrendPhone> h_;
    // Valid only between init and cleanup.
    TrendPhone &h() { return *h_; }
    QList<SandboxRequest> asked() { return h().asked("report/performance/list"); }

    PerformancePage *open() {
        if (!h().useBlocks({203}))
            return nullptr;
        auto *staff = h().block<BlockOwnerSale>();
        if (!staff)
            return nullptr;
        // Drops the requests made by sign-in and the home blocks, so asked().first() is the page's
        // own first load.
        h().server().clearRequests();
        h().tap(staff->findChild<TapBox *>(QStringLiteral("ownerMore")));
        auto *page = waitForPage<PerformancePage>(*h().app);
        // No pending calls would also be true before the page has sent anything, so a request must
        // have been seen as well.
        if (page)
            QTest::qWaitFor([this] { return !asked().isEmpty() && DioUtils::pendingCalls() == 0; }, kelvo::test::kPatienceMs);
        return page;
    }
    // Picks measure `index` from the sheet; waits for its list.
    void pick(PerformancePage *page, int index) {
        // Counted before the press: the old list is still on the page, so only a further request
        // shows that the pick took effect.
        const int before = int(asked().size());
        drive::press(page->measureButton());
        ListSheet *sheet = measureSheet();
        QVERIFY(sheet);
        const QList<QWidget *> entries = sheet->findChildren<QWidget *>(QStringLiteral("measureEntry"));
        // Also guards the indexing below, where index must lie in 0 to 5.
        QCOMPARE(entries.size(), 6);
        drive::press(entries[index]);
        QTRY_VERIFY(int(asked().size()) > before);
        QVERIFY(TrendPhone::settled());
    }
    static QList<QWidget *> cards(PerformancePage *page) {
        QList<QWidget *> out;
        for (int i = 0; i < page->staffList()->rowCount(); ++i)
            if (QWidget *w = page->staffList()->rowWidget(i))
                out << w;
        return out;
    }
    // The card of row i, scrolled into sight.
    static QWidget *cardAt(PerformancePage *page, int i) {
        LazyList *list = page->staffList();
        // The list may have no widget for a row out of sight, so it is scrolled there first and
        // the widget waited for. A timeout gives null.
        list->verticalScrollBar()->setValue(list->rowTop(i));
        QTest::qWaitFor([&] { return list->rowWidget(i) != nullptr; }, kelvo::test::kPatienceMs);
        return list->rowWidget(i);
    }

private Q_SLOTS:
    void init() {
        // A new sandbox for each test, so queued replies and logged requests do not carry over. If
        // the check fails, Qt Test does not run the test function.
        h_ = std::make_unique<TrendPhone>();
        QVERIFY(h_->signedIn);
    }
    void cleanup() { h_.reset(); }

    // "更多" opens the last 30 days as whole days, largest sales first; the selector shows
    // that range; each card's sales are the member's posted sales; a card opens his detail.
    void opensTheLastThirtyDays() {
        PerformancePage *page = open();
        QVERIFY(page);
        const SandboxRequest first = asked().first();
        QCOMPARE(first.queryValue("desc"), QStringLiteral("sale_total"));
        QVERIFY(!first.hasQuery("asc"));
        const QDate today = Clock::today();
        // Counting today, the range touches 31 calendar days: on 31 March it starts on 1 March.
        QCOMPARE(first.queryValue("start_time"), today.addDays(-30).toString("yyyy-MM-dd") + " 00:00:00.000");
        QCOMPARE(first.queryValue("end_time"), today.toString("yyyy-MM-dd") + " 23:59:59.000");
        // Read back from the request, so the selector text, the posted sales and the detail query
        // are all held against the range actually asked for.
        const QDateTime start = QDateTime::fromString(first.queryValue("start_time"), kStamp);
        const QDateTime end = QDateTime::fromString(first.queryValue("end_time"), kStamp);
        QCOMPARE(page->scopeType(), TimeScopeType::scope);
        QCOMPARE(textOf(page->selector()->content(), nullptr),
                 start.toString("yy-MM-dd") + " ~ " + end.toString("yy-MM-dd"));

        const QList<PerformanceData> rows = page->staffRows();
        // With one row or none, the order check below would have nothing to compare.
        QVERIFY(rows.size() > 1);
        QCOMPARE(page->countText()->text(), "统计人数\n┋" + QString::number(rows.size()) + "┋");
        double total = 0;
        for (int i = 0; i < rows.size(); ++i) {
            // The total is added up here from the rows, then compared with the page's text after
            // the same rounding.
            total += rows[i].saleTotal.get();
            if (i)
                QVERIFY(rows[i - 1].saleTotal.get() >= rows[i].saleTotal.get());
            // The books count a period by its days.
            QVERIFY2(nearMoney(rows[i].saleTotal.get(), h().postedSales(start.date(), end.date(), rows[i].id.value_or(0))),
                     qPrintable(rows[i].name.get()));
        }
        QCOMPARE(page->totalText()->text(), "总销售金额\n┋" + roundToTotal(total) + "┋");
        // The ring has a section only for members with sales above zero, so it can have fewer
        // sections than there are cards.
        QCOMPARE(page->ringChart()->sectionCount(), int(std::count_if(rows.begin(), rows.end(), [](const PerformanceData &r) {
                     return r.saleTotal.get() > 0;
                 })));
        QWidget *card = cardAt(page, 0);
        QVERIFY(card);
        QStringList figures;
        for (auto *t : card->findChildren<SuperRichText *>(QStringLiteral("staffFigure")))
            figures << t->text();
        QVERIFY(figures.contains("销售金额：" + kelvo::realQText(rows[0].saleTotal.get())));

        h().server().clearRequests();
        drive::press(card);
        auto *detail = waitForPage<PerformanceInfoPage>(*h().app);
        QVERIFY(detail);
        QCOMPARE(detail->member().id, rows[0].id);
        QTRY_VERIFY(!h().asked("report/performance/info").isEmpty());
        const SandboxRequest info = h().asked("report/performance/info").first();
        // The detail must ask for the list's exact range, or its figures would not match the card
        // that opened it.
        QCOMPARE(info.queryValue("start_time"), start.toString(kStamp));
        QCOMPARE(info.queryValue("end_time"), end.toString(kStamp));
    }

    // The sheet: "销售" + title over the tips, the hint on the chosen; another measure
    // starts with "desc", the chosen one again turns to "asc".
    void measuresAndTheirOrder() {
        PerformancePage *page = open();
        QVERIFY(page);
        // Opened by hand, because pick would choose an entry and here the sheet is only read.
        drive::press(page->measureButton());
        ListSheet *sheet = measureSheet();
        QVERIFY(sheet);
        const QList<SuperRichText *> texts = sheet->findChildren<SuperRichText *>(QStringLiteral("measureText"));
        QCOMPARE(texts.size(), 6);
        QCOMPARE(texts.first()->shownText(), QStringLiteral("销售销售金额\n按销售总金额进行排序"));
        QCOMPARE(texts.last()->shownText(), QStringLiteral("销售销售回款\n按照合计销售回款进行排序"));
        QVERIFY(sheet->findChildren<QWidget *>(QStringLiteral("measureEntry")).first()->findChild<SuperRichText *>(
            QStringLiteral("toggleHint")));
        // Together with the check above: the first entry has the hint, and as there is just one,
        // no other entry does.
        QCOMPARE(sheet->findChildren<SuperRichText *>(QStringLiteral("toggleHint")).size(), 1);
        // A tap above the sheet closes it.
        drive::click(sheet->window()->windowHandle(), Qt::LeftButton, {}, QPoint(3, 3));
        // The sheet must be gone before pick runs, since measureSheet takes any sheet still in the
        // stack.
        QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<PerformancePage *>());
        QVERIFY(TrendPhone::settled());

        // The page starts on measure 0, descending. Picking 3 sends desc, 3 again sends asc, and 0
        // after that goes back to desc rather than keeping asc.
        pick(page, 3);
        QCOMPARE(asked().last().queryValue("desc"), QStringLiteral("sale_bill_count"));
        QVERIFY(page->totalText()->text().startsWith("总销售笔数\n"));
        QCOMPARE(textOf(page->measureButton(), nullptr), QStringLiteral("销售笔数"));
        pick(page, 3);
        QCOMPARE(asked().last().queryValue("asc"), QStringLiteral("sale_bill_count"));
        QVERIFY(!asked().last().hasQuery("desc"));
        QVERIFY(page->ascending());
        const QList<PerformanceData> rows = page->staffRows();
        // Equal counts are allowed, as several members may have the same number of bills.
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY(rows[i - 1].saleBillCount.get() <= rows[i].saleBillCount.get());
        pick(page, 0);
        QCOMPARE(asked().last().queryValue("desc"), QStringLiteral("sale_total"));
        QVERIFY(!page->ascending());
    }

    // Under 销售毛利: 0 reads "+0", −5 "-5"; 1200 after 销售金额 reads 1200.0; thirteen
    // staff: card 11 takes the first colour again and the number 11.
    void cardsOfThirteen() {
        PerformancePage *page = open();
        QVERIFY(page);
        Json rows = Json::array();
        rows.push_back(member(1, "甲", 1200, 0));
        rows.push_back(member(2, "乙", 900, -5));
        for (int i = 3; i <= 13; ++i)
            rows.push_back(member(i, "某", 100, 1));
        // Queued after open, whose own load would otherwise have used it up; the pick below sends
        // the request it answers.
        h().server().answerNext("GET", "report/performance/list", SandboxReply::ok(rows));
        pick(page, 2);
        QCOMPARE(page->staffRows().size(), 13);
        QCOMPARE(page->countText()->text(), QStringLiteral("统计人数\n┋13┋"));
        // The profits are 0, -5 and eleven times 1, which makes 6.
        QCOMPARE(page->totalText()->text(), "总销售毛利\n┋" + roundToTotal(6) + "┋");
        // Checked on the value itself and then on the card, so a wrong sign can be told from a
        // wrong label.
        QCOMPARE(PerformancePage::measureValue(PerformanceData::fromJson(rows[0]), "profit"), QStringLiteral("+0"));
        QCOMPARE(PerformancePage::measureValue(PerformanceData::fromJson(rows[1]), "profit"), QStringLiteral("-5"));
        QWidget *first = cardAt(page, 0);
        QCOMPARE(textOf(first, "staffMeasure"), QStringLiteral("销售毛利：┋+0┋"));
        QCOMPARE(textOf(cardAt(page, 1), "staffMeasure"), QStringLiteral("销售毛利：┋-5┋"));
        QStringList figures;
        for (auto *t : first->findChildren<SuperRichText *>(QStringLiteral("staffFigure")))
            figures << t->text();
        QVERIFY(figures.contains(QStringLiteral("销售金额：1200.0")));
        // Row 10 counted from 0 is the eleventh card. The colours repeat after ten, so it falls
        // back to the first: 10 % 10 = 0.
        QWidget *eleventh = cardAt(page, 10);
        QVERIFY(eleventh);
        auto *badge = eleventh->findChild<QWidget *>(QStringLiteral("staffBadge"));
        QVERIFY(badge);
        QCOMPARE(textOf(badge, nullptr), QStringLiteral("11"));
        // Sampled one pixel in from the left edge, to read the badge's fill and not its digits.
        // The colour is written as alpha, red, green, blue.
        QCOMPARE(badge->grab().toImage().pixelColor(1, badge->height() / 2), QColor::fromRgba(0xFF716DA3));
    }

    // A measure chosen while the last one's list is held: only the latest request's rows show.
    void onlyTheLatestReplyShows() {
        PerformancePage *page = open();
        QVERIFY(page);
        SandboxReply late = SandboxReply::ok(Json::array({member(99, "迟到", 1, 1)}));
        // Holds the reply long enough for another measure to be chosen before it arrives.
        late.delayMs = 600;
        h().server().answerNext("GET", "report/performance/list", late);
        drive::press(page->measureButton());
        ListSheet *sheet = measureSheet();
        QVERIFY(sheet);
        // Pressed by hand: pick would wait until all calls are answered, and the late reply would
        // be in before the second choice.
        drive::press(sheet->findChildren<QWidget *>(QStringLiteral("measureEntry"))[1]);
        // The first request is from open, the second is the held one. Waiting for it makes sure
        // that the queued reply goes to measure 1 and not to measure 3.
        QTRY_COMPARE(asked().size(), 2);
        // pick returns only when no call is pending, so the late reply has arrived too and had its
        // chance to replace the rows.
        pick(page, 3);
        QCOMPARE(page->measureIndex(), 3);
        QVERIFY(page->staffRows().size() > 1);
        for (const PerformanceData &r : page->staffRows())
            QVERIFY(r.name.get() != QStringLiteral("迟到"));
        QVERIFY(page->totalText()->text().startsWith("总销售笔数\n"));
    }

    // A refused list: no cards, 0 staff, total 0, no ring.
    void aRefusalShowsNoStaff() {
        PerformancePage *page = open();
        QVERIFY(page);
        h().server().answerNext("GET", "report/performance/list", SandboxReply::refusal("统计服务繁忙"));
        // A refusal is still an answer, so pick's waits end as usual. The rows loaded by open must
        // be gone afterwards.
        pick(page, 1);
        QTRY_VERIFY(h().toasts().texts().contains("统计服务繁忙"));
        QVERIFY(page->staffRows().isEmpty());
        QCOMPARE(page->staffList()->rowCount(), 0);
        QCOMPARE(page->countText()->text(), QStringLiteral("统计人数\n┋0┋"));
        QCOMPARE(page->totalText()->text(), "总销售数量\n┋" + roundToTotal(0) + "┋");
        QCOMPARE(page->ringChart()->sectionCount(), 0);
    }

    // "上月" from the selector loads last month; the period pages then swipe, and a swipe
    // only moves the highlight over the one list.
    void aPresetAndItsPages() {
        PerformancePage *page = open();
        QVERIFY(page);
        drive::press(page->selector()->menuButton());
        QWidget *preset = nullptr;
        // The preset is found by its object name, which is its label. The assignment sits inside
        // the condition so that each poll looks again until the sheet has been built.
        QTRY_VERIFY(page->selector()->sheet()
                    && (preset = page->selector()->sheet()->findChild<QWidget *>(QStringLiteral("上月"))));
        drive::press(preset);
        QTRY_COMPARE(asked().size(), 2);
        QVERIFY(TrendPhone::settled());
        // Going to the first of the month before stepping back avoids short months: 31 March gives
        // 1 March, then 1 February. In January it gives 1 December of the year before.
        const QDate thisMonth(Clock::today().year(), Clock::today().month(), 1);
        const QDateTime start(thisMonth.addMonths(-1), QTime(0, 0));
        QCOMPARE(asked().last().queryValue("start_time"), start.toString(kStamp));
        QCOMPARE(page->periodStart(), std::optional(start));
        // A preset is a section, while the range the page opened with was a scope.
        QCOMPARE(page->scopeType(), TimeScopeType::section);
        const int shown = page->pageView()->currentPage();
        LazyList *list = page->staffList();
        // There is one list for all the pages, and it is a child of the page being shown.
        QCOMPARE(list->parentWidget(), page->pageView()->page(shown));
        swipe(page->pageView(), -200);
        // A swipe to the left goes to the next page, except on the last one, kPeriods - 1, where
        // it stays.
        QTRY_COMPARE(page->pageView()->currentPage(), shown + 1 < PerformancePage::kPeriods ? shown + 1 : shown);
        QTRY_COMPARE(list->parentWidget(), page->pageView()->page(page->pageView()->currentPage()));
        // The same object as before the swipe: the list was moved to the new page, not built
        // again.
        QCOMPARE(page->staffList(), list);
        QVERIFY(TrendPhone::settled());
        // Still the load by open and the one by the preset; checked after settling, so a request
        // sent by the swipe would have been counted.
        QCOMPARE(asked().size(), 2);
    }
};

// The staff account lacks the staff report's right: "更多" says so and opens nothing.
class TestPhonePerformanceRights : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void staffMayNotEnter() {
        TrendPhone h(demo::staff, demo::staffPassword);
        QVERIFY(h.signedIn);
        // Makes sure that the account really lacks the right, so that the message below is about
        // that and not some other failure.
        QVERIFY(!Firm::findModule(QStringLiteral("PerformancePage")).power);
        QVERIFY(h.useBlocks({203}));
        auto *staff = h.block<BlockOwnerSale>();
        QVERIFY(staff);
        h.tap(staff->findChild<TapBox *>(QStringLiteral("ownerMore")));
        QTRY_VERIFY(h.toasts().texts().contains(QStringLiteral("你没有权限进入此模块！")));
        // Settled first, so that a page opened late would be seen by the two checks that follow.
        // The empty stack also rules out a sheet or dialog left open.
        QVERIFY(TrendPhone::settled());
        QVERIFY(!h.app->page<PerformancePage>());
        QVERIFY(ModalRoute::stack().isEmpty());
    }
};

KELVO_TEST_CLASS(TestPhonePerformance);
KELVO_TEST_CLASS(TestPhonePerformanceRights);
#include "tst_phone_performance.moc"
