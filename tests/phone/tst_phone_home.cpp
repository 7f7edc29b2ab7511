/*
 * Drives the phone app's home frame through real key presses and clicks, and checks what it shows,
 * which pages it opens and what it asks of a sandbox server. The main class starts a signed-in app
 * before a test and waits until the dashboard blocks are there, then stops it afterwards. Page
 * changes, animations and replies arrive through the event loop, so most results are polled for
 * with the QTRY macros. Firm, AppConfig and SpUtil are reached statically and outlive a single
 * test's widgets, so the tests that swap the service address or the module list put it back at
 * their end. The second class builds its own sandbox and app to check the set-password question.
 */
#include "pages/bill/bill_info_page.h"
#include "phone/signed_in_phone.h"
#include "pages/bill/bill_list_page.h"
#include "clock/clock.h"
#include "pages/list/phone_list_page.h"
#include "forms/home/block/block_money_account.h"
#include "forms/home/block/block_guide.h"
#include "forms/home/block/block_often.h"
#include "forms/home/home_search_page.h"
#include "sandbox_bills.h"
#include "widgets/list/lazy_list.h"
#include "forms/home/block/block_stock.h"
#include "pages/report/finance/finance_cash_page.h"
#include "pages/report/finance/finance_detail_page.h"
#include "widgets/list/tap_box.h"
#include "home/home_fixture.h"
#include "pages/config/about_page.h"
#include "pages/config/feedback_page.h"
#include "pages/config/firm_info_page.h"
#include "pages/home/home_report_page.h"
#include "pages/home/home_select_module_page.h"
#include "pages/home/page_view/home_page_views.h"
#include "pages/login/reset_password_page.h"
#include "phone/phone_fixture.h"
#include "pages/mall/mall_desktop_page.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/app_config.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/state_notify.h"
#include "util/state_page/frame_parts.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/layout/page_view.h"
#include "widgets/layout/side_drawer_host.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "widgets/vanto/module_icon.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace phonetest;

namespace {
// The key goes to the widget that has focus, as a real key press would, and to the frame only when
// nothing has focus. Qt passes a key event that a widget ignores on to its parent, which is how it
// can climb from a field to the frame.
void back(HomeNavigator *home) {
    QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : home;
    QTest::keyClick(to, Qt::Key_Back);
}

// Turns blocks into a list that QCOMPARE can check for both content and order; a block without an
// id counts as 0.
QList<int> ids(const QList<BlockData> &blocks) {
    QList<int> out;
    for (const BlockData &b : blocks)
        out.append(b.id.value_or(0));
    return out;
}

// Presses a label of the home views' strip where it is drawn.
void pressLabel(HomePage *page, int index) {
    // The labels are painted slots and not child widgets, so one cannot be found by name and
    // pressed; its place has to be asked of the painter.
    auto *strip = page->findChild<ScrollPageBar *>(QStringLiteral("homeLabelStrip"));
    QVERIFY(strip);
    const QRectF area = strip->paintedRect();
    for (const DotSlot &s : strip->painter().visibleSlots(area.size()))
        if (s.index == index) {
            // Slot boxes are measured from the painted area, while the click needs the strip's own
            // coordinates. With the area starting at (12, 4) and a slot centred at (30, 10), the
            // click lands at (42, 14).
            drive::click(strip, Qt::LeftButton, {}, (s.box.center() + area.topLeft()).toPoint());
            return;
        }
    QFAIL("label not shown");
}
} // namespace

// QObject has to stay the first base, as moc requires. The fixture is a private base that supplies
// start(), stop(), the running app and the sandbox used throughout.
class TestPhoneHome : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

    QList<QUrl> opened;

    HomeNavigator *home() const { return app->home(); }

    // A posted sale paid in cash, sent by the signed-in client.
    bool postCashSale(double total) {
        SandboxWorld &w = SandboxWorld::of(sb->server());
        // Any stored goods will do for the sale, so the last one is taken, with its default spec
        // and its first size and colour, or 0 where it has none.
        const nlohmann::ordered_json &g = w.goods().all().back();
        const int spec = g.at("default_spec_id").get<int>();
        const int size = g.at("size").empty() ? 0 : g.at("size")[0].at("id").get<int>();
        const int colour = g.at("color").empty() ? 0 : g.at("color")[0].at("id").get<int>();
        nlohmann::ordered_json line{{"spec_id", spec}, {"size_id", size}, {"color_id", colour}, {"qty", 1.0},
                                    {"price", total}, {"unit_rate", 1.0}};
        // One piece at unit rate 1 makes every amount the same figure: postCashSale(66.6) sends
        // 66.6 as price, line, goods, subject, cash and final total. The subject code 1001 is the
        // one the money block's test later looks for.
        nlohmann::ordered_json body{
            {"type_id", 4}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
            {"tp_id", 2}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", total},
            {"cash_money", total}, {"total", total}, {"qty", 1.0},
            {"subject", nlohmann::ordered_json::array({{{"code", "1001"}, {"money", total}}})},
            {"goods", nlohmann::ordered_json::array({{{"id", g.at("id")}, {"name", g.at("name")}, {"qty", 1.0},
                                                      {"total", total},
                                                      {"item_list", nlohmann::ordered_json::array({line})}}})}};
        FetchArgs args{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = std::move(body)};
        // Waits in a nested event loop until the reply is in, so a caller may load the books as
        // soon as this returns true.
        return QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args))).ok();
    }
    // Searched for on each call and null while the page has no such child, which is why init()
    // tests the pointer before using it.
    TopPageView *top() const { return home()->homePage()->findChild<TopPageView *>(); }

private Q_SLOTS:
    void initTestCase() {
        // Links the app opens land in the list and are reported as opened, so a test can compare
        // them without a browser starting.
        ImageUtils::setUrlOpenerForTest([this](const QUrl &u) {
            opened.append(u);
            return true;
        });
    }
    void init() {
        opened.clear();
        QVERIFY(start());
        // The blocks come with a reply, so a test that started earlier could find an empty
        // dashboard. When init() fails, QtTest skips the test function itself.
        QTRY_VERIFY(top() && !top()->shownBlocks().isEmpty());
    }
    void cleanup() { stop(); }

    void fiveTabsEachWithItsScreen() {
        QStringList titles;
        for (const auto &t : home()->tabs())
            titles.append(t.title);
        QCOMPARE(titles, (QStringList{"首页", "单据", "商城", "统计", "我的"}));
        QVERIFY(drive::shows(home()->homePage(), QStringLiteral("欢迎回来，")));
        // The frame starts on tab 0, so the round begins with 1 and ends with 0: each press is
        // then a real change, and the way back to the first tab is covered too.
        for (int i : {1, 2, 3, 4, 0}) {
            press(home()->tabButton(i));
            QTRY_COMPARE(home()->provider()->value(), i);
            QCOMPARE(home()->tabView()->currentPage(), i);
            QWidget *shown = home()->tabView()->page(i);
            QVERIFY(shown->isVisible());
        }
        QVERIFY(qobject_cast<BillListPage *>(home()->tabView()->page(1)));
        QVERIFY(qobject_cast<MallDesktopPage *>(home()->tabView()->page(2)));
        QVERIFY(qobject_cast<HomeReportPage *>(home()->tabView()->page(3)));
        QVERIFY(qobject_cast<FirmInfoPage *>(home()->tabView()->page(4)));
    }

    // The route text is compared exactly, and the names come in two forms, with a leading slash or
    // as a bare page name, so a new row has to copy the form its page uses.
    void drawerEntriesOpenTheirScreens_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("route");
        QTest::newRow("settings") << "系统设置" << "/SysConfigPage";
        QTest::newRow("staff") << "员工管理" << "/OwnerListPage";
        QTest::newRow("help") << "帮助中心" << "/HelpCenterPage";
        QTest::newRow("feedback") << "意见反馈" << "FeedBackPage";
        QTest::newRow("about") << "关于我们" << "AboutPage";
    }
    void drawerEntriesOpenTheirScreens() {
        QFETCH(QString, entry);
        QFETCH(QString, route);
        press(home()->homePage()->findChild<ExIconButton *>(QStringLiteral("drawerButton")));
        QTRY_VERIFY(home()->drawerHost()->isOpen());
        // The drawer slides in, and its entries reach their final place only at progress 1.0; a
        // press aimed earlier could miss the entry.
        QTRY_COMPARE(home()->drawerHost()->progress(), 1.0);
        ExIconButton *b = home()->drawer()->entry(entry);
        QVERIFY(b && b->isVisible());
        press(b);
        QTRY_VERIFY(ModalRoute::top());
        QCOMPARE(PageRoutes::routeName(ModalRoute::top()), route);
        // The drawer stays open under the page; back closes the page.
        Routes::inst().back();
        QTRY_VERIFY(!ModalRoute::top());
    }

    // The firm page's own title button opens the frame's drawer.
    void firmPageOpensTheDrawer() {
        press(home()->tabButton(4));
        auto *firm = qobject_cast<FirmInfoPage *>(home()->tabView()->page(4));
        QVERIFY(firm);
        // Searched for inside the firm page because the home page has a button of the same object
        // name, which a search from the frame could return instead.
        auto *menu = firm->findChild<ExIconButton *>(QStringLiteral("drawerButton"));
        QTRY_VERIFY(menu && menu->isVisible());
        // Without this check a drawer that was already open would let the rest pass, whatever the
        // button did.
        QVERIFY(!home()->drawerHost()->isOpen());
        press(menu);
        QTRY_VERIFY(home()->drawerHost()->isOpen());
        QTRY_COMPARE(home()->drawerHost()->progress(), 1.0);
        QVERIFY(home()->drawer()->entry(QStringLiteral("系统设置"))->isVisible());
    }

    // The bottom bar's top edge dips at its centre: the page's ground shows there.
    void bottomBarHasItsNotch() {
        auto *bar = home()->findChild<QWidget *>(QStringLiteral("bottomBar"));
        auto *frame = home()->findChild<QWidget *>(QStringLiteral("homeFrame"));
        QVERIFY(bar && frame);
        // The whole frame is grabbed and not the bar alone, so that the picture holds what shows
        // through the notch.
        const QImage shown = frame->grab().toImage();
        const QPoint top = bar->mapTo(frame, QPoint(0, 0));
        // All three samples lie 3 pixels below the bar's top edge. On a bar 390 wide they are at x
        // = 195, 20 and 220: the ground colour at the centre, the card colour near the left end
        // and again 25 pixels right of the centre, which also limits the width of the dip.
        QCOMPARE(shown.pixelColor(top + QPoint(bar->width() / 2, 3)), ThemeColor::scaffoldBackground());
        QCOMPARE(shown.pixelColor(top + QPoint(20, 3)), ThemeColor::card());
        QCOMPARE(shown.pixelColor(top + QPoint(bar->width() / 2 + 25, 3)), ThemeColor::card());
    }

    // The frame moved aside by the open drawer shows what comes into it meanwhile.
    void theOpenFrameStaysLive() {
        SideDrawerHost *host = home()->drawerHost();
        press(home()->homePage()->findChild<ExIconButton *>(QStringLiteral("drawerButton")));
        QTRY_COMPARE(host->progress(), 1.0);
        auto *frame = home()->findChild<QWidget *>(QStringLiteral("homeFrame"));
        auto *news = new QWidget(frame);
        fillBackground(news, QColor(Qt::red));
        // The red band covers y from 200 to 400 in the frame's own coordinates, so the point (100,
        // 300) sampled below falls inside it.
        news->setGeometry(0, 200, frame->width(), 200);
        news->show();
        const QRectF moved = host->mainRect();
        // Maps the frame's point (100, 300) to where the host draws it, scaling by the drawn width
        // over the real width. With a frame 390 wide drawn 195 wide at (200, 100), the factor is
        // 0.5 and the sample is taken at (250, 250).
        const QPoint at = (moved.topLeft() + QPointF(100, 300) * (moved.width() / frame->width())).toPoint();
        QTRY_COMPARE(host->grab().toImage().pixelColor(at), QColor(Qt::red));
        // Removal has to show as well as arrival. Deleting the child also takes it off its
        // parent's list, so the frame will not delete it a second time.
        delete news;
        QTRY_VERIFY(host->grab().toImage().pixelColor(at) != QColor(Qt::red));
        host->close();
        QTRY_COMPARE(host->progress(), 0.0);
    }

    void customerServiceOpensItsAddress() {
        AppConfig::current().wxServiceUrl = QStringLiteral("https://work.weixin.qq.com/kfid/kelvo");
        press(home()->homePage()->findChild<ExIconButton *>(QStringLiteral("serviceButton")));
        QTRY_COMPARE(opened, QList<QUrl>{QUrl(AppConfig::current().wxServiceUrl)});
        // The same address is reachable by a second way, the drawer's entry, so the count of
        // opened links must go from 1 to 2.
        HomePage::showDrawer();
        QTRY_COMPARE(home()->drawerHost()->progress(), 1.0);
        press(home()->drawer()->entry(QStringLiteral("微信客服")));
        QTRY_COMPARE(opened.size(), 2);
        // The configuration is shared by the whole process, so the address is cleared for the
        // tests that follow.
        AppConfig::current().wxServiceUrl.clear();
    }

    void switchAccountGoesBackToLogin() {
        // Set to true first, so that the false found later can only come from switching accounts.
        // The read below passes true as its fallback, which makes a missing key fail as well.
        SpUtil::putBool(QStringLiteral("rememberState"), true);
        press(home()->homePage()->findChild<ExIconButton *>(QStringLiteral("homeTitle")));
        QTRY_COMPARE(home()->drawerHost()->progress(), 1.0);
        press(home()->drawer()->findChild<ExIconButton *>(QStringLiteral("switchAccount")));
        QTRY_VERIFY(app->login());
        QCOMPARE(SpUtil::getBool(QStringLiteral("rememberState"), true), false);
        // One route means that login has replaced the home frame and that nothing is left beneath
        // it to go back to.
        QCOMPARE(PageRoutes::routes().size(), 1);
        // Not signed in again by itself.
        QTest::qWait(200);
        QTRY_VERIFY(app->login());
    }

    // Tab 3 → tab 0, "3.库存" → "首页", then two presses within 2 s leave; 3 s apart they toast again.
    void backRule() {
        // Time moves only through advance(), so the test needs no real waiting for the 2 second
        // limit. The exit recorder collects the codes, which lets the leave be checked from inside
        // the running test.
        TestClock clock;
        ExitRecorder exits;
        ToastRecorder toasts;
        press(home()->tabButton(3));
        QTRY_COMPARE(home()->provider()->value(), 3);
        back(home());
        QTRY_COMPARE(home()->provider()->value(), 0);
        QCOMPARE(home()->tabView()->currentPage(), 0);
        pressLabel(home()->homePage(), 3);
        QTRY_COMPARE(home()->homePage()->pageView()->currentPage(), 3);
        back(home());
        QTRY_COMPARE(home()->homePage()->pageView()->currentPage(), 0);
        // The first two back presses were spent on changing the tab and the view, so neither may
        // have shown the leave hint.
        QVERIFY(toasts.texts().isEmpty());
        back(home());
        QCOMPARE(toasts.texts(), QStringList{HomeNavigator::kAgain});
        clock.advance(3000);
        back(home());
        QCOMPARE(toasts.texts().size(), 2);
        QVERIFY(exits.codes.isEmpty());
        // The limit counts from the latest toast. The toasts come at 0 and 3000 ms and this press
        // at 4900 ms, which is 1900 ms after the second one and so within the limit; counted from
        // the first toast it would be too late to leave.
        clock.advance(1900);
        back(home());
        QCOMPARE(exits.codes, QList<int>{0});
    }

    // The often-used block and the home views are by the firm's modules and blocks.
    void blocksBySortId() {
        // The expected list is worked out here from the firm's data. The test is for the presence
        // of a sortId and not for its value, so a block with sortId 0 still counts as chosen.
        QList<BlockData> chosen;
        for (const BlockData &b : Firm::blockList)
            if (b.sortId)
                chosen.append(b);
        // The stable sort keeps blocks of equal sortId in the firm's order. Blocks with the
        // sortIds 2, none, 1, 2 come out as the third, the first, then the fourth.
        std::stable_sort(chosen.begin(), chosen.end(), [](const BlockData &a, const BlockData &b) { return *a.sortId < *b.sortId; });
        QCOMPARE(ids(top()->shownBlocks()), ids(chosen));
        QList<int> built;
        // The shown data and the widgets built from it are compared separately, since the data
        // could be right while the built items lag behind or are out of order.
        for (const BlockItem &i : top()->items())
            built.append(i.id);
        QCOMPARE(built, ids(chosen));
    }

    void chooserSavesAtMostTen() {
        ToastRecorder toasts;
        const QList<int> before = ids(top()->shownBlocks());
        press(top()->chooserButton());
        auto *sheet = waitForForm<BottomDataSheet>();
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->loadedCount(), int(Firm::blockList.size()));
        QVERIFY(Firm::blockList.size() > 10);
        ExIconButton *all = sheet->headerButton("sheetToggleAll");
        // The sheet opens with the present blocks chosen, so the first press clears them and the
        // second chooses the whole list, which is more than the ten allowed.
        press(all);
        QTRY_COMPARE(sheet->chosen().size(), 0);
        press(all);
        QTRY_COMPARE(sheet->chosen().size(), int(Firm::blockList.size()));
        // Loading and saving use the same address, so the count covers both; if it stays the same
        // after the confirm, the refused choice was not sent.
        const int posts = int(requestsTo(*sb, "home/block/list").size());
        press(sheet->headerButton("sheetConfirm"));
        QTRY_VERIFY(toasts.texts().contains(QString::fromUtf8(TopPageView::kTooMany)));
        QCOMPARE(int(requestsTo(*sb, "home/block/list").size()), posts);
        QCOMPARE(ids(top()->shownBlocks()), before);

        press(top()->chooserButton());
        sheet = waitForForm<BottomDataSheet>();
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->loadedCount(), int(Firm::blockList.size()));
        press(sheet->headerButton("sheetToggleAll"));
        QTRY_COMPARE(sheet->chosen().size(), 0);
        QList<int> expected;
        for (int i = 0; i < 10; ++i) {
            // A cell may not be built yet when its turn comes, so each is waited for. Cells stand
            // in the order of the block list, which makes the order of pressing the expected order
            // on the dashboard.
            QTRY_VERIFY(sheet->cellWidget(i));
            press(sheet->cellWidget(i));
            expected.append(Firm::blockList[i].id.value_or(0));
        }
        // Exactly ten is still accepted, so this is the upper edge of the allowed range.
        QTRY_COMPARE(sheet->chosen().size(), 10);
        press(sheet->headerButton("sheetConfirm"));
        QTRY_COMPARE(ids(top()->shownBlocks()), expected);
        SandboxRequest saved;
        QStringList methods;
        // Loads and saves are mixed under this address, so the last POST is picked out. If there
        // was none, the check below fails and its message lists the methods that were seen.
        for (const auto &r : requestsTo(*sb, "home/block/list")) {
            methods.append(r.method);
            if (r.method == QLatin1String("POST"))
                saved = r;
        }
        QVERIFY2(saved.method == QLatin1String("POST"), qPrintable(methods.join(',')));
        QList<int> sent;
        const nlohmann::ordered_json body = saved.jsonBody();
        for (const auto &v : body["id_list"])
            sent.append(v.get<int>());
        QCOMPARE(sent, expected);
    }

    void refreshEventScrollsUpAndReloads() {
        QScrollBar *bar = top()->scrollArea()->verticalScrollBar();
        // Without a scroll range the bar would stand at 0 from the start, and the later wait for 0
        // would prove nothing.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QList<int> loadsBefore;
        // Items without a key are noted as 0 and not skipped, so that an index here still means
        // the same item in the comparison after the reload.
        for (const BlockItem &i : top()->items())
            loadsBefore.append(i.blockKey ? i.blockKey->loads() : 0);
        StateNotify::inst().publish(QStringLiteral("refreshHomeBlock"));
        QTRY_COMPARE(bar->value(), 0);
        const auto items = top()->items();
        for (int i = 0; i < items.size(); ++i)
            if (items[i].blockKey)
                QCOMPARE(items[i].blockKey->loads(), loadsBefore[i] + 1);
    }

    // A failed reload keeps the dashboard as it was.
    void failedBlockLoadKeepsWhatIsShown() {
        const QList<int> before = ids(top()->shownBlocks());
        const qsizetype offered = Firm::blockList.size();
        // The refusal is set up before the load it is meant for, since it answers the next
        // matching request. What is shown, the firm's list of offered blocks and the built items
        // must all come through unchanged.
        sb->server().answerNext("GET", "home/block/list", SandboxReply::refusal("栏目暂不可用"));
        QCoro::waitFor(top()->loadHomeBlock());
        QCOMPARE(ids(top()->shownBlocks()), before);
        QCOMPARE(Firm::blockList.size(), offered);
        QCOMPARE(top()->items().size(), before.size());
    }

    // "0.0" until the figures come; then today's money of the books, which a cash sale moves.
    void cashTotalsFromTheBooks() {
        // The reply is held back 500 ms so that the figures of a view just built can be read
        // before it arrives.
        sb->server().delayNext("GET", "report/cash/total", 500, 1);
        FinancePageView view;
        QCOMPARE(view.amountTexts(), (QStringList{"0.0", "0.0", "0.0"}));
        QTRY_VERIFY_WITH_TIMEOUT(view.totals().has_value(), kelvo::test::kPatienceMs);
        const CashTotalData before = *view.totals();
        QVERIFY(postCashSale(123.45));
        // A second view is built because the first holds the totals from before the sale. If the
        // receipts stood at 1000, they must now read 1123.45, with the payments unchanged.
        // QCOMPARE allows a tiny relative difference between doubles, which such sums need.
        FinancePageView after;
        QTRY_VERIFY_WITH_TIMEOUT(after.totals().has_value(), kelvo::test::kPatienceMs);
        QCOMPARE(after.totals()->receiptTotal.value_or(0), before.receiptTotal.value_or(0) + 123.45);
        QCOMPARE(after.totals()->payTotal.value_or(0), before.payTotal.value_or(0));
        QCOMPARE(after.totals()->total.value_or(0), before.total.value_or(0) + 123.45);
        QCOMPARE(after.amountTexts().first(), roundToTotal(after.totals()->receiptTotal.value_or(0)));
        const auto asked = requestsTo(*sb, "report/cash/total").last();
        QCOMPARE(asked.queryValue("start_time"), TimeUtils::dayStart().toString("yyyy-MM-dd HH:mm:ss.zzz"));
        QCOMPARE(asked.queryValue("end_time"), TimeUtils::dayEnd().toString("yyyy-MM-dd HH:mm:ss.zzz"));
    }

    // The stock and money blocks open the phone pages: the stock card the stock
    // page by name, a money card today's ledger of its account, "更多" the cash page.
    void stockAndMoneyBlocksOpenPhonePages() {
        QVERIFY(postCashSale(66.6));
        // Puts just these two blocks on the dashboard; the stock and money views looked up below
        // come from them, after the reload that follows.
        QVERIFY(QCoro::waitFor(Firm::saveBlockList({204, 211})));
        QCoro::waitFor(top()->loadHomeBlock());
        BlockStockRatio *ratio = nullptr;
        BlockMoneyAccount *money = nullptr;
        for (const BlockItem &i : top()->items()) {
            if (auto *b = qobject_cast<BlockStockRatio *>(i.view))
                ratio = b;
            if (auto *b = qobject_cast<BlockMoneyAccount *>(i.view))
                money = b;
        }
        QVERIFY(ratio && money);
        QTRY_VERIFY(!ratio->rows().isEmpty());
        auto *card = ratio->findChild<TapBox *>(QStringLiteral("stockCard"));
        // The card may lie below the visible part of the dashboard, and a press needs it on
        // screen.
        top()->scrollArea()->ensureWidgetVisible(card);
        press(card);
        QTRY_VERIFY(ModalRoute::top());
        QCOMPARE(PageRoutes::routeName(ModalRoute::top()), QStringLiteral("/StockQueryPage"));
        Routes::inst().back();
        QTRY_VERIFY(!ModalRoute::top());

        QTRY_VERIFY(!money->rows().isEmpty());
        // The cards are matched to the rows by position, so the index of the row with code 1001
        // also finds its card.
        int cash = -1;
        for (int i = 0; i < money->rows().size(); ++i)
            if (money->rows()[i].subjectCode.value_or("") == "1001")
                cash = i;
        QVERIFY(cash >= 0);
        const auto cards = money->findChildren<TapBox *>(QStringLiteral("moneyCard"));
        QVERIFY(cash < cards.size());
        // Two scroll areas are nested here: the dashboard first brings the block into view, then
        // the block's own strip brings the card into view.
        top()->scrollArea()->ensureWidgetVisible(money);
        money->strip()->ensureWidgetVisible(cards[cash]);
        press(cards[cash]);
        FinanceDetailPage *ledger = waitForPage<FinanceDetailPage>(*app);
        QVERIFY(ledger);
        QCOMPARE(ledger->subject().subjectCode.value_or(""), QStringLiteral("1001"));
        // The ledger must span the whole of today, from 00:00:00 to 23:59:59, taken from the same
        // clock as the sale's date.
        QCOMPARE(ledger->startTime(), std::optional<QDateTime>(QDateTime(Clock::today(), QTime(0, 0))));
        QCOMPARE(ledger->endTime(), std::optional<QDateTime>(QDateTime(Clock::today(), QTime(23, 59, 59))));
        QCOMPARE(ledger->shopId(), std::optional<int>(0));
        QVERIFY(home()->isVisible()); // the frame stays underneath
        Routes::inst().back();
        QTRY_VERIFY(!ModalRoute::top());
        press(money->findChild<QWidget *>(QStringLiteral("moneyMore")));
        QVERIFY(waitForPage<FinanceCashPage>(*app));
        Routes::inst().back();
        QTRY_VERIFY(!ModalRoute::top());
    }

    // Each kind of search hit opens its phone page over the search page, which stays.
    void searchHitsOpenPhonePages_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QByteArray>("hitJson");
        QTest::addColumn<QString>("opened"); // "/route" of a stand-in or a shared list, else the page's class
        QTest::addColumn<QByteArray>("arguments");
        // The zeros are placeholders: the test writes the id of a stored bill into both the hit
        // and the expected arguments.
        QTest::newRow("bill") << "单据" << QByteArray(R"({"id":0,"code":"","type_id":4})") << "/BillInfoPage"
                              << QByteArray(R"({"typeId":4,"billId":0})");
        QTest::newRow("module") << "功能模块"
                                << QByteArray(R"({"id":301,"name":"客户资料","form_names":"CustomerListForm","page_names":"CustomerListPage","arguments":{"tpType":1}})")
                                << "/CustomerListPage" << QByteArray(R"({"tpType":1})");
        // This row is checked by the page's class, so its arguments are not compared.
        QTest::newRow("stock") << "库存" << QByteArray(R"({"id":2051,"code":"T2401","name":"T恤"})")
                               << "StockQueryInfoPage" << QByteArray("null");
        QTest::newRow("class") << "货品分类" << QByteArray(R"({"id":1,"name":"上装"})") << "/GoodsClassListPage"
                               << QByteArray("{}");
        // The hit's code 600101 is expected to open the list under 6001, its first four digits,
        // with that group's title.
        QTest::newRow("income subject") << "科目" << QByteArray(R"({"id":600101,"code":"600101","name":"利息"})")
                                        << "/SubjectListPage" << QByteArray(R"({"title":"收入科目","parCode":"6001"})");
        QTest::newRow("shop") << "店铺" << QByteArray(R"({"id":1,"name":"总店"})") << "/ShopListPage" << QByteArray("{}");
    }
    void searchHitsOpenPhonePages() {
        QFETCH(QString, group);
        QFETCH(QByteArray, hitJson);
        QFETCH(QString, opened);
        QFETCH(QByteArray, arguments);
        using Json = nlohmann::ordered_json;
        Json h = Json::parse(hitJson.toStdString());
        Json expected = Json::parse(arguments.toStdString());
        // The bill page needs a bill that exists in the sandbox, so the first stored one of type 4
        // lends its id to both sides of the comparison.
        if (group == "单据") {
            for (const Json &b : SandboxBills::of(sb->server()).stored())
                if (b.value("type_id", 0) == 4) {
                    h["id"] = b["id"];
                    break;
                }
            expected["billId"] = h["id"];
        }
        press(home()->homePage()->findChild<ExIconButton *>(QStringLiteral("searchButton")));
        HomeSearchPage *page = waitForPage<HomeSearchPage>(*app);
        QVERIFY(page);
        sb->server().answerNext("GET", "home/search/list", SandboxReply::ok(Json{{group.toStdString(), Json::array({h})}}));
        const auto before = requestsTo(*sb, "home/search/list").size();
        typeInto(page->field(), QStringLiteral("查"));
        // Waits for the request first and for its end second. Straight after typing there may be
        // no call pending yet, so checking the pending count alone could pass before the search
        // had begun.
        QTRY_VERIFY(requestsTo(*sb, "home/search/list").size() > before);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        TapBox *row = nullptr;
        // The lambda runs anew on each try, because rows are built as the list is laid out. The
        // group is matched as well as the type, so another tappable row is not taken for the hit.
        QTRY_VERIFY([&] {
            for (int r : page->list()->builtRows())
                if (auto *t = qobject_cast<TapBox *>(page->list()->rowWidget(r)); t && t->property("group").toString() == group)
                    row = t;
            return row != nullptr;
        }());
        // Remembered so that the opened page can be told from the search page, which is itself a
        // modal route.
        ModalRoute *searchRoute = ModalRoute::top();
        press(row);
        QTRY_VERIFY(ModalRoute::top() && ModalRoute::top() != searchRoute);
        if (opened.startsWith(u'/')) {
            QCOMPARE(PageRoutes::routeName(ModalRoute::top()), opened);
            QWidget *shown = ModalRoute::top()->page();
            Json got;
            // A stand-in holds what it was opened with; the shared list and the bill screen keep it as their arguments.
            if (auto *list = qobject_cast<PhoneListPage *>(shown)) {
                QCOMPARE(u'/' + list->listName(), opened);
                const RouteArgs &args = list->args();
                // A list opened without arguments counts as an empty object, which matches the
                // rows that expect {}.
                got = args && args->is_object() ? *args : Json::object();
            } else if (auto *standIn = qobject_cast<PreparingPage *>(shown)) {
                got = standIn->arguments();
            } else if (auto *bill = qobject_cast<BillInfoPage *>(shown)) {
                got = bill->arguments();
            } else {
                QFAIL(shown->metaObject()->className());
            }
            // Comparing ordered JSON objects also compares the order of their keys, so typeId has
            // to come before billId on both sides.
            QVERIFY2(got == expected, got.dump().c_str());
        } else {
            QCOMPARE(ModalRoute::top()->page()->metaObject()->className(), opened.toLatin1());
        }
        QVERIFY(!searchRoute->isClosed()); // the search page stays underneath
        QCOMPARE(searchRoute->page(), page);
        Routes::inst().back();
        QTRY_COMPARE(ModalRoute::top(), searchRoute);
    }

    // Folded, the start steps end on a whole line of their text, never through one.
    void startStepsCutBetweenLines() {
        auto *start = top()->findChild<BlockStart *>();
        QVERIFY(start);
        QVERIFY(!start->expanded());
        auto *clip = start->findChild<QWidget *>(QStringLiteral("startClip"));
        QVERIFY(clip);
        // The text wraps to the clip's width, so lines can be measured only once the layout has
        // given it its real width.
        QTRY_VERIFY(clip->width() > 300);
        QVERIFY(clip->height() <= BlockStart::kCollapsedHeight - 20);
        QVERIFY(clip->childrenRect().height() > clip->height()); // something is folded away
        for (auto *text : clip->findChildren<SuperRichText *>()) {
            const QRect g(text->mapTo(clip, QPoint(0, 0)), text->size());
            // QRect's bottom is top + height - 1, so a text that ends exactly at the cut counts as
            // wholly shown.
            if (g.top() >= clip->height() || g.bottom() < clip->height())
                continue; // wholly shown or wholly cut
            // A text of 5 lines and 100 pixels starting at y = 40 has lines of 20; a clip 100 high
            // shows (100 - 40) / 20 = 3 lines and passes, while one 110 high would show 3.5 and
            // fail. The tolerance of 0.05 line covers pixel rounding.
            const double line = double(g.height()) / text->lineCount();
            const double shown = (clip->height() - g.top()) / line;
            QVERIFY2(std::abs(shown - std::round(shown)) < 0.05, qPrintable(QString::number(shown)));
            QVERIFY(std::round(shown) >= 1);
        }
        press(start->findChild<ExIconButton *>(QStringLiteral("startMore")));
        QTRY_VERIFY(start->expanded());
        // Looked up again after the press, since the pointer from before may not survive the
        // change to the expanded form.
        clip = start->findChild<QWidget *>(QStringLiteral("startClip"));
        QTRY_VERIFY(clip && clip->height() > BlockStart::kCollapsedHeight);
    }

    // A module the firm lacks leaves an empty place of the icon's height.
    void chartsKeepTheirGaps() {
        const ModuleMap kept = Firm::moduleList;
        QVERIFY(kept.contains(103));
        ModuleMap without;
        for (const auto &[id, m] : kept)
            if (id != 103)
                without.insert(id, m);
        // Swapped before the view is built, so that the view is made from the shortened list.
        Firm::moduleList = without;
        GoodsPageView view;
        view.resize(390, 700);
        view.show();
        QList<ModuleIcon *> icons = view.findChildren<ModuleIcon *>();
        QCOMPARE(icons.size(), 8);
        for (ModuleIcon *i : icons)
            QTRY_COMPARE(i->height(), 80);
        // An icon without a button is an empty place. More than one is allowed, as the firm may
        // lack other modules besides 103.
        const auto missing = std::count_if(icons.begin(), icons.end(), [](ModuleIcon *i) { return !i->button(); });
        QVERIFY(missing >= 1);
        Firm::moduleList = kept;
    }

    void oftenBlockTabsAndCustomise() {
        QList<int> often;
        for (const auto &[id, m] : Firm::moduleList)
            if (m.sortId)
                often.append(id);
        BlockOften block;
        // The block stands alone here and has no dashboard around it, so the test starts it
        // itself.
        block.start();
        block.resize(370, 400);
        block.show();
        QList<int> shown;
        for (const ModuleData &m : block.oftenList())
            shown.append(m.id.value_or(0));
        QCOMPARE(shown.size(), often.size());
        // Each neighbouring pair is compared, which proves the whole list is in order; equal
        // sortIds are allowed.
        for (qsizetype i = 1; i < block.oftenList().size(); ++i)
            QVERIFY(*block.oftenList()[i - 1].sortId <= *block.oftenList()[i].sortId);
        QVERIFY(block.findChild<QWidget *>(QStringLiteral("oftenCustomise")));
        press(block.findChild<ExIconButton *>(QStringLiteral("flowTab")));
        QTRY_COMPARE(block.tab(), 1);
        // The customise button belongs to the first tab only, so it must be gone while the flow
        // tab is shown.
        QVERIFY(!block.findChild<QWidget *>(QStringLiteral("oftenCustomise")));
        QVERIFY(block.findChild<QWidget *>(QStringLiteral("oftenFlow")));
        press(block.findChild<ExIconButton *>(QStringLiteral("oftenTab")));
        QTRY_COMPARE(block.tab(), 0);
        press(block.findChild<ExIconButton *>(QStringLiteral("oftenCustomise")));
        QTRY_VERIFY(app->page<HomeSelectModulePage>());
        Routes::inst().back();
        QTRY_VERIFY(!ModalRoute::top());
        QCOMPARE(block.oftenList().size(), often.size());

        // A failed reload after a change elsewhere keeps the firm's modules and the grid.
        const qsizetype modules = Firm::moduleList.size();
        sb->server().answerNext("GET", "sys/module/list", SandboxReply::refusal("模块暂不可用"));
        StateNotify::inst().publish(QStringLiteral("refreshOftenModule"));
        QTRY_VERIFY(requestsTo(*sb, "sys/module/list").size() >= 2);
        // The sizes compared next are already right before the refusal is handled, so without this
        // pause they could pass too early.
        QTest::qWait(50);
        QTRY_COMPARE(Firm::moduleList.size(), modules);
        QCOMPARE(block.oftenList().size(), often.size());
    }
};

// The set-password question after a sign-in into a firm registered without a chosen password.
class TestPhoneSetPassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void askedOnlyWithoutAPassword() {
        TestSandbox sb;
        forgetDevice();
        // The firm record is static and may still hold an earlier sign-in, so it is emptied before
        // this one.
        Firm::data = FirmData();
        PhoneApp app;
        QVERIFY(app.signIn());
        // A missing dialog can only be shown by giving it time to appear; without the wait the
        // check would pass at once.
        QTest::qWait(200);
        QTRY_VERIFY(!dialogWith(QString::fromUtf8(HomeNavigator::kSetPassword)));
        auto *record = &Firm::data;
        record->setPassword = false;
        // The question is asked by a newly made frame, so a second one is built after the flag has
        // been set to false.
        HomeNavigator again;
        again.resize(390, 844);
        again.show();
        QVERIFY(waitForDialogWith(QString::fromUtf8(HomeNavigator::kSetPassword)));
        answerConfirm(true);
        QTRY_VERIFY(app.page<ResetPasswordPage>());
    }
};

// The classes are registered here, at file scope. The moc file included last holds their
// meta-object code, which is needed because both Q_OBJECT classes are defined in this source file
// and not in a header.
KELVO_TEST_CLASS(TestPhoneHome);
KELVO_TEST_CLASS(TestPhoneSetPassword);
#include "tst_phone_home.moc"
