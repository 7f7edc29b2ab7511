/*
 * Checks the goods sale report of the phone app, first as plain text formatting and then as pages
 * driven by presses, typing and scrolling against the sandbox server. Expected sums are worked out
 * from the sandbox books, so the totals on the page are compared with a second source and not with
 * the server's own reply. The request log shows what a gesture asked for: a test counts requests
 * first, acts, waits for the count to grow and the page to stop loading, and then reads the last
 * query. Refusals and delays have to be queued before the gesture that sends the request.
 */
#include "pages/bill/bill_info_page.h"
#include "phone/signed_in_phone.h"
#include "phone/phone_fixture.h"
#include "clock/clock.h"
#include "stock_report/stock_fixture.h"

#include "forms/home/block/block_rank.h"
#include "forms/home/block/block_sale.h"
#include "model/excel/xlsx_reader.h"
#include "pages/report/goods/goods_report_filter.h"
#include "pages/report/goods/goods_sale_info_page.h"
#include "pages/report/goods/goods_sale_list_page.h"
#include "sandbox_books.h"
#include "sandbox_world.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/firm.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/editor/super_selector.h"
#include "widgets/editor/number_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/text/super_rich_text.h"

#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cmath>

using namespace phonetest;
using Json = nlohmann::ordered_json;

namespace {

// Copies the matching requests in the order the server holds them, so first() is the oldest,
// last() the newest and [1] the second. The path has to match in full. Each call reads the log
// anew, so a list kept from before an action doesn't grow with it.
QList<SandboxRequest> gsRequests(TestSandbox &sb, const char *path) {
    QList<SandboxRequest> out;
    for (const auto &r : sb.server().requests())
        if (r.path == QLatin1String(path))
            out << r;
    return out;
}

// "key=value" in the order sent, without the signature.
QString gsQuery(const SandboxRequest &r) {
    // The two skipped keys are left out so that a whole query can be compared with one fixed
    // string. Parameter order is kept, which makes these comparisons check the order too.
    QStringList out;
    for (const auto &[k, v] : r.query)
        if (k != "sign" && k != "timestamp")
            out << k + u'=' + v;
    return out.join(u'&');
}

// Sales less returns of the posted lines, from the books (all time when no days given).
struct GsSums {
    // Amount is net of returns and isn't rounded here; callers round to two places before
    // comparing. Bills holds distinct ids, so a bill with three matching lines counts once.
    double amount = 0;
    QSet<int> bills;
};
// A goodsId of 0 stands for all goods. Type 4 lines add and type 5 lines subtract: a sale of 300
// and a return of 50 give 250. Lines that aren't alive, or are of another type, count neither in
// the amount nor in the bills.
GsSums gsSums(TestSandbox &sb, int goodsId = 0, std::optional<QDate> day = std::nullopt) {
    GsSums s;
    for (const SandboxBooks::Line &l : SandboxWorld::of(sb.server()).books().lines()) {
        if (!l.alive || (l.typeId != 4 && l.typeId != 5))
            continue;
        if ((goodsId && l.goodsId != goodsId) || (day && l.day() != day->toJulianDay()))
            continue;
        s.amount += (l.typeId == 5 ? -1 : 1) * l.amount;
        s.bills.insert(l.billId);
    }
    return s;
}

// The sheet entry on top whose title reads `title`.
QWidget *gsSortEntry(const QString &title) {
    // Returns null while no route is open or the title isn't there yet, so callers can poll it
    // under QTRY_VERIFY until the sheet is up.
    if (!ModalRoute::top())
        return nullptr;
    for (auto *line : ModalRoute::top()->findChildren<QWidget *>(QStringLiteral("sortLine")))
        for (auto *t : line->findChildren<SuperRichText *>())
            if (t->text() == title)
                return line;
    return nullptr;
}

// Waits for the summary as well as for the end of loading, because a page that hasn't begun to
// load isn't loading either. After a refused first page there is no summary, and this would use up
// the whole wait and return false.
bool gsIdle(GoodsSaleListPage *p) {
    return QTest::qWaitFor([p] { return !p->isLoading && p->summary().has_value(); }, kelvo::test::kPatienceMs);
}

} // namespace

// The figures a row shows under the current sort entry and the detail page's texts.
class TestGoodsSaleTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The environment is brought up before any page is built. The expected texts below rest on
        // these decimals: two places at most and no trailing zeros, so 12.5 reads "+12.5" and not
        // "+12.50".
        QCoro::waitFor(ENV::initEnvironment());
        FirmDataConfig config;
        config.decimalQty = 2;
        config.decimalPrice = 2;
        config.decimalTotal = 2;
        config.decimalEndZero = false;
        Firm::config = config;
    }

    // Zero carries a plus sign like a gain; a loss has just its own minus.
    void profitFigure_data() {
        QTest::addColumn<double>("profit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("gain") << 12.5 << "+12.5";
        QTest::newRow("zero") << 0.0 << "+0";
        QTest::newRow("loss") << -3.0 << "-3";
    }
    void profitFigure() {
        QFETCH(double, profit);
        QFETCH(QString, shown);
        GoodsSaleListPage page;
        // Sort index 3 makes profit the current figure. It is set straight on the model, as
        // nothing needs to be loaded for a row that the test fills itself.
        page.model.sortIndex = 3;
        GoodsSaleListDataL row;
        row.profit = profit;
        QCOMPARE(page.sortFigure(row), shown);
    }

    // 数量 current: 金额, 笔数, 毛利 below, rounded to the total places; 金额 current: 数量 comes first.
    void otherFigures() {
        GoodsSaleListPage page;
        GoodsSaleListDataL row;
        // The amounts sit on rounding edges. 12.345 becomes 12.35 among the other figures but
        // stays 12.345 as the current one. The double nearest to 1.005 is slightly below it, so
        // rounding its binary value would give -1.00; the expected -1.01 needs rounding by the
        // decimal digits.
        row.qty = 3;
        row.total = 12.345;
        row.count = 2;
        row.profit = -1.005;
        QCOMPARE(page.sortFigure(row), QStringLiteral("3"));
        QCOMPARE(page.otherFigures(row),
                 (QStringList{"金额：┋12.35┋", "笔数：┋2┋", "毛利：┋-1.01┋"}));
        // Index 1 makes the total current, so it leaves the other figures and the quantity takes
        // the first place there. Count and profit keep their order.
        page.model.chooseSort(1);
        QCOMPARE(page.sortFigure(row), QStringLiteral("12.345"));
        QCOMPARE(page.otherFigures(row), (QStringList{"数量：┋3┋", "笔数：┋2┋", "毛利：┋-1.01┋"}));
    }

    void detailTexts() {
        GoodsSaleInfoData s;
        // With no returns the return part is left out altogether; one return adds it straight
        // after the sales, with its own pair of marks.
        s.saleCount = 12;
        s.backCount = 0;
        QCOMPARE(GoodsSaleInfoPage::countsText(s), QStringLiteral("销售 ┋12┋ 笔"));
        s.backCount = 1;
        QCOMPARE(GoodsSaleInfoPage::countsText(s), QStringLiteral("销售 ┋12┋ 笔退 ‡1‡ 单"));
        // The parts that are set are joined by slashes, with the specification in front. While
        // specName is unset there is no leading slash.
        GoodsSaleInfoDataDetail line;
        line.colorName = QStringLiteral("红色");
        line.sizeName = QStringLiteral("L");
        QCOMPARE(GoodsSaleInfoPage::skuText(line), QStringLiteral("红色/L"));
        line.specName = QStringLiteral("件");
        QCOMPARE(GoodsSaleInfoPage::skuText(line), QStringLiteral("件/红色/L"));
    }
};

// The pages in the phone run over the sandbox, opened as the home blocks open them.
class TestPhoneGoodsSales : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

    QList<SandboxRequest> asked(const char *path) const { return gsRequests(*sb, path); }

    // Polls until the home page holds a visible block of type T. QVERIFY can't be used in a
    // function that returns a value, since it expands to a bare return, so the helper gives back
    // the pointer from its last lookup and callers check it for null.
    template <class T>
    T *homeBlock() {
        T *found = nullptr;
        QTest::qWaitFor([&] { return app->home() && (found = app->home()->findChild<T *>()) && found->isVisible(); }, kelvo::test::kPatienceMs);
        return found;
    }

    // Goes the way a user does: home block, its "rankMore" box, then the list page. Null means
    // that the block, the box or the page didn't turn up. On a normal return page 1 has been
    // waited for, so callers can read the rows and the summary directly.
    GoodsSaleListPage *openFromMore() {
        auto *rank = homeBlock<BlockGoodsRank>();
        if (!rank)
            return nullptr;
        TapBox *more = nullptr;
        QTest::qWaitFor([&] { return (more = rank->findChild<TapBox *>(QStringLiteral("rankMore"))); }, kelvo::test::kPatienceMs);
        if (!more)
            return nullptr;
        drive::press(more);
        auto *page = waitForPage<GoodsSaleListPage>(*app);
        if (page)
            gsIdle(page);
        return page;
    }

    // Every page of the list, scrolled to its end as the user scrolls.
    void scrollToEnd(GoodsSaleListPage *page) {
        // The limit of 200 rounds ends the loop even if noMore is never set; callers then fail on
        // their own check of noMore. The maximum is read again in each round because appended rows
        // make the list longer.
        for (int i = 0; i < 200 && !page->noMore; ++i) {
            QScrollBar *bar = page->scrollController();
            bar->setValue(bar->maximum());
            QTest::qWaitFor([page] { return !page->isLoading; }, kelvo::test::kPatienceMs);
            // The wait above returns at once when nothing is loading. This turn of the event loop
            // lets pending layout and load events run before the next round.
            QTest::qWait(0);
        }
    }

    // Down to the end, on until the next page is asked for, as a user scrolls
    // on: the rows coming into sight may be taller than the list guessed.
    void scrollUntilAsked(GoodsSaleListPage *page) {
        // The count is taken before the first scroll, so a request sent by any of the repeated
        // scrolls ends the wait. A failure here returns from this helper and not from the calling
        // test, which goes on to its own checks.
        const qsizetype before = asked("report/goods_sale/list").size();
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     page->scrollController()->setValue(page->scrollController()->maximum());
                                     return asked("report/goods_sale/list").size() > before;
                                 }()),
                                 20000);
    }

private Q_SLOTS:
    // Every test gets its own start and stop. Tests that read first() or [1] from the request log
    // depend on this, since requests left from another test would shift those positions.
    void init() { QVERIFY(start()); }
    void cleanup() { stop(); }

    // "更多": all time, 20 a page by quantity; the totals are the books' over every page.
    void listFromMore() {
        GoodsSaleListPage *page = openFromMore();
        QVERIFY(page);
        // The whole query is compared, which also proves that no start_time or end_time is sent
        // for all time.
        QCOMPARE(gsQuery(asked("report/goods_sale/list").first()), QStringLiteral("page=1&page_size=20&desc=qty"));
        QCOMPARE(page->selector()->mode(), TimeScopeType::all);
        QStringList shown;
        // Hidden labels are skipped, as the selector may hold texts for a mode that isn't showing.
        // isVisibleTo asks about visibility within the selector, whatever the state of the window
        // around it.
        for (auto *t : page->selector()->findChildren<SuperRichText *>())
            if (t->isVisibleTo(page->selector()))
                shown << t->text();
        QVERIFY2(shown.contains(QStringLiteral("全部时间")), qPrintable(shown.join(u'|')));
        const GsSums books = gsSums(*sb);
        // The books add up raw doubles, so their sum is rounded to two places before the
        // comparison; 1234.5600000001 becomes 1234.56.
        QCOMPARE(page->summary()->total.value_or(0), std::round(books.amount * 100) / 100);
        // One full page is loaded and more remain, so the footer still shows its loading text. The
        // final count appears there once the last page is in.
        QCOMPARE(page->rowCount(), 20);
        QCOMPARE(page->countFooter()->text(), QStringLiteral("加载中..."));
        scrollToEnd(page);
        QVERIFY(page->noMore);
        QCOMPARE(asked("report/goods_sale/list")[1].queryValue("page"), QStringLiteral("2"));
        // Adding up the rows of all pages catches a page that was appended twice or skipped, which
        // the summary alone wouldn't show.
        double sum = 0;
        for (const GoodsSaleListDataL &r : page->dataList)
            sum += r.total.value_or(0);
        QCOMPARE(std::round(sum * 100) / 100, std::round(books.amount * 100) / 100);
        QTRY_VERIFY(page->countFooter()->text() == QStringLiteral("全部共%1条数据").arg(page->rowCount()));
    }

    // Rows are painted, not made of views: after the pages are appended, a tap
    // where a row stands opens that row's goods, and each row shows its own goods.
    void tapAfterPaging() {
        GoodsSaleListPage *page = openFromMore();
        QVERIFY(page);
        scrollToEnd(page);
        QVERIFY(page->noMore);
        // More rows than one page holds proves that appending took place, which is the case this
        // test is about.
        QVERIFY(page->rowCount() > GoodsSaleListPage::kPageSize);
        // The last append may have made the list longer, so it is scrolled once more. The wait
        // then holds until the last row has a widget, as rowWidget is asked for that row below.
        page->scrollController()->setValue(page->scrollController()->maximum());
        QTRY_VERIFY(!page->isLoading && page->listView()->builtRows().contains(page->rowCount() - 1));
        const QList<int> built = page->listView()->builtRows();
        // Each built row is matched with the data at its own index by code and name. A row view
        // that kept the texts of another goods would fail here.
        for (int r : built) {
            auto *row = qobject_cast<GoodsSaleRowView *>(page->listView()->rowWidget(r));
            QVERIFY(row);
            const GoodsSaleListDataL &data = page->dataList[r];
            QVERIFY2(row->namesText().startsWith(data.code.value_or(QString()) + data.name.value_or(QString())),
                     qPrintable(row->namesText()));
        }
        const int last = page->rowCount() - 1;
        // The id is read before the press, so the expected goods comes from the list data and not
        // from the page that opens.
        const int goodsId = page->dataList[last].id.value_or(0);
        QWidget *row = page->listView()->rowWidget(last);
        QVERIFY(row && row->isVisible());
        const qsizetype before = asked("report/goods_sale/info").size();
        drive::press(row);
        auto *info = waitForPage<GoodsSaleInfoPage>(*app);
        QVERIFY(info);
        QCOMPARE(info->args().goodsId, goodsId);
        QTRY_VERIFY(asked("report/goods_sale/info").size() > before);
        // The detail asks with the goods id alone; no period goes along when the list stands at
        // all time.
        QCOMPARE(gsQuery(asked("report/goods_sale/info").last()), QStringLiteral("goods_id=%1").arg(goodsId));
    }

    // Today's card: start and end today, the day bar with 今日 current.
    void listFromTodayCard() {
        auto *sale = homeBlock<BlockSale>();
        QVERIFY(sale);
        TapBox *card = nullptr;
        QTRY_VERIFY((card = sale->findChild<TapBox *>(QStringLiteral("saleCard"))));
        drive::press(card);
        auto *page = waitForPage<GoodsSaleListPage>(*app);
        QVERIFY(page);
        QVERIFY(gsIdle(page));
        const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
        // The log's first list request is the one sent by the card's page. Start and end are the
        // same date, so the period is a single day, counted inclusively.
        const SandboxRequest first = asked("report/goods_sale/list").first();
        QCOMPARE(first.queryValue("start_time"), today);
        QCOMPARE(first.queryValue("end_time"), today);
        QCOMPARE(page->selector()->mode(), TimeScopeType::section);
        QCOMPARE(page->selector()->list()->last().title, QStringLiteral("今日"));
        // The index counts from zero, so 6 is the seventh entry of the day bar.
        QCOMPARE(page->selector()->selectedIndex(), 6);
        // Goods 0 and today's date give the net of all goods for the day, the same span that the
        // page asked for.
        QCOMPARE(page->summary()->total.value_or(0),
                 std::round(gsSums(*sb, 0, Clock::today()).amount * 100) / 100);

        // A sale posted through bill/info: today's figures rise by its line.
        const double before = page->summary()->total.value_or(0);
        const SandboxWorld &w = SandboxWorld::of(sb->server());
        int goodsId = 0;
        // Takes the first goods for which the stock lists at least one sku, because the sale has
        // to be posted on an existing one. If none is found goodsId stays 0 and the check after
        // the loop stops the test.
        for (const Json &g : w.goods().all())
            if (!w.stock().skus(1, g.value("id", 0)).isEmpty()) {
                goodsId = g.value("id", 0);
                break;
            }
        QVERIFY(goodsId);
        QVERIFY(stocktest::postSale(goodsId, 1, 2, w));
        QTest::keyClick(ModalRoute::top(), Qt::Key_Back);
        // The old page must be gone before the card is pressed again, or waitForPage could find it
        // and the test would read the figures from before the sale.
        QTRY_VERIFY(!app->page<GoodsSaleListPage>());
        // The block may have been built again since.
        QTRY_VERIFY((sale = homeBlock<BlockSale>()) && (card = sale->findChild<TapBox *>(QStringLiteral("saleCard"))));
        drive::press(card);
        QTRY_VERIFY((page = waitForPage<GoodsSaleListPage>(*app)) && gsIdle(page));
        // The posted line is expected to add exactly 200 to the total read earlier: 1500.5 before
        // gives 1700.5 after.
        QCOMPARE(page->summary()->total.value_or(0), std::round((before + 200) * 100) / 100);
    }

    // The sheet: the current entry again flips to asc, another entry starts desc and shows its figure.
    void sorting() {
        GoodsSaleListPage *page = openFromMore();
        QVERIFY(page);
        // The two rounds build on each other. Quantity is current and descending when the page
        // opens, so choosing it flips to "asc=qty"; choosing the amount next is a change of entry
        // and starts at "desc=total".
        const QStringList expected{"asc=qty", "desc=total"};
        const QStringList titles{"数量", "金额"};
        for (int i = 0; i < 2; ++i) {
            const qsizetype before = asked("report/goods_sale/list").size();
            drive::press(page->sortButton());
            QWidget *entry = nullptr;
            QTRY_VERIFY((entry = gsSortEntry(titles[i])));
            drive::press(entry);
            // Both conditions are needed: the grown count shows that the request has gone out, and
            // the end of loading shows that its reply is in. Right after the press the page might
            // not be loading yet.
            QTRY_VERIFY(asked("report/goods_sale/list").size() > before && !page->isLoading);
            QCOMPARE(gsQuery(asked("report/goods_sale/list").last()),
                     QStringLiteral("page=1&page_size=20&") + expected[i]);
        }
        // A new order starts at the top of the list again. The row views may be built a little
        // later, hence the wait before the first one is taken.
        QCOMPARE(page->scrollController()->value(), 0);
        QTRY_VERIFY(!page->rowViews().isEmpty());
        QWidget *row = page->rowViews().first();
        auto *painted = qobject_cast<GoodsSaleRowView *>(row);
        QVERIFY(painted);
        QVERIFY(painted->figureText().endsWith(QStringLiteral("┋\n金额")));
        QStringList others;
        // Keeps the part before the full-width colon, so "数量：┋3┋" becomes "数量" and the check
        // doesn't depend on the figures.
        for (const QString &t : painted->otherTexts())
            others << t.section(u'：', 0, 0);
        QCOMPARE(others, (QStringList{"数量", "笔数", "毛利"}));
    }

    // The drawer, by its buttons: the close icon keeps what was typed out of
    // the query and loads nothing; confirm sends the ranges typed under their keys.
    void drawer_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("keys");
        // The lower bound is above the upper one on purpose of the expected result: 10 and 2 are
        // sent just as typed, neither swapped nor dropped.
        QTest::newRow("amount range") << "金额范围" << QStringList{"min_total=10", "max_total=2"};
        QTest::newRow("quantity range") << "数量范围" << QStringList{"min_qty=10", "max_qty=2"};
    }
    void drawer() {
        QFETCH(QString, field);
        QFETCH(QStringList, keys);
        GoodsSaleListPage *page = openFromMore();
        QVERIFY(page);
        // Presses the filter button and waits until the drawer reports itself loaded, since its
        // editors are used right away. The pointer is looked up afresh in each poll, so it is null
        // if no drawer is on top at the last one.
        const auto openDrawer = [page]() -> GoodsReportFilter * {
            drive::press(page->filterButton());
            GoodsReportFilter *filter = nullptr;
            QTest::qWaitFor([&filter] {
                filter = ModalRoute::top() ? ModalRoute::top()->findChild<GoodsReportFilter *>() : nullptr;
                return filter && filter->isLoaded();
            }, kelvo::test::kPatienceMs);
            return filter;
        };
        const qsizetype before = asked("report/goods_sale/list").size();
        GoodsReportFilter *filter = openDrawer();
        QVERIFY(filter);
        // QPointer turns null when the route is deleted, so the wait below can test for a deleted
        // route and for a closed one that still exists.
        QPointer<ModalRoute> route = ModalRoute::top();
        ScopeEditor *range = filter->range(field);
        QVERIFY(range);
        range->minEditor()->field()->setFocus();
        drive::typeText(range->minEditor()->field(), QStringLiteral("9"));
        drive::press(filter->closeButton());
        QTRY_VERIFY(!route || route->isClosed());
        // An unchanged count would pass at once even if a request were about to go out. The pause
        // gives such a request time to reach the log.
        QTest::qWait(50);
        QTRY_COMPARE(asked("report/goods_sale/list").size(), before);
        QVERIFY(page->model.drawerData.minTotal.isEmpty() && page->model.drawerData.minQty.isEmpty());

        filter = openDrawer();
        QVERIFY(filter);
        range = filter->range(field);
        QVERIFY(range);
        // The 9 typed before closing must not come back when the drawer is opened again; otherwise
        // the minimum would be sent as 910 or 109.
        QCOMPARE(range->minEditor()->field()->text(), QString());
        range->minEditor()->field()->setFocus();
        drive::typeText(range->minEditor()->field(), QStringLiteral("10"));
        range->maxEditor()->field()->setFocus();
        drive::typeText(range->maxEditor()->field(), QStringLiteral("2"));
        drive::press(filter->confirmButton());
        // The count from before the first opening still serves here, because closing with the icon
        // was shown to send nothing.
        QTRY_VERIFY(asked("report/goods_sale/list").size() > before && !page->isLoading);
        const QString sent = gsQuery(asked("report/goods_sale/list").last());
        QVERIFY2(sent.startsWith(QStringLiteral("page=1&page_size=20&desc=qty")), qPrintable(sent));
        // The query is split and matched by whole pairs, so "min_qty=10" can't be satisfied by
        // "min_qty=100".
        for (const QString &k : keys)
            QVERIFY2(sent.split(u'&').contains(k), qPrintable(sent));
    }

    // A refused page says why: the first one leaves no rows and no totals, a
    // later one keeps what was loaded.
    void refusedPageMessage() {
        // The recorder is set up before the page opens, so that the message of the very first load
        // is caught.
        ToastRecorder toasts;
        sb->server().answerNext(QStringLiteral("GET"), QStringLiteral("report/goods_sale/list"),
                                SandboxReply::refusal(QStringLiteral("统计服务繁忙")));
        // The way through the home block is written out here because openFromMore waits for a
        // summary, and a refused first page doesn't bring one.
        auto *rank = homeBlock<BlockGoodsRank>();
        QVERIFY(rank);
        TapBox *more = nullptr;
        QTRY_VERIFY((more = rank->findChild<TapBox *>(QStringLiteral("rankMore"))));
        drive::press(more);
        GoodsSaleListPage *page = waitForPage<GoodsSaleListPage>(*app);
        QVERIFY(page);
        QTRY_VERIFY(toasts.texts().contains(QStringLiteral("统计服务繁忙")));
        QTRY_VERIFY(!page->isLoading);
        QCOMPARE(page->rowCount(), 0);
        QVERIFY(!page->summary());

        // Opened again: page 1 comes; its next page refused says so too.
        QTest::keyClick(ModalRoute::top(), Qt::Key_Back);
        QTRY_VERIFY(!app->page<GoodsSaleListPage>());
        QVERIFY((page = openFromMore()));
        QCOMPARE(page->rowCount(), 20);
        // Clears the first message, so the check below sees just what the second refusal shows.
        toasts.shown.clear();
        sb->server().answerNext(QStringLiteral("GET"), QStringLiteral("report/goods_sale/list"),
                                SandboxReply::refusal(QStringLiteral("第二页暂不可用")));
        scrollUntilAsked(page);
        QTRY_VERIFY(toasts.texts().contains(QStringLiteral("第二页暂不可用")));
        QTRY_VERIFY(!page->isLoading);
        // The refused page adds no rows and takes none away, and the summary from page 1 stays in
        // place.
        QCOMPARE(page->rowCount(), 20);
        QVERIFY(page->summary());
    }

    // The "货品列表" search: a pick opens its detail over the picker; back
    // returns to the picker, and its close to the list as it was.
    void pickerToDetailAndBack() {
        GoodsSaleListPage *page = openFromMore();
        QVERIFY(page);
        const int rows = page->rowCount();
        drive::press(page->searchButton());
        SuperSelector *picker = nullptr;
        QTRY_VERIFY((picker = app->page<SuperSelector>()));
        QCOMPARE(picker->windowTitle(), QStringLiteral("货品列表"));
        QWidget *first = nullptr;
        // Row 0 on screen stands for the first item of the picker, so the id taken from items() is
        // the goods that the press opens.
        QTRY_VERIFY(!picker->items().isEmpty() && (first = picker->findChild<QWidget *>(QStringLiteral("resultRow0"))));
        const int goodsId = picker->items().first().value("id", 0);
        QVERIFY(goodsId);
        drive::press(first);
        GoodsSaleInfoPage *detail = waitForPage<GoodsSaleInfoPage>(*app);
        QVERIFY(detail);
        QTRY_VERIFY(!asked("report/goods_sale/info").isEmpty());
        QCOMPARE(asked("report/goods_sale/info").last().queryValue("goods_id"), QString::number(goodsId));

        QTest::keyClick(ModalRoute::top(), Qt::Key_Back);
        QTRY_VERIFY(!app->page<GoodsSaleInfoPage>());
        // Pointers are compared, here for the picker and below for the list. This proves that the
        // same pages come back and weren't built again with their state lost.
        QTRY_VERIFY(app->page<SuperSelector>() == picker);
        drive::press(picker->findChild<QWidget *>(QStringLiteral("selectorClose")));
        QTRY_VERIFY(!app->page<SuperSelector>());
        QCOMPARE(app->page<GoodsSaleListPage>(), page);
        QCOMPARE(page->rowCount(), rows);
    }

    // Export before the last page asks; no writes nothing; all loaded writes the rows and the sums.
    void exporting() {
        GoodsSaleListPage *page = openFromMore();
        QVERIFY(page);
        QTemporaryDir dir;
        // Built with false, the recorder stands for the answer no, and the save path is set
        // beforehand so that no real file dialog is needed.
        UiRecorder ui(false);
        ui.savePath = dir.filePath(QStringLiteral("out.xlsx"));
        drive::press(page->exportButton());
        QTRY_COMPARE(ui.questions.size(), 1);
        QVERIFY(ui.questions.first().startsWith(QStringLiteral("统计数据没有加载完全")));
        // Leaves time for a file name to be suggested after the refusal, so the empty list means
        // that the export really stopped at the question.
        QTest::qWait(50);
        QTRY_VERIFY(ui.suggested.isEmpty());

        scrollToEnd(page);
        drive::press(page->exportButton());
        // With all pages loaded the export goes straight to the file name, which carries the
        // chosen period. The list holds this one entry, so the earlier attempt added none.
        QTRY_COMPARE(ui.suggested, QStringList{QStringLiteral("货品销售统计(全部时间).xlsx")});
        QTRY_VERIFY(QFile::exists(*ui.savePath));
        const auto sheet = XlsxReader::readFirstSheetFile(*ui.savePath);
        QVERIFY(sheet);
        QCOMPARE(sheet->value(0).value(0), QStringLiteral("货品销售统计"));
        QCOMPARE(sheet->value(1).value(0), QStringLiteral("(全部时间)"));
        QCOMPARE(sheet->value(3), (QStringList{"货号", "名称", "单位", "笔数", "数量", "均价", "金额", "毛利"}));
        // Four rows come before the data, with the column titles at index 3, and two follow it,
        // the last being the sums. With 45 goods the sheet has 51 rows.
        QCOMPARE(sheet->size(), 4 + page->rowCount() + 2);
        QCOMPARE(sheet->last().value(0), QStringLiteral("合计："));
        // Column 6 is the amount, counted from zero in the titles above. The cell is read as text
        // and turned into a number for the comparison.
        QCOMPARE(sheet->last().value(6).toDouble(), page->summary()->total.value_or(0));
    }

    // A refused next page keeps the rows and the totals; a period chosen during a held load shows only its own.
    void failuresAndRaces() {
        GoodsSaleListPage *page = openFromMore();
        QVERIFY(page);
        const double total = page->summary()->total.value_or(0);
        sb->server().answerNext(QStringLiteral("GET"), QStringLiteral("report/goods_sale/list"),
                                SandboxReply::json({{"retCode", 1}, {"msg", "拒绝"}}));
        scrollUntilAsked(page);
        // Two requests are the first page and the refused one. Once loading has ended, the rows
        // and the total must be those read before the refusal.
        QTRY_VERIFY(asked("report/goods_sale/list").size() >= 2 && !page->isLoading);
        QCOMPARE(page->rowCount(), 20);
        QCOMPARE(page->summary()->total.value_or(0), total);

        // A sort's page 1 held while 今天 is chosen: only today's rows and totals stay.
        sb->server().delayNext(QStringLiteral("GET"), QStringLiteral("report/goods_sale/list"), 1500);
        drive::press(page->sortButton());
        QWidget *entry = nullptr;
        QTRY_VERIFY((entry = gsSortEntry(QStringLiteral("金额"))));
        const qsizetype before = asked("report/goods_sale/list").size();
        drive::press(entry);
        // Waits until the sort's load is under way. Choosing the period earlier would leave no
        // held reply to compete with.
        QTRY_VERIFY(page->isLoading);
        Q_UNUSED(before);
        drive::press(page->selector()->menuButton());
        QWidget *today = nullptr;
        // The sheet may not exist right after the press, so null is a normal answer while polling.
        QTRY_VERIFY((today = page->selector()->sheet() ? page->selector()->sheet()->findChild<QWidget *>(QStringLiteral("今天"))
                                                       : nullptr));
        drive::press(today);
        const QString day = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
        // The newest request must be the one for today, and no load may be left open, before the
        // totals are read. Rows or totals of the held all-time sort would not fit the day's books.
        QTRY_VERIFY(asked("report/goods_sale/list").last().queryValue("start_time") == day && !page->isLoading);
        QTRY_COMPARE(page->summary()->total.value_or(0),
                     std::round(gsSums(*sb, 0, Clock::today()).amount * 100) / 100);
        // A loose upper limit that allows 20 rows for each of today's bills: 3 bills permit up to
        // 60. With no bills today the list has to be empty.
        QVERIFY(page->rowCount() <= int(gsSums(*sb, 0, Clock::today()).bills.size()) * 20);
    }

    // The detail of one goods: all time, the books' figures, sort twice, a row opens the bill.
    void detail() {
        GoodsSaleListPage *list = openFromMore();
        QVERIFY(list);
        // A copy of the row, so its id and total remain at hand for the comparisons after the
        // detail page has opened.
        const GoodsSaleListDataL top = list->dataList.first();
        QTRY_VERIFY(!list->rowViews().isEmpty());
        drive::press(list->rowViews().first());
        auto *page = waitForPage<GoodsSaleInfoPage>(*app);
        QVERIFY(page);
        QTRY_VERIFY(page->summary() && !page->isLoading() && !page->history().isEmpty());
        const int id = top.id.value_or(0);
        QCOMPARE(gsQuery(asked("report/goods_sale/info").first()), QStringLiteral("goods_id=%1").arg(id));
        QCOMPARE(gsQuery(asked("report/goods_sale/history").first()),
                 QStringLiteral("page=1&page_size=20&goods_id=%1").arg(id));
        // The detail gives sales and returns apart, while the list row and the books give the net.
        // Sales of 500 and returns of 80 must match 420 in both.
        const double net = page->summary()->saleTotal.value_or(0) - page->summary()->backTotal.value_or(0);
        QCOMPARE(std::round(net * 100) / 100, std::round(top.total.value_or(0) * 100) / 100);
        QCOMPARE(std::round(net * 100) / 100, std::round(gsSums(*sb, id).amount * 100) / 100);

        // 排序 twice: ascending, then descending quantity.
        const auto qtys = [page] {
            // Reads the summary anew on each call, so it gives the order after the latest press. A
            // missing list counts as empty, and a missing line or quantity as 0.
            QList<double> out;
            for (const auto &l : page->summary()->detail.value_or(QList<Opt<GoodsSaleInfoDataDetail>>()))
                out << (l ? l->qty.value_or(0) : 0);
            return out;
        };
        drive::press(page->sortButton());
        QList<double> up = qtys();
        QVERIFY(std::is_sorted(up.begin(), up.end()));
        drive::press(page->sortButton());
        QList<double> down = qtys();
        // Walking backwards and finding ascending order means the list descends from front to
        // back; equal quantities pass in both directions.
        QVERIFY(std::is_sorted(down.rbegin(), down.rend()));

        // A row: the notice, then the bill's route with its type and id; the notice ends.
        QWidget *row = page->listView()->findChild<TapBox *>(QStringLiteral("historyRow"));
        QVERIFY(row);
        // Copied before the press, so the bill page can be checked against the record behind the
        // first row.
        const GoodsSaleHistoryData first = page->history().first();
        drive::press(row);
        BillInfoPage *bill = nullptr;
        QTRY_VERIFY((bill = app->page<BillInfoPage>()));
        QCOMPARE(bill->arguments().value("typeId", 0), first.typeId.get());
        QCOMPARE(bill->arguments().value("billId", 0), first.id.get());
        QTRY_VERIFY(bill->loadCount() >= 1);
        // The notice may be deleted or merely hidden when it ends; either counts.
        QTRY_VERIFY(!app->app->findChild<LoadingDialog *>() || !app->app->findChild<LoadingDialog *>()->isVisible());
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the .moc include below has to stay, and under
// the name of this file.
KELVO_TEST_CLASS(TestGoodsSaleTexts);
KELVO_TEST_CLASS(TestPhoneGoodsSales);
#include "tst_phone_goods_sales.moc"
