/*
 * Checks the home tab by pressing its controls, or by changing data on a sandbox server, and then
 * comparing what is shown with what the server holds and which requests it received. Before each
 * test init() makes a fresh sandbox and signs in, and cleanup() drops the app before the server it
 * talks to. Refusals are queued on the sandbox ahead of the action that will meet them. Replies
 * and animations arrive through the event loop, so results that depend on them are polled. The
 * firm's data, the environment, the theme and the stored preferences are shared by the whole
 * process, so tests that change them must set or restore them with care.
 */
#include "forms/report/finance/finance_cash_form.h"
#include "bill/bill_save_fixture.h"
#include "forms/home/block/block_guide.h"
#include "forms/home/block/block_sale.h"
#include "forms/report/stock/stock_query_form.h"
#include "forms/home/block/block_multi_device.h"
#include "forms/home/flow_widget.h"
#include "forms/home/help_widget.h"
#include "forms/home/right_block_widget.h"
#include "forms/home/top_total_widget.h"
#include "forms/report/bill/bill_total_form.h"
#include "support/drive.h"
#include "widgets/button/switch_button.h"
#include "home_fixture.h"
#include "sandbox_data.h"
#include "pages/config/help_center_page.h"
#include "pages/config/help_video_page.h"
#include "pages/home/home_select_module_page.h"
#include "support/test_registry.h"
#include "widgets/shell/theme_provider.h"
#include "support/toast_recorder.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/sp_util.h"
#include "util/state_notify.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/super_selector.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/lazy_list.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/vanto/module_icon.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

// The home tab after a real sign-in, driven against the sandbox.
class TestHomeTab : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;
    // Declared after sb, so it is destroyed first even when the members go without cleanup(); the
    // app must not outlive its server.
    std::unique_ptr<hometest::SignedInApp> app;
    // Filled by the opener set in initTestCase() and emptied before each test, so its size counts
    // the addresses opened within one test.
    QList<QUrl> opened;

    // Null when no app is held. The helpers below use the result without asking, so they need a
    // finished sign-in.
    MainForm *main() const { return app ? app->main() : nullptr; }
    FormTabHost *tabs() const { return main()->tabHost(); }
    // Counts by path alone. For home/block/list that takes in both the GET that loads the blocks
    // and the POST that saves them.
    int requests(const QString &path) const { return int(requestsTo(*sb, path).size()); }

    // The new app is built before the assignment frees the old one. A test that signs in a second
    // time therefore resets app first, so that two never live side by side.
    MainForm *signIn() {
        app = std::make_unique<hometest::SignedInApp>();
        return app->signIn();
    }
    // The tile index follows the order of the strip: 0 purchases, 1 stock, 2 sales, 3 money, the
    // same order as the rows of tilesOpenTheirReports_data().
    QString figure(int tile, const QString &label) const {
        return TopTotalWidget::figureText(main()->topTotal()->tiles().value(tile), label);
    }
    static QString money(double v) { return QStringLiteral("￥") + roundToTotal(v); }
    QList<int> shownBlocks() const {
        QList<int> ids;
        for (const BlockItem &i : main()->rightBlocks()->items())
            ids.append(i.id);
        return ids;
    }
    // The column's blocks as the sandbox stores them for the user, then loaded.
    void useBlocks(const QList<int> &ids) {
        // Both steps are awaited, so the column can be compared straight away without polling. The
        // compare covers order as well as content. A failed check only leaves this helper, and the
        // calling test goes on.
        QVERIFY(QCoro::waitFor(Firm::saveBlockList(ids)));
        QCoro::waitFor(main()->rightBlocks()->loadHomeBlock());
        QCOMPARE(shownBlocks(), ids);
    }
    template <class T>
    T *block() const {
        // Gives the first view of the type in column order, or null when the column has none.
        for (const BlockItem &i : main()->rightBlocks()->items())
            if (auto *b = qobject_cast<T *>(i.view))
                return b;
        return nullptr;
    }
    BottomDataSheet *openChooser() {
        press(main()->rightBlocks()->settingsButton());
        return waitForForm<BottomDataSheet>();
    }

private Q_SLOTS:
    void initTestCase() {
        QCoro::waitFor(ENV::initEnvironment());
        // Takes the place of the browser: addresses are recorded instead of opened, and true is
        // returned as for a successful opening. It captures this, which holds for all the tests
        // because they share one object.
        ImageUtils::setUrlOpenerForTest([this](const QUrl &u) {
            opened.append(u);
            return true;
        });
    }
    void init() {
        sb = std::make_unique<TestSandbox>();
        opened.clear();
        // Stored before signIn() because the column reads it while being built. Tests that need
        // another width store it later and make a column of their own.
        SpUtil::putDouble(QStringLiteral("mainFormRightWidth"), 300);
        QVERIFY(signIn());
        // Sign-in can return before the figures have come in. Waiting here lets the tests read the
        // tiles at once.
        QTRY_VERIFY(main()->topTotal()->figures().has_value());
    }
    void cleanup() {
        // The app goes first, while the server it may still be talking to exists.
        app.reset();
        sb.reset();
    }

    // The tiles show the store's figures under the firm's decimals; a posted
    // sale and the refresh button move "今日销售".
    void totalsFollowTheStore() {
        // The second argument is the bill type: 4 gives the sales tile its total and 1 the
        // purchase tile.
        const double sale = hometest::todayTotal(sb->server(), 4);
        QCOMPARE(figure(2, "今日销售"), money(sale));
        QCOMPARE(figure(0, "今日进货"), money(hometest::todayTotal(sb->server(), 1)));
        // The expected stock figure is added up from the quantities of all SKUs, independently of
        // the total the server reports to the tile.
        double qty = 0;
        for (const auto &s : SandboxStock::of(sb->server()).allSkus())
            qty += s.qty;
        QCOMPARE(figure(1, "库存数量"), roundToQty(qty));
        // The warning is a plain count, so it must not carry the currency sign.
        QVERIFY(!figure(1, "库存预警").contains("￥"));
        // New decimals and "refreshHomePage" round the figures held again, without a call.
        const int calls = requests("home/block/desktop_total");
        // The setting is shared by the process, so it is kept here and put back below. Since
        // money() is worked out after each change, the expected text follows the decimals in
        // force. The second publish lets the tiles return to the old rounding before the request
        // count is compared.
        const int decimals = Firm::config->decimalTotal.get();
        Firm::config->decimalTotal = 0;
        StateNotify::inst().publish("refreshHomePage");
        QCOMPARE(figure(2, "今日销售"), money(sale));
        Firm::config->decimalTotal = decimals;
        StateNotify::inst().publish("refreshHomePage");
        QCOMPARE(requests("home/block/desktop_total"), calls);
        // This sale is put straight into the server, so the client learns nothing of it and the
        // tile stays put until the button is pressed. A bill saved through the client behaves
        // differently, as the next test shows.
        QVERIFY(hometest::postSale(sb->server(), 250.25));
        QCOMPARE(figure(2, "今日销售"), money(sale)); // nothing reloads by itself
        press(main()->topTotal()->refreshButton());
        QTRY_COMPARE(figure(2, "今日销售"), money(sale + 250.25));
    }

    // A sale the client posts over HTTP, and its rollback, reach every figure
    // of today on the home tab without a press: the strip and the blocks ask again.
    void aBillChangeRefreshesTodaysFigures() {
        useBlocks({101});
        auto *sale = block<BlockSale>();
        QVERIFY(sale);
        const double before = hometest::todayTotal(sb->server(), 4);
        // The -1 stands for a total that has not arrived. With 0 instead, a day without sales
        // would match before the reply was in.
        QTRY_COMPARE(sale->saleData().total.value_or(-1), before);
        // The counter runs up to its value, so its text reaches the total later than the data
        // does.
        QTRY_COMPARE(sale->counter()->shownText(), NumberAnimation::fixed2(before));
        QCOMPARE(figure(2, "今日销售"), money(before));

        BM bm;
        QCoro::waitFor(bm.newBillData(4, 2));
        // Ten pieces at 12.5 make 125, and the cash paid is the same 125, so the bill is settled
        // in full and each total of today must rise by exactly that.
        billtest::addSocks(bm, 10, 12.5);
        billtest::payCash(bm, 125);
        QVERIFY(QCoro::waitFor(bm.saveBill(1)));
        const int id = bm.effectBill.id.value_or(0);
        QVERIFY(id > 0);
        // The server is asked first. If this fails the bill was not booked; if only the checks
        // below fail, the refresh did not reach the tab.
        QCOMPARE(hometest::todayTotal(sb->server(), 4), before + 125);
        QTRY_COMPARE(sale->counter()->shownText(), NumberAnimation::fixed2(before + 125));
        QTRY_COMPARE(figure(2, "今日销售"), money(before + 125));

        // The rollback takes the id that saveBill() left in effectBill, and must bring the block
        // and the strip back to the starting total.
        QVERIFY(QCoro::waitFor(bm.rollbackBill(id)));
        QTRY_COMPARE(sale->counter()->shownText(), NumberAnimation::fixed2(before));
        QTRY_COMPARE(figure(2, "今日销售"), money(before));
    }

    void tilesOpenTheirReports_data() {
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("typeId"); // 0: no arguments
        // Two tiles share one screen and differ by type: 1 under module 208 for purchases, 4 under
        // module 314 for sales. The other two open screens of their own without a type.
        QTest::newRow("purchase") << 0 << "BillTotalForm" << 208 << 1;
        QTest::newRow("stock") << 1 << "StockQueryForm" << 402 << 0;
        QTest::newRow("sales") << 2 << "BillTotalForm" << 314 << 4;
        QTest::newRow("money") << 3 << "FinanceCashForm" << 507 << 0;
    }
    // Each tile opens its report under the module that lists it with those arguments.
    void tilesOpenTheirReports() {
        QFETCH(int, tile);
        QFETCH(QString, screen);
        QFETCH(int, module);
        QFETCH(int, typeId);
        press(main()->topTotal()->tiles().value(tile));
        // The home tab stays at index 0, so the report is the second tab, at index 1.
        QTRY_COMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->tabText(1), Firm::moduleList.find(module)->name.value_or(""));
        if (screen == "StockQueryForm") {
            QVERIFY(qobject_cast<StockQueryForm *>(tabs()->page(1)));
            return;
        }
        if (screen == "FinanceCashForm") {
            QVERIFY(qobject_cast<FinanceCashForm *>(tabs()->page(1)));
            return;
        }
        if (auto *totals = qobject_cast<BillTotalForm *>(tabs()->page(1))) {
            // The built totals: headed as the menu names them, the partner box named for the type.
            QCOMPARE(typeId, totals->typeId());
            QCOMPARE(totals->heading(), Firm::moduleList.find(module)->name.value_or(""));
            QVERIFY(drive::shows(totals, totals->heading()));
            QCOMPARE(totals->dimensions()->boxes().size(), 6);
            QVERIFY(drive::shows(totals->dimensions(), typeId == 1 ? QString("供应商") : QString("客户")));
            return;
        }
        // Reached when the tab holds no totals form. The placeholder page must then still carry
        // the screen's name and arguments: for the sales row an object with typeId 4, for a row
        // with typeId 0 nothing at all.
        auto *page = qobject_cast<PreparingPage *>(tabs()->page(1));
        QVERIFY(page);
        QCOMPARE(page->screenName(), screen);
        if (typeId)
            QVERIFY(page->arguments() == Json({{"typeId", typeId}}));
        else
            QVERIFY(page->arguments().empty());
    }

    // A refused reload shows the server's message and keeps what was shown.
    void refusedReloadsKeepWhatIsShown() {
        ToastRecorder toasts;
        const QString sale = figure(2, "今日销售");
        // The refusal is used up by the next matching request, so it has to be queued before the
        // press. The count that rises by one below proves the reload did reach the server, and
        // that the figure is unchanged because of the refusal and not for lack of a request.
        sb->server().answerNext("GET", "home/block/desktop_total", SandboxReply::refusal("统计服务繁忙"));
        const int before = requests("home/block/desktop_total");
        press(main()->topTotal()->refreshButton());
        QTRY_VERIFY(toasts.texts().contains("统计服务繁忙"));
        QCOMPARE(requests("home/block/desktop_total"), before + 1);
        QCOMPARE(figure(2, "今日销售"), sale);

        // The copy keeps the view pointers. Finding the same pointer at the front afterwards shows
        // that the first block was kept and not built anew.
        const QList<BlockItem> items = main()->rightBlocks()->items();
        sb->server().answerNext("GET", "home/block/list", SandboxReply::refusal("栏目读取失败"));
        press(main()->rightBlocks()->refreshButton());
        QTRY_VERIFY(toasts.texts().contains("栏目读取失败"));
        QCOMPARE(main()->rightBlocks()->items().size(), items.size());
        QCOMPARE(main()->rightBlocks()->items().value(0).view, items.value(0).view);
        QVERIFY(!Firm::blockList.isEmpty());

        const qsizetype modules = Firm::moduleList.size();
        const QList<ModuleData> often = main()->flow()->oftenList();
        sb->server().answerNext("GET", "sys/module/list", SandboxReply::refusal("模块读取失败"));
        StateNotify::inst().publish("refreshOftenModule");
        QTRY_VERIFY(toasts.texts().contains("模块读取失败"));
        // The toast may come before the rest of the failure is handled. The pause gives a late
        // clearing of the lists time to show up in the two compares.
        QTest::qWait(50);
        QTRY_COMPARE(Firm::moduleList.size(), modules);
        QCOMPARE(main()->flow()->oftenList().size(), often.size());
    }

    // The chooser: marks, move-to-top, "全选/全清", 11 refused, 10 saved and shown after a new sign-in.
    void chooserSavesAtMostTen() {
        ToastRecorder toasts;
        const QList<int> shownBefore = shownBlocks();
        BottomDataSheet *sheet = openChooser();
        QVERIFY(sheet);
        // The sheet offers every block the firm has, while its marks start from the blocks now
        // shown in the column.
        QTRY_COMPARE(sheet->loadedCount(), int(Firm::blockList.size()));
        QCOMPARE(sheet->chosen().size(), shownBefore.size());
        ExIconButton *all = sheet->headerButton("sheetToggleAll");
        press(all); // some were marked: the first press clears
        QTRY_COMPARE(sheet->chosen().size(), 0);
        press(all);
        QTRY_COMPARE(sheet->chosen().size(), int(Firm::blockList.size()));
        // The refusal below needs more than ten blocks on offer; with ten or fewer, marking all
        // would be a valid choice and would be saved.
        QVERIFY(Firm::blockList.size() > 10);
        press(sheet->headerButton("sheetConfirm"));
        QTRY_VERIFY(toasts.texts().contains("首页最多设置10个栏目"));
        QCOMPARE(shownBlocks(), shownBefore);

        sheet = openChooser();
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->loadedCount(), int(Firm::blockList.size()));
        // The column was not changed by the refused choice, so the sheet opens with some blocks
        // marked and one press is enough to clear them.
        press(sheet->headerButton("sheetToggleAll")); // clears
        QTRY_COMPARE(sheet->chosen().size(), 0);
        // Marks rows 0 to 9, which is exactly the limit. Each cell is waited for, as it may not
        // exist yet when the loop gets to it.
        for (int i = 0; i < 10; ++i) {
            QTRY_VERIFY(sheet->cellWidget(i));
            press(sheet->cellWidget(i));
        }
        QTRY_COMPARE(sheet->chosen().size(), 10);
        // The last offered block goes first; the marks stay where they were.
        const int last = Firm::blockList.last().id.value_or(0);
        QWidget *lastCell = nullptr;
        // The pointer is fetched again on each poll until the cell of the last row exists.
        QTRY_VERIFY((lastCell = sheet->cellWidget(sheet->loadedCount() - 1)));
        auto *toTop = lastCell->findChild<ExIconButton *>("blockToTop");
        QVERIFY(toTop);
        press(toTop);
        QTRY_COMPARE(Firm::blockList.first().id.value_or(0), last);
        // The type is tested before the cast because any_cast throws on a value of another type.
        // Giving 0 in that case lets the polling go on.
        QTRY_COMPARE(sheet->itemAt(0).type() == typeid(BlockData) ? std::any_cast<BlockData>(sheet->itemAt(0)).id.value_or(0) : 0, last);
        QCOMPARE(sheet->chosen().size(), 10);
        // Marks belong to blocks and not to rows. The moved block was never marked, so row 0 is
        // now unmarked, and the ten marked blocks have slid from rows 0 to 9 down to rows 1 to 10.
        QVERIFY(!sheet->isChosen(0));
        // The column must follow the order of the block list and not the order in which marks were
        // set. Walking the list outside and the marks inside gives the chosen ids in that order.
        QList<int> expected;
        for (const BlockData &b : Firm::blockList)
            for (const std::any &c : sheet->chosen())
                if (std::any_cast<BlockData>(c).id == b.id)
                    expected.append(b.id.value_or(0));
        press(sheet->headerButton("sheetConfirm"));
        QTRY_COMPARE(shownBlocks(), expected);
        // The last request on this path has to be the save, since only its body holds id_list. A
        // GET sent after it would be the last one here instead.
        const auto saved = requestsTo(*sb, "home/block/list").last().jsonBody();
        QCOMPARE(saved["id_list"].size(), size_t(10));
        // A new sign-in shows the stored order.
        app.reset();
        // The sandbox is kept while the app is replaced, so the second sign-in meets the list that
        // was just saved.
        QVERIFY(signIn());
        QTRY_COMPARE(shownBlocks(), expected);
    }

    // A refused save keeps the column as it was.
    void refusedSaveKeepsTheColumn() {
        QTRY_VERIFY(!shownBlocks().isEmpty()); // the column as it was, once it has loaded
        const QList<int> before = shownBlocks();
        BottomDataSheet *sheet = openChooser();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->cellWidget(0));
        // Clears every mark, so an accepted save would empty the column. That makes the refusal
        // visible: the old blocks can remain only if the column was left alone.
        press(sheet->headerButton("sheetToggleAll"));
        QTRY_COMPARE(sheet->chosen().size(), 0);
        sb->server().answerNext("POST", "home/block/list", SandboxReply::refusal("保存失败"));
        press(sheet->headerButton("sheetConfirm"));
        // Waits until the save has reached the server, then a little longer for its refusal to be
        // handled. Comparing at once would succeed before anything had happened.
        QTRY_COMPARE(requestsTo(*sb, "home/block/list").last().method, QString("POST"));
        QTest::qWait(50);
        QTRY_COMPARE(shownBlocks(), before);
    }

    void widthFromThePreference_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("loads");
        // One row for each form of the column. A negative width leaves just the handle, and then
        // there is nothing to load the block list for.
        QTest::newRow("-50") << -50.0 << int(RightBlockWidget::Shown::handleOnly) << false;
        QTest::newRow("150") << 150.0 << int(RightBlockWidget::Shown::dots) << true;
        QTest::newRow("300") << 300.0 << int(RightBlockWidget::Shown::column) << true;
    }
    void widthFromThePreference() {
        QFETCH(double, stored);
        QFETCH(int, shown);
        QFETCH(bool, loads);
        // Replaces the 300 from init() for the separate column made below. The request count is
        // taken just before that column is built, so the one in the main form is already included
        // in it.
        SpUtil::putDouble("mainFormRightWidth", stored);
        const int before = requests("home/block/list");
        RightBlockWidget column;
        // A negative preference counts as zero: -50 gives 0, while 150 and 300 are taken as they
        // are.
        QCOMPARE(column.blockWidth(), std::max(0.0, stored));
        QCOMPARE(int(column.shown()), shown);
        QTRY_COMPARE(requests("home/block/list"), before + (loads ? 1 : 0));
        // The widget is as wide as its handle plus the blocks: with 150 stored the handle width
        // plus 150, with -50 the handle width alone.
        QCOMPARE(column.width(), RightBlockWidget::kHandleWidth + (stored > 20 ? int(stored) : 0));
    }

    // 195 → 205 in one drag update loads the block list before the column is drawn at 205;
    // dragging left stops at half the screen; every step is stored.
    void draggingTheEdge() {
        SpUtil::putDouble("mainFormRightWidth", 195);
        RightBlockWidget column;
        QTRY_VERIFY(!column.items().isEmpty()); // its first load is back
        const int before = requests("home/block/list");
        // The column grows to the left, so a negative step widens it: 195 - (-10) = 205. The step
        // takes it from dots to whole blocks, and waiting for the returned task covers the load
        // this needs.
        QCoro::waitFor(column.dragBy(-10));
        QCOMPARE(requests("home/block/list"), before + 1);
        QCOMPARE(column.blockWidth(), 205.0);
        QCOMPARE(int(column.shown()), int(RightBlockWidget::Shown::column));
        QVERIFY(!column.items().isEmpty());
        QCOMPARE(SpUtil::getDouble("mainFormRightWidth", 0), 205.0);
        const QSizeF screen = ENV::screenSize;
        // A screen 1000 wide puts the limit at 500. Dragging by -400 from 205 would give 605, so
        // the column stops at 500. The real size is put back right after, since it is shared.
        ENV::screenSize = QSizeF(1000, 700);
        QCoro::waitFor(column.dragBy(-400));
        QCOMPARE(column.blockWidth(), 500.0);
        ENV::screenSize = screen;
        // The handle drags it as the mouse does.
        QTest::mousePress(column.handle(), Qt::LeftButton, {}, QPoint(5, 50));
        // The mouse goes from x 5 to x 45, which is 40 to the right, so the column narrows from
        // 500 to 460.
        QTest::mouseMove(column.handle(), QPoint(45, 50));
        QTest::mouseRelease(column.handle(), Qt::LeftButton, {}, QPoint(45, 50));
        QTRY_COMPARE(column.blockWidth(), 460.0);
    }

    // Pulling the list down past its top reloads every block, each keeping its state.
    void pullToRefreshKeepsBlockState() {
        useBlocks({105, 103, 500});
        auto *start = block<BlockStart>();
        auto *ad = block<BlockAd>();
        auto *feature = block<BlockFeature>();
        QVERIFY(start && ad && feature);
        // The first load of the advertisements must be over before the counts below are taken, or
        // it would be mistaken for a reload.
        QTRY_VERIFY(!ad->ads().isEmpty());
        press(start->findChild<ExIconButton *>("startMore"));
        QVERIFY(start->expanded());
        const int adLoads = ad->loads(), featureLoads = feature->loads();
        const int adRequests = requests("home/block/ad");
        QWidget *viewport = main()->rightBlocks()->list()->viewport();
        // Each event is one wheel notch upwards, sent while the list is at its top. The two
        // together must cause a single reload, as the request count below checks.
        for (int i = 0; i < 2; ++i) {
            QWheelEvent e(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &e);
        }
        QTRY_COMPARE(requests("home/block/ad"), adRequests + 1);
        QCOMPARE(ad->loads(), adLoads + 1);
        QCOMPARE(feature->loads(), featureLoads + 1);
        // The same object is still in the column, which is why its expanded steps survive the
        // reload.
        QCOMPARE(block<BlockStart>(), start);
        QVERIFY(start->expanded());
        // A drag down from the top pulls too.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(30, 10));
        // The release lies exactly kPullDrag below the press, the shortest drag that must count.
        // No move is sent in between, so the distance has to be taken from the release itself.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(30, 10 + RightBlockWidget::kPullDrag));
        QTRY_COMPARE(requests("home/block/ad"), adRequests + 2);
    }

    // Tabs and pages stay in step; "定制" shows on the first page only.
    void chartTabsAndPages() {
        FlowWidget *flow = main()->flow();
        QCOMPARE(FlowWidget::tabLabels().size(), 8);
        QVERIFY(flow->customButton()->isVisible());
        press(flow->tabButton(3));
        QCOMPARE(flow->currentIndex(), 3);
        QCOMPARE(flow->selectedTab(), 3);
        QVERIFY(!flow->customButton()->isVisible());
        // A swipe of 1 goes to the next page and -1 to the one before: 3 to 4, then three steps
        // back to 1, and one more to 0, where the custom button returns.
        flow->swipe(1);
        QCOMPARE(flow->selectedTab(), 4);
        flow->swipe(-1);
        flow->swipe(-1);
        flow->swipe(-1);
        QCOMPARE(flow->currentIndex(), 1);
        flow->swipe(-1);
        QCOMPARE(flow->selectedTab(), 0);
        QVERIFY(flow->customButton()->isVisible());
        // The first page shows the often-used modules in their order.
        QList<int> often;
        for (const ModuleData &m : flow->oftenList())
            often.append(m.id.value_or(0));
        QList<int> nodes;
        for (QWidget *n : flow->page(0)->findChildren<QWidget *>("flowNode"))
            nodes.append(n->property("moduleId").toInt());
        // Order counts in this compare, so the nodes have to be laid out on the page in the order
        // of the often-used list.
        QCOMPARE(nodes, often);
        // A chart keeps the place of a module the firm lacks, and its pictures.
        QWidget *purchase = flow->page(2);
        QVERIFY(purchase->findChildren<QWidget *>("flowPicture").size() >= 3);
    }

    // A long press on a chart node adds the module, which then shows on the first page.
    void longPressOnANodeAddsIt() {
        FlowWidget *flow = main()->flow();
        const ModuleData *m = Firm::moduleList.find(402);
        // The test needs a module that has no place on the first page yet but is granted to the
        // user; otherwise adding it would prove nothing.
        QVERIFY(m && !m->sortId && m->power);
        QWidget *node = nullptr;
        for (QWidget *n : flow->page(3)->findChildren<QWidget *>("flowNode"))
            if (n->property("moduleId").toInt() == 402)
                node = n;
        QVERIFY(node);
        auto *icon = node->findChild<ModuleIcon *>();
        QVERIFY(icon && icon->button());
        // Calls the handler of the long press directly, which spares the test from holding the
        // mouse down for a set time.
        icon->button()->args().onLongPress();
        QVERIFY(waitForDialogWith("确认将" + m->name.value_or("") + "添加到首页常用模块？"));
        answerTop("确定");
        QTRY_VERIFY(std::any_of(flow->oftenList().begin(), flow->oftenList().end(),
                                [](const ModuleData &o) { return o.id == 402; }));
        // A new module joins at the end and leaves the order of the others as it was.
        QCOMPARE(flow->oftenList().last().id.value_or(0), 402);
    }

    // The picker: add, remove, the limit of 15, the saved order; closing without √ changes nothing.
    void pickerChoosesTheOftenModules() {
        FlowWidget *flow = main()->flow();
        // A copy, because the list itself changes when the picker saves. It also serves as the
        // measure that closing without saving altered nothing.
        const QList<ModuleData> before = flow->oftenList();
        press(flow->customButton());
        auto *picker = waitForForm<HomeSelectModulePage>();
        QVERIFY(picker);
        QCOMPARE(picker->selection().size(), before.size());
        press(picker->closeButton());
        QTRY_VERIFY(!waitForForm<HomeSelectModulePage>(0));
        QCOMPARE(flow->oftenList().size(), before.size());

        press(flow->customButton());
        picker = waitForForm<HomeSelectModulePage>();
        QVERIFY(picker);
        // A module already chosen is not offered again.
        QVERIFY(!picker->groupButton(before.first().id.value_or(0))->args().enabled);
        // Collects the ids on offer that are not chosen yet, in the order of the groups. The steps
        // below take them from the front.
        QList<int> free;
        for (const auto &g : picker->groups())
            for (const ModuleData &m : g.list)
                if (!std::any_of(before.begin(), before.end(), [&m](const ModuleData &b) { return b.id == m.id; }))
                    free.append(m.id.value_or(0));
        // The highest index used is 16 minus the starting size n: free[0] is added first, free[1]
        // to free[15 - n] fill the list, and free[16 - n] is the one too many. With n at least 1
        // that is index 15, so 16 entries are enough.
        QVERIFY(free.size() > 15);
        press(picker->groupButton(free[0]));
        QTRY_COMPARE(picker->selection().size(), before.size() + 1);
        QCOMPARE(picker->selection().last().id.value_or(0), free[0]);
        QVERIFY(!picker->groupButton(free[0])->args().enabled);
        // Out of the strip: gone from it at once, out of the selection a moment later.
        const int removed = before.first().id.value_or(0);
        ExIconButton *inStrip = nullptr;
        for (ExIconButton *b : picker->stripButtons())
            if (b->property("moduleId").toInt() == removed)
                inStrip = b;
        press(inStrip);
        // One added and one removed brings the size back to where it began, and the removed module
        // can be picked again in its group.
        QTRY_COMPARE(picker->selection().size(), before.size());
        QVERIFY(picker->groupButton(removed)->args().enabled);
        // Up to 15, then the tips.
        int next = 1;
        // Modules still on their way into the selection count towards the limit too. Waiting for
        // none in flight after each press keeps the loop from running ahead of the selection.
        while (picker->selection().size() + picker->inFlight() < HomeSelectModulePage::kMax) {
            press(picker->groupButton(free[next++]));
            QTRY_COMPARE(picker->inFlight(), 0);
        }
        press(picker->groupButton(free[next]));
        QVERIFY(waitForDialogWith(QString::fromUtf8(HomeSelectModulePage::kTooMany)));
        answerTop("确定");
        QCOMPARE(picker->selection().size(), HomeSelectModulePage::kMax);
        QList<int> chosen;
        for (const ModuleData &m : picker->selection())
            chosen.append(m.id.value_or(0));
        press(picker->saveButton());
        QTRY_VERIFY(!waitForForm<HomeSelectModulePage>(0));
        QList<int> shown;
        // The first page must show the picked modules in the picker's own order, new ones
        // included.
        for (const ModuleData &m : flow->oftenList())
            shown.append(m.id.value_or(0));
        QCOMPARE(shown, chosen);
        const auto body = requestsTo(*sb, "sys/module/often").last().jsonBody();
        QCOMPARE(body["module_id_list"].size(), size_t(15));
    }

    // The help centre: groups in descending order of kind, a video opening in
    // the browser, the search marking and opening what it found.
    void helpCentre() {
        HelpWidget *help = main()->help();
        QTRY_COMPARE(help->items().size(), 3);
        press(help->items().value(1));
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(opened.last().toString().endsWith("/sys/help/desktop_goods.mp4"));

        press(help->moreButton());
        auto *centre = waitForForm<HelpCenterPage>();
        QVERIFY(centre);
        QTRY_COMPARE(centre->groups().size(), 3);
        QStringList kinds;
        for (const HelpData &g : centre->groups())
            kinds.append(g.typeName.get());
        // The compare goes by character codes and not by the rules of a language, so the centre
        // has to sort its kinds in the same way for this to match.
        QStringList sorted = kinds;
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a > b; });
        QCOMPARE(kinds, sorted);
        QCOMPARE(tabs()->count(), 1); // over the home tab, which stays
        auto *item = centre->findChild<ExIconButton *>("helpItem");
        QVERIFY(item);
        press(item);
        QTRY_COMPARE(opened.size(), 2);
        QVERIFY(opened.last().toString().endsWith("/sys/help/" + item->property("video").toString()));

        // The route of the same name builds the help centre (module 604 opens it).
        std::unique_ptr<QWidget> routed(Routes::routesList.value("/HelpCenterPage")(std::nullopt));
        // The route is called without arguments, and the page it returns belongs to the
        // unique_ptr, which deletes it when the test ends.
        QVERIFY(qobject_cast<HelpCenterPage *>(routed.get()));

        // Title and content are joined and each match is set between bars: 开单开单 plus 开, searched
        // for 开, has three marked places. An empty search marks nothing and gives the plain text.
        QCOMPARE(HelpCenterPage::markedEntry(Json{{"title", "开单开单"}, {"content", "开"}}, "开"),
                 QString("┋开┋单┋开┋单┋开┋"));
        QCOMPARE(HelpCenterPage::markedEntry(Json{{"title", "开单"}, {"content", "x"}}, ""), QString("开单x"));
        // The task is kept and not awaited yet, because it ends only after a result has been
        // picked. Waiting here would block the test before it could type and press.
        auto searching = centre->searchHelp();
        auto *selector = waitForForm<SuperSelector>();
        QVERIFY(selector);
        typeInto(selector->searchField(), "开单");
        QTRY_VERIFY(!selector->items().isEmpty());
        // Copied before the press, since picking a row ends the search and the selector may be
        // gone afterwards.
        const QString video = QString::fromStdString(selector->items().first()["video"].get<std::string>());
        QWidget *row = nullptr;
        QTRY_VERIFY((row = selector->list()->rowWidget(0)));
        press(row);
        QCoro::waitFor(std::move(searching));
        QTRY_COMPARE(opened.size(), 3);
        QVERIFY(opened.last().toString().endsWith("/sys/help/" + video));
    }

    // The start steps collapse to 170 and expand; an advertisement opens its address.
    void guideBlocks() {
        useBlocks({105, 500, 106});
        auto *start = block<BlockStart>();
        QVERIFY(start);
        QWidget *card = start->findChild<QWidget *>("startCard");
        QTRY_COMPARE(card->height(), BlockStart::kCollapsedHeight);
        press(start->findChild<ExIconButton *>("startMore"));
        // The card is looked up again instead of using the old pointer, which may be stale if the
        // press has made the steps anew.
        card = start->findChild<QWidget *>("startCard");
        QTRY_VERIFY(card->height() > BlockStart::kCollapsedHeight);
        QTRY_VERIFY(drive::shows(start, "第5步：查询统计"));
        press(start->findChild<ExIconButton *>("startMore"));
        QVERIFY(!start->expanded());
        // A change of look reaches the steps at once: no reload makes them anew.
        const auto brightest = [&] {
            // Gives the highest grey value, from 0 to 255, in a picture of the title. Without a
            // title the image is empty, the loops do not run and the result is 0, so the wait for
            // more than 150 simply goes on.
            auto *title = start->findChild<SuperRichText *>("blockTitle");
            const QImage shot = title ? title->grab().toImage() : QImage();
            int most = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    most = std::max(most, qGray(shot.pixel(x, y)));
            return most;
        };
        ThemeProvider::inst().setTheme(ThemeMode::dark);
        QTRY_VERIFY2(brightest() > 150, qPrintable(QString::number(brightest())));
        // The theme is shared by the process, so later tests would otherwise start in the dark
        // look.
        ThemeProvider::inst().setTheme(ThemeMode::light);

        auto *ad = block<BlockAd>();
        QTRY_VERIFY(!ad->ads().isEmpty());
        auto *entry = ad->findChild<ExIconButton *>("adEntry");
        QVERIFY(entry);
        press(entry);
        QTRY_COMPARE(opened.size(), 1);
        // The address of an advertisement is stored without a scheme, and the block puts one in
        // front before opening it.
        QCOMPARE(opened.last(), QUrl("https://" + ad->ads().first().openUrl.value_or("")));

        // The feature video plays in the browser on the desktop; the block keeps its cover.
        useBlocks({103, 106});
        auto *feature = block<BlockFeature>();
        QVERIFY(feature);
        feature->tapCover();
        // The advertisement was the first address and this is the second. There is no polling, so
        // the opener has to be called before tapCover() returns.
        QCOMPARE(opened.size(), 2);
        QVERIFY(opened.last().toString().endsWith("/sys/help/feature_intro.mp4"));
        QVERIFY(!feature->playing());
        // The video page: its title, or "帮助视频"; desktop clips fit the width.
        HelpVideoPage untitled(QStringLiteral("desktop_start.mp4"));
        QCOMPARE(untitled.shownTitle(), QString("帮助视频"));
        QVERIFY(untitled.fitsWidth());
        QVERIFY(untitled.source().endsWith("/sys/help/desktop_start.mp4"));
        HelpVideoPage titled(QStringLiteral("sale_bill.mp4"), QStringLiteral("开销售单"));
        QCOMPARE(titled.shownTitle(), QString("开销售单"));
        QVERIFY(!titled.fitsWidth());

        // On the desktop the multi-device block shows the phone apps' codes.
        auto *devices = block<BlockMultiDevice>();
        QVERIFY(devices && drive::shows(devices, "安装手机版"));
        devices->tap();
        QVERIFY(waitForDialogWith("安装移动端"));
        QVERIFY(waitForDialogWith("苹果版"));
        QWidget *codes = ModalRoute::top()->findChild<QWidget *>("installCodes");
        QVERIFY(codes);
        QCOMPARE(codes->findChildren<LoadImage *>("appCode").size(), 2);
        ModalRoute::closeOwn(codes);
    }

    // The phone branches: 102 and 104 build their blocks only with the desktop flag off.
    void phoneBranches() {
        const QList<BlockData> blocks{BlockData::fromJson({{"id", 104}, {"sort_id", 1}}),
                                      BlockData::fromJson({{"id", 999}, {"sort_id", 2}})};
        // An id that the builder has no block for still yields an item, so both entries keep their
        // place. On the desktop, 104 is such a case: a view of height 0 without a key.
        QList<BlockItem> desktop = buildBlockList(blocks);
        QCOMPARE(desktop.size(), 2);
        QVERIFY(!desktop[0].blockKey && desktop[0].view->height() == 0);
        ENV::isDesktopApp = false;
        QList<BlockItem> phone = buildBlockList(blocks);
        auto *help = qobject_cast<BlockHelp *>(phone[0].view);
        QVERIFY(help && phone[0].blockKey == help);
        // At most three videos of the first group, and "更多".
        const auto &groups = sandboxData("other/help.json")["data"];
        // With five videos in the first group the block shows three plus the closing entry, four
        // in all; with two it shows three. The closing entry is the one without a title.
        QTRY_COMPARE(help->items().size(), int(std::min<size_t>(3, groups[0]["items"].size())) + 1);
        QVERIFY(help->items().last().title.get().isEmpty());
        BlockMultiDevice devices;
        QVERIFY(drive::shows(&devices, "多终端使用"));
        devices.tap();
        auto *detail = waitForForm<MultiDeviceDetailPage>();
        // The page has been built under the phone setting by now. The flag goes back before the
        // pointer is checked, so a failure there cannot leave later tests in phone mode.
        ENV::isDesktopApp = true;
        QVERIFY(detail);
        QVERIFY(MultiDeviceDetailPage::texts().last().contains("‡ "));
        // These lists were never handed to a column, so the test owns the views of both and
        // deletes them itself.
        for (BlockItem &i : desktop + phone)
            delete i.view;
    }
};

KELVO_TEST_CLASS(TestHomeTab);
#include "tst_home_tab.moc"
