/*
 * Checks the stock warning, batch expiry and stock history pages at two levels: first their static
 * text and figure functions on hand-built rows, then whole pages driven by presses against the
 * sandbox server. The page tests sign in, open a page through Routes, wait for it, then compare
 * the recorded requests with the expected query and the loaded rows with the sandbox's data. Loads
 * are asynchronous, so a step that expects a new load notes the request count before the press and
 * waits until it has grown and the page is idle. The phone starts signed out, so a test picks its
 * own account before opening anything.
 */
#include "phone_stock/phone_stock_fixture.h"
#include "phone/signed_in_phone.h"
#include "clock/clock.h"

#include "entity/report/goods_jxc_list_entity.h"
#include "forms/page_routes_list.h"
#include "pages/report/goods/goods_jxc_info_page.h"
#include "pages/report/stock/batch_exp_query_page.h"
#include "pages/report/stock/stock_warn_list_page.h"
#include "sandbox_stock_warn.h"
#include "util/audio_util.h"
#include "util/stock_theme.h"
#include "util/utils.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/tap_box.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QScrollBar>

using namespace phonestock;

namespace {

// The entry of the menu on top that reads `name`.
ExIconButton *menuEntry(const QString &name) {
    // No route on top gives null rather than a crash, so a caller can poll this from QTRY_VERIFY
    // while the menu is still opening.
    if (!ModalRoute::top())
        return nullptr;
    // The search goes down to the text inside each button and compares the whole string, so a name
    // that is only part of another entry's text does not match. The first match wins.
    for (auto *b : ModalRoute::top()->findChildren<ExIconButton *>())
        for (auto *t : b->findChildren<SuperRichText *>())
            if (t->text() == name)
                return b;
    return nullptr;
}

// Collects the texts of the labels with this object name, in the order findChildren returns them.
// Without a match the list is empty, so callers must wait for the widgets first or read with
// value(0).
QStringList textsOf(QWidget *root, const QString &name) {
    QStringList out;
    for (auto *t : root->findChildren<SuperRichText *>(name))
        out << t->text();
    return out;
}

// A scanner that reads the same code every time.
class FakeScanner : public BarcodeScanner {
public:
    // Registers itself for as long as it lives and the destructor resets the scanner to null, so
    // the object must stay in scope until the scan it serves has finished, and two must not
    // overlap.
    explicit FakeScanner(QString code) : code_(std::move(code)) { Utils::setScanner(this); }
    ~FakeScanner() override { Utils::setScanner(nullptr); }
    QCoro::Task<bool> requestCameraPermission() override { co_return true; }
    QCoro::Task<QString> scan() override { co_return code_; }

private:
    QString code_;
};

} // namespace

// What the list pages work out of a row: the warning's limit line, the batch's expiry and the history's figures.
class TestStockListTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test of the class; waitFor blocks until the
    // environment is ready, so the text functions run with the settings in place.
    void initTestCase() {
        QCoro::waitFor(ENV::initEnvironment());
        useDecimals();
    }

    void warnTexts_data() {
        QTest::addColumn<QString>("warnType");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("limit");
        // The limits are 100 and 5 in each row, set in warnTexts. Here 105 − 100 leaves 5.0 too
        // many; in the next row 5 − 3 leaves 2.0 missing.
        QTest::newRow("overstock") << "upper" << 105.0 << "上限：100\n积压：‡5.0‡";
        QTest::newRow("shortage") << "lower" << 3.0 << "下限：5\n缺货：‡2.0‡";
        // With an empty type the quantity alone has to decide which limit is shown: 105 lies above
        // 100, and 3 in the next row lies below 5.
        QTest::newRow("every warning, above the upper") << "" << 105.0 << "上限：100\n积压：‡5.0‡";
        QTest::newRow("every warning, below the lower") << "" << 3.0 << "下限：5\n缺货：‡2.0‡";
    }
    void warnTexts() {
        QFETCH(QString, warnType);
        QFETCH(double, qty);
        QFETCH(QString, limit);
        StockWarnListData row;
        row.whseName = QStringLiteral("总仓");
        row.qty = qty;
        row.upperLimit = 100;
        row.lowerLimit = 5;
        QCOMPARE(StockWarnListPage::limitText(row, warnType), limit);
        // The data rows use only the quantities 105 and 3, so two texts are enough; a row with
        // another quantity needs its own expected text here.
        QCOMPARE(StockWarnListPage::stockText(row), QStringLiteral("总仓：┋%1┋").arg(qty == 105 ? "105.0" : "3.0"));
    }

    void expiry_data() {
        QTest::addColumn<QString>("prod"); // days before today; "" none
        QTest::addColumn<int>("expDays");
        QTest::addColumn<int>("warnDays");
        QTest::addColumn<QString>("note"); // "" no expiry
        QTest::addColumn<QString>("colour"); // "due", "expired" or "" none
        // Days left are the shelf life minus the age: 30 − 10 = 20. That is within the 30 warning
        // days, so the note is coloured as due.
        QTest::newRow("20 days left within 30") << "10" << 30 << 30 << "（剩余20天）" << "due";
        // 30 − 33 = −3, and the note shows the overrun as a positive 3.
        QTest::newRow("expired 3 days ago") << "33" << 30 << 10 << "（过期3天）" << "expired";
        // Zero days left has its own note and still counts as due; expired starts at −1.
        QTest::newRow("expiring today") << "30" << 30 << 10 << "（已到期）" << "due";
        // 20 days left is more than the 10 warning days: the note stays but gets no colour, which
        // differs from the rows below that have no expiry at all.
        QTest::newRow("beyond the warning days") << "10" << 30 << 10 << "（剩余20天）" << "";
        QTest::newRow("no production date") << "" << 30 << 10 << "" << "";
        QTest::newRow("no shelf life") << "10" << 0 << 10 << "" << "";
    }
    void expiry() {
        QFETCH(QString, prod);
        QFETCH(int, expDays);
        QFETCH(int, warnDays);
        QFETCH(QString, note);
        QFETCH(QString, colour);
        // A fixed day keeps the results independent of the clock. For the row with 33 the
        // production date becomes 2026-02-11, and 30 days of shelf life end on 2026-03-13, three
        // days before this day.
        const QDate today(2026, 3, 16);
        StockBatchExpData row;
        row.prodDate = prod.isEmpty() ? QString() : today.addDays(-prod.toInt()).toString(Qt::ISODate);
        row.expDays = expDays;
        const auto exp = BatchExpQueryPage::expiryOf(row, today);
        // An empty note in the data stands for no expiry, so the optional must be empty exactly
        // then; the return below keeps the later lines from reading an empty optional.
        QCOMPARE(exp.has_value(), !note.isEmpty());
        if (!exp)
            return;
        QCOMPARE(BatchExpQueryPage::noteOf(exp->daysLeft), note);
        const std::optional<QColor> c = BatchExpQueryPage::noteColor(exp->daysLeft, warnDays);
        // Both sides are optionals, so a missing colour is compared as such and cannot pass for
        // some default colour.
        QCOMPARE(c, colour == "due"       ? std::optional<QColor>(StockColor::due())
                    : colour == "expired" ? std::optional<QColor>(StockColor::expired())
                                          : std::optional<QColor>());
    }

    // 10, +5, −3, transfers −2, adjustments +1: closing 11; signs on the period's lines only.
    void historyFigures() {
        GoodsJxcListData d;
        d.unitName = QStringLiteral("件");
        d.upQty = 10, d.purQty = 5, d.saleQty = -3, d.transQty = -2, d.adjQty = 1;
        d.upTotal = 100, d.purTotal = 50, d.saleTotal = -30, d.transTotal = -20, d.adjTotal = 10;
        const QList<QStringList> lines = GoodsJxcInfoPage::figureLines(d);
        // Five lines for six figures: transfers get no line of their own and show up only in the
        // closing stock.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], (QStringList{"上期库存", "┋10┋件", "┋100┋元"}));
        QCOMPARE(lines[1], (QStringList{"本期进货", "┋+5┋件", "┋+50┋元"}));
        QCOMPARE(lines[2], (QStringList{"本期销售", "┋-3┋件", "┋-30┋元"}));
        QCOMPARE(lines[3], (QStringList{"库存调整", "┋+1┋件", "┋+10┋元"}));
        // The quantity is 10 + 5 − 3 − 2 + 1 = 11 and the amount 100 + 50 − 30 − 20 + 10 = 110.
        // Leaving out the transfers would give 13 and 130.
        QCOMPARE(lines[4], (QStringList{"期末库存", "┋11┋件", "┋110┋元"}));
    }
};

// The warning, batch expiry and history pages in the phone run over the sandbox.
class TestPhoneStockLists : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

    QList<SandboxRequest> asked(const char *path) const { return requestsTo(*sb, QString::fromLatin1(path)); }

private Q_SLOTS:
    void init() { QVERIFY(start({.signIn = false})); }
    void cleanup() { stop(); }

    // "缺货" first: warn_type=lower, the rows the store warns of; "积压" asks for upper; a warehouse
    // narrows, "全部仓库" widens; a row opens the goods' stock in its warehouse.
    void warnings() {
        QVERIFY(app->signIn());
        SandboxWorld &w = SandboxWorld::of(sb->server());
        auto opening = Routes::inst().to(new StockWarnListPage(QStringLiteral("lower")));
        auto *page = waitForPage<StockWarnListPage>(*app);
        QVERIFY(page);
        // Both conditions are needed: isLoading alone could be false before the first load has
        // even begun.
        QTRY_VERIFY(!asked("report/stock/warn").isEmpty() && !page->isLoading);
        QCOMPARE(queryOf(asked("report/stock/warn").first()), QStringLiteral("page=1&page_size=20&warn_type=lower"));
        // Tab 0 asks for upper and tab 1 for lower, so a page opened with "lower" must show the
        // second tab as selected.
        QCOMPARE(page->tabBar()->selectedIndex(), 1);
        // The expected rows come from the sandbox's own warnings, filtered without changing their
        // order, because the loop below compares them with the page index by index.
        QList<SandboxStockWarning> lower;
        for (const SandboxStockWarning &x : sandboxStockWarnings(w))
            if (!x.upper)
                lower << x;
        // Only the first page is loaded, so 25 warnings would give 20 rows and 7 would give 7.
        QCOMPARE(page->rowCount(), int(std::min<qsizetype>(lower.size(), 20)));
        for (int i = 0; i < page->rowCount(); ++i) {
            // The fallbacks differ, 0 and −1, so an id missing on both sides fails instead of
            // comparing equal.
            QCOMPARE(page->dataList[i].id.value_or(0), lower[i].goods->value("id", -1));
            QCOMPARE(page->dataList[i].whseId.value_or(0), lower[i].whseId);
        }
        // Row widgets may appear after the data has arrived, and first() below needs at least one.
        QTRY_VERIFY(!page->rowViews().isEmpty());
        QCOMPARE(textsOf(page->rowViews().first(), "warnLimit").value(0),
                 StockWarnListPage::limitText(page->dataList.first(), "lower"));

        qsizetype before = asked("report/stock/warn").size();
        drive::press(page->tabBar()->tabButtons()[0]);
        QTRY_VERIFY(asked("report/stock/warn").size() > before && !page->isLoading);
        QCOMPARE(asked("report/stock/warn").last().queryValue("warn_type"), QStringLiteral("upper"));
        QCOMPARE(page->warnType(), QStringLiteral("upper"));

        // Index 1 is read next, so the list must hold at least two warehouses by then.
        QTRY_VERIFY(page->warehouses().size() > 1);
        const WhseData whse = page->warehouses()[1];
        before = asked("report/stock/warn").size();
        auto menu = page->whseMenu()->openMenu();
        ExIconButton *entry = nullptr;
        // The assignment sits inside the retried condition, so entry holds the button found by the
        // try that succeeded.
        QTRY_VERIFY((entry = menuEntry(whse.name.value_or(""))));
        drive::press(entry);
        QTRY_VERIFY(asked("report/stock/warn").size() > before && !page->isLoading);
        // The warehouse is added to the warn type chosen before, and paging starts again at page
        // 1.
        QCOMPARE(queryOf(asked("report/stock/warn").last()),
                 QStringLiteral("page=1&page_size=20&warn_type=upper&whse_id=%1").arg(whse.id.value_or(0)));
        for (const StockWarnListData &r : page->dataList)
            QCOMPARE(r.whseId, whse.id);
        before = asked("report/stock/warn").size();
        menu = page->whseMenu()->openMenu();
        QTRY_VERIFY((entry = menuEntry(QStringLiteral("全部仓库"))));
        drive::press(entry);
        QTRY_VERIFY(asked("report/stock/warn").size() > before && !page->isLoading);
        // The parameter must be gone altogether, not sent with an empty value.
        QVERIFY(!asked("report/stock/warn").last().hasQuery("whse_id"));

        // None: the page says so.
        sb->server().answerNext("GET", "report/stock/warn", SandboxReply::ok(Json::array()));
        // The empty reply is queued before this press because it answers the next matching
        // request, which is the load started here.
        drive::press(page->tabBar()->tabButtons()[1]);
        QTRY_VERIFY(page->emptyView()->isVisible());
        QVERIFY(drive::shows(page->emptyView(), QStringLiteral("没有库存预警数据")));

        // The prepared answer was for one request only, so this load gets the sandbox's rows
        // again.
        drive::press(page->tabBar()->tabButtons()[1]);
        QTRY_VERIFY(!page->isLoading && !page->rowViews().isEmpty());
        const StockWarnListData first = page->dataList.first();
        drive::press(page->rowViews().first());
        auto *stock = waitForPage<StockQueryInfoPage>(*app);
        QVERIFY(stock);
        QCOMPARE(stock->goodsId(), first.id.value_or(0));
        QTRY_VERIFY(!asked("report/stock/history").isEmpty());
        // The warehouse of the pressed row has to reach the stock page's history request, not just
        // the goods id.
        QCOMPARE(asked("report/stock/history").first().queryValue("whse_id"),
                     QString::number(first.whseId.value_or(0)));
    }

    // The food shop's batches near expiry: exp_state=1, grouped as the service orders them, the filters
    // sent and cleared by a tap, a scan filling the batch filter.
    void batchExpiry() {
        QVERIFY(app->signIn(QStringLiteral("13800138100"), demo::adminPassword));
        auto opening = Routes::inst().to(new BatchExpQueryPage(1));
        auto *page = waitForPage<BatchExpQueryPage>(*app);
        QVERIFY(page);
        QTRY_VERIFY(!asked("report/stock/batch_exp").isEmpty() && !page->isLoading);
        QCOMPARE(queryOf(asked("report/stock/batch_exp").first()), QStringLiteral("page=1&page_size=20&exp_state=1"));
        QVERIFY(page->rowCount() > 0);
        // One header per run of a goods.
        int runs = 0;
        // Counts changes between neighbours, not distinct goods: the order A, A, B, A gives three
        // runs and so three headers.
        for (int i = 0; i < page->rowCount(); ++i)
            if (i == 0 || page->dataList[i].goodsId != page->dataList[i - 1].goodsId)
                ++runs;
        QTRY_COMPARE(int(page->findChildren<TapBox *>("batchGroup").size()), runs);
        const QDate today = Clock::today();
        const QStringList shown = textsOf(page->listView(), "batchExpiry");
        // Built in the order of the data and compared as a whole list, so a label that is missing,
        // extra or out of place fails. Batches without an expiry add no label.
        QStringList wanted;
        for (const StockBatchExpData &r : page->dataList)
            if (const auto exp = BatchExpQueryPage::expiryOf(r, today))
                wanted << QStringLiteral("到期日期：┋") + exp->date.toString("yy-MM-dd") + "┋‡" +
                              BatchExpQueryPage::noteOf(exp->daysLeft) + "‡";
        QCOMPARE(shown, wanted);
        QVERIFY(textsOf(page->listView(), "batchCode").first().startsWith(QStringLiteral("批次：┋")));

        // The batch filter typed, then cleared by a tap; the goods filter typed.
        const QString batch = page->dataList.first().batchCode.value_or("").left(4);
        qsizetype before = asked("report/stock/batch_exp").size();
        drive::press(page->batchFilterButton());
        QVERIFY(dialogTitleShows(QStringLiteral("输入货品批次号...")));
        // Only the first four characters of a batch code are typed, so the filter is tried as a
        // partial match, and the rows are checked with contains.
        QVERIFY(enterInDialog(batch));
        QTRY_VERIFY(asked("report/stock/batch_exp").size() > before && !page->isLoading);
        QCOMPARE(asked("report/stock/batch_exp").last().queryValue("batch_str"), batch);
        for (const StockBatchExpData &r : page->dataList)
            QVERIFY(r.batchCode.value_or("").contains(batch, Qt::CaseInsensitive));
        before = asked("report/stock/batch_exp").size();
        // While a filter is set, the same button clears it at once instead of opening the dialog.
        drive::press(page->batchFilterButton());
        QTRY_VERIFY(asked("report/stock/batch_exp").size() > before && !page->isLoading);
        QVERIFY(!asked("report/stock/batch_exp").last().hasQuery("batch_str"));
        QVERIFY(page->batchFilter().isEmpty());

        const QString goods = page->dataList.first().goodsCode.value_or("");
        before = asked("report/stock/batch_exp").size();
        drive::press(page->goodsFilterButton());
        QVERIFY(enterInDialog(goods));
        QTRY_VERIFY(asked("report/stock/batch_exp").size() > before && !page->isLoading);
        QCOMPARE(asked("report/stock/batch_exp").last().queryValue("goods_str"), goods);
        // A cancelled dialog changes nothing.
        before = asked("report/stock/batch_exp").size();
        drive::press(page->batchFilterButton());
        QVERIFY(enterInDialog(QStringLiteral("x"), false));
        // Without this pause the comparison would succeed immediately; it gives an unwanted
        // request time to show up.
        QTest::qWait(200);
        QTRY_COMPARE(asked("report/stock/batch_exp").size(), before);

        // A scan fills the batch filter, with the sound.
        QStringList sounds;
        // The player writes into the local list by reference, so it is replaced below once the
        // scan's load is done, before the list goes out of scope.
        AudioUtil::setPlayer([&](const QString &name) { sounds << name; });
        FakeScanner scanner(QStringLiteral("2405"));
        before = asked("report/stock/batch_exp").size();
        drive::press(page->batchScanButton());
        QTRY_VERIFY(asked("report/stock/batch_exp").size() > before && !page->isLoading);
        AudioUtil::setPlayer({});
        QCOMPARE(sounds, QStringList{"ok.wav"});
        QCOMPARE(page->batchFilter(), QStringLiteral("2405"));
        // The goods filter typed earlier is still set, so the scan must add the batch to it rather
        // than replace it.
        QCOMPARE(queryOf(asked("report/stock/batch_exp").last()),
                 QStringLiteral("page=1&page_size=20&exp_state=1&goods_str=%1&batch_str=2405").arg(goods));
    }

    // A goods' batches add up to its stock on the stock page, which a batch opens.
    void batchesAddUpToTheStock() {
        QVERIFY(app->signIn(QStringLiteral("13800138100"), demo::adminPassword));
        auto opening = Routes::inst().to(new BatchExpQueryPage(0));
        auto *page = waitForPage<BatchExpQueryPage>(*app);
        QVERIFY(page);
        QTRY_VERIFY(page->rowCount() > 0 && !page->isLoading);
        const StockBatchExpData first = page->dataList.first();
        QCOMPARE(queryOf(asked("report/stock/batch_exp").first()), QStringLiteral("page=1&page_size=20&exp_state=0"));
        TapBox *row = nullptr;
        QTRY_VERIFY(!page->listView()->rows().isEmpty() &&
                    (row = page->listView()->rows().first()->findChild<TapBox *>("batchRow")) && row->isVisible());
        // A press aimed at a row that does not have its real size yet could miss it.
        QTRY_VERIFY(row->height() > 40); // laid out
        drive::press(row);
        auto *stock = waitForPage<StockQueryInfoPage>(*app);
        QVERIFY(stock);
        // The record is compared below, so the stock page must have loaded its figures at least
        // once.
        QTRY_VERIFY(stock->infoLoads() > 0);
        QCOMPARE(stock->goodsId(), first.goodsId.value_or(0));
        // The fallback −1 keeps a batch row without a sum from matching a stock of zero.
        QCOMPARE(stock->record().sumQty, first.sumQty.value_or(-1));
    }

    // From the goods card: 30 a page over the card's period, the row's movements over all pages.
    void historyFromTheCard() {
        QVERIFY(app->signIn());
        const SandboxWorld &w = SandboxWorld::of(sb->server());
        const int goodsId = multiWarehouseGoods(w);
        // The trade has to happen before the row is fetched, or the row's totals and the history
        // would not both contain it.
        QVERIFY(tradeToday(w, goodsId));
        // The period runs from midnight 30 days ago to the last second of today, so today's trade
        // falls inside it.
        const QDateTime end(Clock::today(), QTime(23, 59, 59));
        const QDateTime start(Clock::today().addDays(-30), QTime(0, 0));
        const QList<GoodsJxcListData> rows = QCoro::waitFor(StockModel::getGoodsJxcList(start, end, goodsId, 1, 1));
        QVERIFY(!rows.isEmpty());
        auto opening = Routes::inst().to(new GoodsJxcInfoPage(rows.first(), start, end));
        auto *page = waitForPage<GoodsJxcInfoPage>(*app);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading() && !asked("report/goods_jxc/history").isEmpty());
        QCOMPARE(queryOf(asked("report/goods_jxc/history").first()),
                 QStringLiteral("page=1&page_size=30&start_time=%1&end_time=%2&id=%3&grp_index=0")
                     .arg(StockModel::queryTime(start), StockModel::queryTime(end))
                     .arg(goodsId));
        // Scrolling to the end asks for the next page. The short wait lets that load begin before
        // isLoading is checked, and the limit of 30 rounds keeps the loop from running forever.
        for (int i = 0; i < 30 && !page->lastPage(); ++i) {
            page->listView()->verticalScrollBar()->setValue(page->listView()->verticalScrollBar()->maximum());
            QTest::qWait(100);
            QTRY_VERIFY(!page->isLoading());
        }
        // Tells a loop that reached the last page from one that ran out of rounds, since the sum
        // below needs the full history.
        QVERIFY(page->lastPage());
        const GoodsJxcListData &r = rows.first();
        double moved = 0;
        for (const GoodsJxcInfoData &h : page->history())
            moved += h.qty.value_or(0);
        // The quantities carry their signs, so a plain sum works. The opening quantity is left out
        // because it is stock, not a movement: the figures 5, −3, −2 and 1 would give 1.
        QCOMPARE(sandboxStockTidy(moved), sandboxStockTidy(r.purQty + r.saleQty + r.transQty + r.adjQty));
        QTRY_VERIFY(drive::shows(page->footer(), QStringLiteral("全部共%1条数据").arg(page->history().size())));
        QVERIFY(drive::shows(page->figures(), QStringLiteral("期末库存")));
    }

    // A row without its goods asks nothing.
    void historyWithoutGoodsAsksNothing() {
        QVERIFY(app->signIn());
        auto opening = Routes::inst().to(new GoodsJxcInfoPage(GoodsJxcListData{}, Clock::now(),
                                                              Clock::now()));
        auto *page = waitForPage<GoodsJxcInfoPage>(*app);
        QVERIFY(page);
        QTest::qWait(200);
        QTRY_VERIFY(asked("report/goods_jxc/history").isEmpty());
        // With nothing to fetch the page must count as finished, even though no page was ever
        // loaded.
        QVERIFY(page->lastPage());
    }

    // The route table builds the pages from their constructors' names; the warnings and the batches
    // open without arguments on every warning and every batch.
    void routesByName() {
        QVERIFY(app->signIn());
        const RouteTable &t = PageRouteList::pageRoutes();
        // The builders are called directly, without opening a route, so the test owns the widgets
        // and unique_ptr deletes them.
        std::unique_ptr<QWidget> stock(t.value("/StockQueryInfoPage")(RouteArgs(Json{{"goodsId", 7}, {"whseId", 2}})));
        auto *info = qobject_cast<StockQueryInfoPage *>(stock.get());
        QVERIFY(info);
        QCOMPARE(info->goodsId(), 7);
        QCOMPARE(info->whseId(), 2);
        std::unique_ptr<QWidget> warn(t.value("/StockWarnListPage")(RouteArgs()));
        QCOMPARE(qobject_cast<StockWarnListPage *>(warn.get())->warnType(), QString());
        std::unique_ptr<QWidget> batch(t.value("/BatchExpQueryPage")(RouteArgs()));
        QCOMPARE(qobject_cast<BatchExpQueryPage *>(batch.get())->expState(), 0);
        GoodsJxcListData d;
        d.goodsId = 7;
        // The row travels as JSON and the dates as text, so this also checks that the goods id
        // survives toJson and the reading back.
        std::unique_ptr<QWidget> jxc(t.value("/GoodsJxcInfoPage")(RouteArgs(
            Json{{"jxcData", d.toJson()}, {"startDate", "2026-03-01 00:00:00"}, {"endDate", "2026-03-31 23:59:59"}})));
        QCOMPARE(qobject_cast<GoodsJxcInfoPage *>(jxc.get())->jxcData().goodsId, std::optional<int>(7));

        // Every warning from a module icon: no warn type chosen, both kinds asked for.
        auto opening = Routes::inst().toNamed(QStringLiteral("StockWarnListPage"));
        // The name was given without the leading slash that the table's keys carry, and it must
        // still lead to the same page.
        auto *page = waitForPage<StockWarnListPage>(*app);
        QVERIFY(page);
        QTRY_VERIFY(!asked("report/stock/warn").isEmpty());
        // A missing parameter and an empty one both pass here, since an empty QString equals a
        // null one.
        QCOMPARE(asked("report/stock/warn").first().queryValue("warn_type"), QString());
        // −1 means no tab is selected, unlike index 0, which is the upper tab.
        QCOMPARE(page->tabBar()->selectedIndex(), -1);
    }
};

KELVO_TEST_CLASS(TestStockListTexts);
// The moc include after this must stay below both classes: they use Q_OBJECT inside a .cpp file,
// and the generated code needs their full definitions.
KELVO_TEST_CLASS(TestPhoneStockLists);
#include "tst_phone_stock_lists.moc"
