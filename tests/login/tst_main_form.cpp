/*
 * Drives the whole application from the login card to the main window with mouse, key and hover
 * events, then checks the tabs, menu panels, dialogs, stored settings and sandbox requests that
 * result. For each test a new window is opened on the login card, and most tests then go through
 * one sign-in helper that hands back the main form, or null when the card answered with a dialog.
 * Forms are looked up through the navigator at each use, because signing in and out swaps the
 * current screen. The sandbox and the static firm, theme and preference data outlive a single
 * test, so tests set the values they depend on first and several put back what they changed.
 */
#include "forms/bill/bill_list_form.h"
#include "app/my_app.h"
#include "bill_form/bill_form_fixture.h"
#include "form_helpers.h"
#include "forms/bill/common/bill_form_state.h"
#include "forms/home/home_search_page.h"
#include "forms/home/left_menu_widget.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/tap_box.h"
#include "forms/home/main_form.h"
#include "forms/home/select_trade_form.h"
#include "forms/login/login_form.h"
#include "login_fixture.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "support/toast_recorder.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/theme.h"
#include "widgets/shell/theme_provider.h"
#include "util/upgrade_util.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/logo_button.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/vanto/module_icon.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <memory>

// The main window reached by signing in on the login card, with its tab host
// and left menu, driven against the sandbox.
namespace {
// The module panel has grown to its full size.
bool menuPanelOpened(LeftMenuWidget *menu) {
    // Null while no panel is open, so the helper can be polled straight after showMenu(). If the
    // shadow margins were 10 on each side, a card of 320 x 420 would match a panel of 300 x 400;
    // while the panel is still growing the sizes differ and the answer is false.
    QWidget *panel = menu->openPanel();
    // the card is the panel with the room for its shadow around it
    return panel && panel->parentWidget()
           && panel->parentWidget()->size().shrunkBy(OverlayEntrySheet::kShadowRoom.margins()) == panel->size();
}
} // namespace

// Qt Test calls the private slots by name: initTestCase() once, then init() and cleanup() around
// each test and each row of its _data table. The helpers above the slots are plain members, so
// they are not run as tests.
class TestMainForm : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;
    // Declared after the sandbox, so it is destroyed before it: the window goes first and the
    // server it talks to afterwards.
    std::unique_ptr<MyApp> app;

    // Without a navigator this is null, and qobject_cast passes null through, so loginForm() and
    // mainForm() can be polled at any time. Each gives null while the other's screen is current.
    QWidget *screen() const { return Routes::navigator() ? Routes::navigator()->currentWidget() : nullptr; }
    LoginForm *loginForm() const { return qobject_cast<LoginForm *>(screen()); }
    MainForm *mainForm() const { return qobject_cast<MainForm *>(screen()); }

    // A failed QVERIFY in a helper leaves just that helper. Here that is enough, because this runs
    // from init(), and Qt Test skips the test function when init() has failed.
    void start() {
        app = std::make_unique<MyApp>();
        app->resize(1280, 800);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get(), kelvo::test::kPatienceMs));
        QTRY_VERIFY(loginForm());
    }

    // Signs in on the card as a user would.
    MainForm *signIn(const QString &account = demo::admin, const QString &password = demo::adminPassword) {
        // Null when the login card is not the current screen, for example when a sign-in is tried
        // twice without signing out; callers see it as a failed sign-in.
        LoginForm *login = loginForm();
        if (!login)
            return nullptr;
        // The field may already hold the account of the last sign-in, as it does after a logout,
        // and typing would add to it.
        clearEditor(login->accountEditor());
        typeInto(login->accountEditor(), account);
        // The password is typed once the card is in password mode. The result of the wait is not
        // checked: if the mode does not come, the sign-in fails further down and the caller's
        // QVERIFY reports it.
        QTest::qWaitFor([&] { return login->mode() == LoginForm::passwordLogin; }, kelvo::test::kPatienceMs);
        typeInto(login->passwordEditor(), password);
        QTest::keyClick(login->passwordEditor()->field(), Qt::Key_Return);
        // until the main window opens or the card answers with a message
        QTest::qWaitFor([&] { return mainForm() != nullptr || ModalRoute::top() != nullptr; }, kelvo::test::kPatienceMs);
        if (auto *m = mainForm()) {
            // The window builds its content some time after it is created. Forcing the build here
            // lets tests look for buttons and texts without waiting, and the single event loop
            // pass after it delivers what the build posted.
            m->ensureBuilt();
            QTest::qWait(0);
        }
        // Asked again after the events have run. It is null when the wait ended on a dialog
        // instead of a window, which the tests for a wrong password and a failed firm load rely
        // on.
        return mainForm();
    }

    // Null until a main window is current, so tabTexts() gives an empty list on the login card
    // instead of failing.
    FormTabHost *tabs() const { return mainForm() ? mainForm()->tabHost() : nullptr; }
    QStringList tabTexts() const {
        QStringList out;
        for (int i = 0; tabs() && i < tabs()->count(); ++i)
            out.append(tabs()->tabText(i));
        return out;
    }
    // Needs a signed-in main window, since tabs() is used here without a check. The page is an
    // empty widget: the tests that use it care for titles and order alone.
    int addPlainTab(const QString &title) { return tabs()->addTab(title, new QWidget); }
    // The style decides on which side of a tab its close button stands, so the right side is tried
    // first and then the left.
    void clickCloseOf(int index) {
        QWidget *b = tabs()->tabBar()->tabButton(index, QTabBar::RightSide);
        if (!b)
            b = tabs()->tabBar()->tabButton(index, QTabBar::LeftSide);
        QVERIFY2(b, "the tab has no close button");
        drive::click(b, Qt::LeftButton);
    }
    // Opens the menu panel that lists `module` and presses its entry.
    void pressMenuEntry(int module) {
        // Finds the area that lists the module, opens that area's panel and presses the entry in
        // it. Needs a built main window.
        LeftMenuWidget *menu = mainForm()->leftMenu();
        int area = -1;
        // The outer loop ends at the first area that holds the module. The inner loops run to
        // their end but can only store the same index again.
        for (int a = 0; a < LeftMenuWidget::areas().size() && area < 0; ++a)
            for (const auto &col : LeftMenuWidget::areas()[a].columns)
                for (const auto &e : col)
                    if (e.kind == MenuEntry::module && e.id == module)
                        area = a;
        QVERIFY(area >= 0);
        menu->showMenu(area);
        // The panel grows as it opens, and a press made before it has its full size would land
        // outside the entry.
        QTRY_VERIFY(menuPanelOpened(menu));
        ExIconButton *entry = nullptr;
        // Entries carry their module id as a dynamic property, which ties a button to the menu
        // data without comparing captions.
        for (auto *e : menu->openPanel()->findChildren<ExIconButton *>("moduleEntry"))
            if (e->property("moduleId").toInt() == module)
                entry = e;
        QVERIFY(entry);
        press(entry);
    }
    // The enter event is sent straight to the widget, so hovering does not depend on where the
    // real mouse pointer is. The same point is given in widget, window and screen coordinates, as
    // the event asks for all three.
    void hover(QWidget *w) {
        QEnterEvent e(QPointF(5, 5), w->mapTo(w->window(), QPointF(5, 5)), w->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(w, &e);
    }

private Q_SLOTS:
    void initTestCase() {
        // waitFor() runs the event loop until the coroutine is done, so the environment is ready
        // before the sandbox and the first window are made.
        QCoro::waitFor(ENV::initEnvironment());
        sb = std::make_unique<TestSandbox>();
    }
    void init() {
        // Comes first, since start() already builds the login card.
        forgetDevice();
        start();
    }
    void cleanup() {
        // The update test switches the platform to windows. Resetting it here, where it also
        // happens after a failed test, keeps the upgrade dialog from appearing over the windows of
        // later tests.
        UpgradeUtil::setPlatform(UpgradePlatform::other);
        app.reset();
        // One pass of the event loop lets deferred deletions of the closed window finish before
        // the next one is opened.
        QTest::qWait(0);
    }

    void passwordSignInOpensMainWindow() {
        MainForm *m = signIn();
        QVERIFY(m);
        QVERIFY(textsUnder(m).contains("锦绣服饰"));
        QVERIFY(textsUnder(m).contains("店铺：总店"));
        QVERIFY(textsUnder(m).contains("操作员：王老板"));
        // The two spaces after the title are part of the tab's text, and the comparison is exact.
        QCOMPARE(tabTexts(), QStringList{"首页  "});
        QCOMPARE(tabs()->currentIndex(), 0);
        // Home is the one tab that cannot be closed, and with nothing else open the button for
        // closing all tabs stays hidden.
        QVERIFY(!tabs()->isClosable(0));
        QVERIFY(!m->closeAllButton()->isVisible());
        // The register button belongs to demo visits; demoEntryByTrade() checks the opposite case.
        QVERIFY(!m->findChild<QWidget *>("registerButton"));
        QCOMPARE(FormRoutes::formTabController(), tabs());
        QVERIFY(!Firm::moduleList.isEmpty());
    }

    void logoutAndSignInAgainShowsOnlyHome() {
        QVERIFY(signIn());
        // The two extra tabs are there to be lost: if the second main window took over anything
        // from the first, the comparison after the second sign-in would show them.
        addPlainTab("进货单");
        addPlainTab("销售单");
        press(mainForm()->findChild<ExIconButton *>("logoutButton"));
        QTRY_VERIFY(loginForm());
        // Signing out drops the remembered state but leaves the account name in the field, which
        // is why signIn() empties the editor before it types.
        QVERIFY(!SpUtil::getBool("rememberState"));
        QCOMPARE(loginForm()->accountEditor()->text(), demo::admin);
        QVERIFY(signIn());
        QCOMPARE(tabTexts(), QStringList{"首页  "});
        QCOMPARE(tabs()->currentIndex(), 0);
    }

    // A main window gone before its first build (signed out at once, the
    // program quitting) takes its tab host with it.
    void windowGoneBeforeItsBuildLeavesNoTabs() {
        // Made without a parent and without ensureBuilt(), so the tab host and the button exist
        // but have not yet been placed by the build. The QPointers turn null when the objects are
        // destroyed, which proves that the destructor reaches both.
        auto *m = new MainForm;
        QPointer<FormTabHost> tabs = m->tabHost();
        QPointer<ExIconButton> closeAll = m->closeAllButton();
        QVERIFY(tabs && closeAll);
        delete m;
        QVERIFY(!tabs);
        QVERIFY(!closeAll);
    }

    // Tabs stand as home 0, A 1, B 2, C 3, with C selected before the close.
    void closingATabSelectsTheOneBefore_data() {
        QTest::addColumn<int>("closed");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("selected");
        // Closing A at 1 selects home at 0 although C was the current tab and is still open.
        // Closing C at 3 selects B at 2. In both rows it is the tab just before the closed one.
        QTest::newRow("A while C selected") << 1 << QStringList{"首页  ", "B", "C"} << "首页  ";
        QTest::newRow("C itself") << 3 << QStringList{"首页  ", "A", "B"} << "B";
    }
    void closingATabSelectsTheOneBefore() {
        QFETCH(int, closed);
        QFETCH(QStringList, left);
        QFETCH(QString, selected);
        QVERIFY(signIn());
        for (const char *t : {"A", "B", "C"})
            addPlainTab(t);
        tabs()->setCurrentIndex(3);
        // Both sides have to be empty, because the style may put a close button on either.
        QVERIFY(!tabs()->tabBar()->tabButton(0, QTabBar::RightSide) && !tabs()->tabBar()->tabButton(0, QTabBar::LeftSide));
        clickCloseOf(closed);
        QTRY_COMPARE(tabTexts(), left);
        QCOMPARE(tabs()->tabText(tabs()->currentIndex()), selected);
    }

    void closeAll_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("确定") << true;
        QTest::newRow("放弃") << false;
    }
    void closeAll() {
        QFETCH(bool, confirm);
        QVERIFY(signIn());
        for (const char *t : {"A", "B", "C"})
            addPlainTab(t);
        // A tab other than home is current, so that the later check for index 0 shows a real
        // change of selection.
        tabs()->setCurrentIndex(2);
        QTRY_VERIFY(mainForm()->closeAllButton()->isVisible());
        press(mainForm()->closeAllButton());
        QVERIFY(waitForDialogWith("确认关闭所有打开的页面？"));
        answerTop(confirm ? "确定" : "放弃");
        if (confirm) {
            QTRY_COMPARE(tabTexts(), QStringList{"首页  "});
            QCOMPARE(tabs()->currentIndex(), 0);
            QTRY_VERIFY(!mainForm()->closeAllButton()->isVisible());
        } else {
            // Nothing is expected to happen here, and a polled comparison would pass at once on
            // the unchanged tabs. The pause gives a wrong close the time to show.
            QTest::qWait(50);
            // The extra parentheses keep the commas of the list from being read as further macro
            // arguments.
            QTRY_COMPARE(tabTexts(), (QStringList{"首页  ", "A", "B", "C"}));
        }
    }

    void closingTheWindowAsks() {
        QVERIFY(signIn());
        addPlainTab("A");
        // Calls the form's close handler directly; framelessWindowWithItsOwnCaption() reaches the
        // same question through the caption's close button.
        mainForm()->onWindowClose();
        QVERIFY(waitForDialogWith("确认退出系统吗？"));
        answerTop("放弃");
        QTest::qWait(50);
        QTRY_VERIFY(app->isVisible());
        QCOMPARE(tabTexts(), (QStringList{"首页  ", "A"}));
    }

    void titleStripShowsTheFirmLogoReadOnly() {
        MainForm *m = signIn();
        QVERIFY(m);
        auto *logo = m->findChild<LogoButton *>("firmLogo");
        QVERIFY(logo);
        QCOMPARE(logo->size(), QSize(18, 18));
        QVERIFY(!logo->args().editable);
        // Kept as a copy, as the firm's logo is emptied below and has to be put back at the end.
        const QString firmLogo = Firm::data.logo;
        QVERIFY(!firmLogo.isEmpty());
        QVERIFY(logo->picture());
        QCOMPARE(logo->picture()->url(), ImageUtils::imageUrl(Firm::data.logo, ImageUtils::kThumb200));
        // The picture is loaded in the background, so its state is polled, while the URL can be
        // compared at once.
        QTRY_COMPARE(logo->picture()->shown(), LoadImage::Shown::picture);

        // Without a logo the next main window shows the word.
        QVERIFY(QCoro::waitFor(Firm::updateFirm({.logo = QString()})));
        // The open window is not expected to change. Signing out and in again builds a new one
        // from the firm data without a logo.
        press(m->findChild<ExIconButton *>("logoutButton"));
        QTRY_VERIFY(loginForm());
        m = signIn();
        QVERIFY(m);
        logo = m->findChild<LogoButton *>("firmLogo");
        QVERIFY(logo && !logo->picture());
        QCOMPARE(logo->placeholderText(), QString("logo"));
        // The sandbox firm is used by later tests too, so it gets its logo back.
        QVERIFY(QCoro::waitFor(Firm::updateFirm({.logo = firmLogo})));
    }

    // The window has no caption of the system's: the strip drags it and carries its own controls.
    void framelessWindowWithItsOwnCaption() {
        // Without the system's frame there is no other close button, so the login card must carry
        // one as well as the main window.
        QVERIFY(app->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(loginForm()->findChild<QWidget *>("windowClose"));
        MainForm *m = signIn();
        QVERIFY(m);
        QWidget *strip = m->findChild<QWidget *>("windowTitleStrip");
        QVERIFY(strip);
        QCOMPARE(strip->height(), 45);
        QCOMPARE(strip->width(), m->width());
        QWidget *maximize = strip->findChild<QWidget *>("windowMaximize");
        QWidget *close = strip->findChild<QWidget *>("windowClose");
        QVERIFY(maximize && close && strip->findChild<QWidget *>("windowMinimize"));
        // Maps the button's last pixel column into the strip: with a strip 1280 wide it must land
        // on x 1279, leaving no gap at the window's corner.
        QCOMPARE(close->mapTo(strip, QPoint(close->width() - 1, 0)).x(), strip->width() - 1); // at the right end

        drive::click(maximize, Qt::LeftButton);
        // Polled, because the window system may carry out a change of window state some time after
        // it is asked.
        QTRY_VERIFY(app->isMaximized());
        drive::click(maximize, Qt::LeftButton);
        QTRY_VERIFY(!app->isMaximized());

        // Dragging the strip where it has no button moves the window.
        QWidget *name = m->findChild<QWidget *>("firmName");
        QVERIFY(name);
        // Read once the window is back to normal size, as the maximized position would be no base
        // for the drag.
        const QPoint before = app->pos();
        const QPoint at = name->rect().center();
        QTest::mousePress(name, Qt::LeftButton, Qt::NoModifier, at);
        // The window must follow by exactly the distance dragged: starting at (100, 100) it has to
        // end at (160, 125).
        QTest::mouseMove(name, at + QPoint(60, 25));
        drive::release(name, Qt::LeftButton, Qt::NoModifier, at + QPoint(60, 25));
        QTRY_COMPARE(app->pos(), before + QPoint(60, 25));

        // The caption's close asks first; "放弃" keeps everything.
        addPlainTab("A");
        drive::click(close, Qt::LeftButton);
        QVERIFY(waitForDialogWith("确认退出系统吗？"));
        answerTop("放弃");
        QTest::qWait(50);
        QTRY_VERIFY(app->isVisible());
        QCOMPARE(tabTexts(), (QStringList{"首页  ", "A"}));
    }

    // Presses land where the user clicks: the strip's buttons are not behind it.
    void titleButtonsTakeRealClicks() {
        QVERIFY(signIn());
        // Stored mode 1 goes with the light look and 2 with the dark one, as
        // themeSwitchTogglesAndIsStored() shows. Setting both the stored mode and the flag gives
        // the switch a known state to leave.
        SpUtil::putInt("sysThemeMode", 1);
        ENV::isDark = false;
        auto *sw = mainForm()->findChild<ExIconButton *>("themeSwitch");
        QVERIFY(sw);
        // The point is turned into window coordinates and the click sent to the native window, so
        // Qt itself finds the widget under it. A strip lying over the button would take the click
        // and the test would fail; a click sent to the button directly would miss that.
        const QPoint at = sw->mapTo(app.get(), sw->buttonRect().center());
        drive::click(app->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY(ENV::isDark);
        // Both values are static or stored, so the light state is restored for the tests that
        // follow.
        SpUtil::putInt("sysThemeMode", 1);
        ENV::isDark = false;
    }

    // The tab strip takes a new look at once, as the window around it: from the
    // title bar's switch, and from a look changed without notice at its next paint.
    void tabStripFollowsTheLook_data() {
        QTest::addColumn<bool>("bySwitch");
        QTest::newRow("switch") << true;
        QTest::newRow("unannounced") << false;
    }
    void tabStripFollowsTheLook() {
        QFETCH(bool, bySwitch);
        // Set before the window is built, so both rows start from a light tab strip.
        ThemeProvider::inst().setTheme(ThemeMode::light);
        QVERIFY(signIn());
        addPlainTab("销售单");
        QTabBar *bar = tabs()->tabBar();
        // the ground of a tab beside its text, and the lightest and darkest of its label
        const auto tabColours = [bar](int tab) {
            // grab() makes the bar paint itself again, so each call shows the look at its next
            // paint. The "unannounced" row depends on that.
            const QImage img = bar->grab().toImage();
            const QRect r = bar->tabRect(tab);
            int lightest = 0, darkest = 255;
            // Follows one row of pixels at mid-height and keeps 8 away from either edge, so that
            // borders do not count. For a tab from x 100 to 180 it reads 108 to 171. Starting at 0
            // and 255 lets the first pixel set both limits.
            for (int x = r.left() + 8; x < r.right() - 8; ++x) {
                const int l = QColor(img.pixel(x, r.center().y())).lightness();
                lightest = std::max(lightest, l);
                darkest = std::min(darkest, l);
            }
            // Three pixels from the left edge lies outside the scanned span, so the label's text
            // does not disturb the reading of the ground. Lightness runs from 0 to 255.
            return std::tuple{QColor(img.pixel(r.left() + 3, r.center().y())).lightness(), lightest, darkest};
        };
        const auto [lightGround, lightMax, lightMin] = tabColours(1);
        // The thresholds are loose on purpose of the range: above 180 counts as a light ground and
        // below 80 as a dark one, so small changes of colour do not break the test.
        QVERIFY2(lightGround > 180, qPrintable(QString::number(lightGround)));
        QVERIFY(lightMin < 120); // dark text on it

        if (bySwitch) {
            auto *sw = mainForm()->findChild<ExIconButton *>("themeSwitch");
            QVERIFY(sw);
            drive::click(app->windowHandle(), Qt::LeftButton, Qt::NoModifier, sw->mapTo(app.get(), sw->buttonRect().center()));
            QTRY_VERIFY(ENV::isDark);
        } else {
            // Changes the flag and the colours behind the back of ThemeProvider, so the tab strip
            // has to notice the new look by itself when it paints.
            ENV::isDark = true;
            RGB::apply(0, true);
        }
        // Each poll grabs and measures the bar anew. On a timeout the message lists the ground,
        // the lightest and darkest label pixel and the palette's window colour.
        QTRY_VERIFY2_WITH_TIMEOUT(std::get<0>(tabColours(1)) < 80, qPrintable(QStringLiteral("%1 %2 %3 %4").arg(std::get<0>(tabColours(1))).arg(std::get<1>(tabColours(1))).arg(std::get<2>(tabColours(1))).arg(bar->palette().color(QPalette::Window).name())), kelvo::test::kPatienceMs);
        const auto [darkGround, darkMax, darkMin] = tabColours(1);
        QVERIFY2(darkMax > 150, qPrintable(QString::number(darkMax))); // light text on it
        QCOMPARE(bar->palette().color(QPalette::Window), ThemeColor::scaffoldBackground());
        QVERIFY(std::get<0>(tabColours(0)) < 80);
        // Checks the way back to light and also leaves the shared theme as the other tests expect
        // it.
        ThemeProvider::inst().setTheme(ThemeMode::light);
        QTRY_VERIFY_WITH_TIMEOUT(std::get<0>(tabColours(1)) > 180, kelvo::test::kPatienceMs);
    }

    void updateCheckStartsOnceTheWindowIsUp() {
        // Has to be set before signing in, because opening the main window is what starts the
        // check.
        UpgradeUtil::setPlatform(UpgradePlatform::windows);
        // Removed so that the later check on this flag sees it set by this run and not left over.
        // The request log is cleared for the same reason: the count of one must cover this test
        // alone.
        SpUtil::remove("upgradeTips");
        sb->server().clearRequests();
        QVERIFY(signIn());
        QVERIFY(waitForDialogWith("发现新版本3.1.0，是否立即升级？"));
        QCOMPARE(requestsTo(*sb, "sys/login/version").size(), 1);
        // Asked after the sign-in that opened the window.
        const auto &all = sb->server().requests();
        // Each index ends at the last request of its kind, or stays -1 if there was none. Checking
        // login >= 0 and login < version therefore also proves that a version request was found,
        // as with login at 2 and version at 5.
        int login = -1, version = -1;
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].path == "sys/login/app")
                login = i;
            if (all[i].path == "sys/login/version")
                version = i;
        }
        QVERIFY(login >= 0 && login < version);
        QVERIFY(SpUtil::getBool("upgradeTips"));
        QVERIFY(mainForm());
    }

    void demoTradesAreSelectButtons() {
        press(loginForm()->demoButton());
        auto *trade = waitForForm<SelectTradeForm>();
        QVERIFY(trade);
        // More than one trade is needed, since the second button is pressed below.
        QTRY_VERIFY(trade->tradeButtons().size() > 1);
        for (int i = 0; i < 2; ++i) {
            auto *tag = qobject_cast<ExButton *>(trade->tradeButtons()[i]);
            QVERIFY(tag);
            QTRY_COMPARE(tag->size(), QSize(90, 35)); // once laid out
            // The selected trade has the primary colour and the other the canvas colour. The
            // expected value is wrapped in an optional because QCOMPARE wants both sides to be of
            // one type.
            QCOMPARE(tag->args().backgroundColor, std::optional<QColor>(i == 0 ? RGB::deepPrimary : ThemeColor::canvas()));
        }
        press(trade->tradeButtons()[1]);
        QTRY_COMPARE(trade->selectedIndex(), 1);
        QCOMPARE(qobject_cast<ExButton *>(trade->tradeButtons()[1])->args().backgroundColor, std::optional<QColor>(RGB::deepPrimary));
        press(trade->closeButton());
    }

    // Kit widgets that open screens by name reach the real navigator.
    void moduleIconsOpenTheirScreens() {
        QVERIFY(signIn());
        const int id = 301; // 客户资料, a list form without arguments
        // The firm must have the module and the right to it, or the press would be refused and the
        // test would say nothing about navigation.
        QVERIFY(Firm::moduleList.contains(id) && Firm::moduleList.find(id)->power);
        const QString name = Firm::moduleList.find(id)->name.value_or("");
        const QString route = ModuleIcon::routeName(*Firm::moduleList.find(id), true);
        // The icon is built by hand and parented to the main form, which deletes it with the
        // window.
        auto *tab = new ModuleIcon({.id = id}, mainForm());
        tab->show();
        press(tab->button());
        QTRY_COMPARE(tabs()->tabText(tabs()->currentIndex()), name);
        // The customer list is built: the tab holds the screen itself.
        QWidget *page = tabs()->page(tabs()->currentIndex());
        QVERIFY(page);
        // A page named like the route is the screen itself, whereas the tab's title alone would
        // also fit a substitute page.
        QCOMPARE(page->objectName(), route);

        // With modol set, the same module opens as a modal route instead of a tab.
        auto *floating = new ModuleIcon({.id = id, .modol = true}, mainForm());
        floating->show();
        press(floating->button());
        QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>(route));
        ModalRoute::top()->close();
    }

    void billRowOpensItsBillForm() {
        QVERIFY(signIn());
        // value() gives an empty configuration for an unknown type, so the check on the name below
        // also catches a firm without bill type 4.
        const QString typeName = Firm::billConfigList.value(4).typeName.value_or("");
        QVERIFY(!typeName.isEmpty());
        // A sale on the service, as the client saves one (its questions answered yes).
        int billId = 0;
        {
            // The recorder lives just as long as the sale is being posted, so it is gone before
            // the bill form is opened.
            UiRecorder yes;
            billId = billform::postedSale(*sb);
        }
        QVERIFY(billId > 0);
        auto *bar = new BillBar({.typeId = 4, .billId = billId, .typeName = typeName, .billDate = "2024-05-01"}, mainForm());
        bar->show();
        press(bar);
        QTRY_COMPARE(tabs()->tabText(tabs()->currentIndex()), typeName);
        auto *form = qobject_cast<GoodsBillForm *>(tabs()->page(tabs()->currentIndex()));
        QVERIFY(form);
        // The arguments are there as soon as the form is, but the bill itself is loaded
        // afterwards, so its id is polled.
        QCOMPARE(form->formArgs().billId, std::optional<int>(billId));
        QTRY_COMPARE(form->bm.id, billId);
    }

    void everyModuleHasItsPicture() {
        QVERIFY(signIn());
        QVERIFY(!ExImageButton::loadAsset("assets/images/home/none.png").isNull());
        // Goes through the whole module list, whatever the rights are, and names the path of the
        // picture that fails to load.
        for (const auto &m : Firm::moduleList.values())
            QVERIFY2(!ExImageButton::loadAsset(modulePicturePath(m)).isNull(), qPrintable(modulePicturePath(m)));
        QVERIFY(!ExImageButton::loadAsset("assets/images/logo.png").isNull());
    }

    void themeSwitchTogglesAndIsStored() {
        QVERIFY(signIn());
        SpUtil::putInt("sysThemeMode", 1);
        ENV::isDark = false;
        auto *sw = mainForm()->findChild<ExIconButton *>("themeSwitch");
        QVERIFY(sw);
        QCOMPARE(sw->args().tooltip, QString("切换暗黑模式和白色模式"));
        press(sw);
        QTRY_VERIFY(ENV::isDark);
        QCOMPARE(SpUtil::getInt("sysThemeMode").value_or(-1), 2);
        // Looked up again, so that a title strip rebuilt for the new theme could not leave an old
        // pointer in use.
        sw = mainForm()->findChild<ExIconButton *>("themeSwitch");
        press(sw);
        QTRY_VERIFY(!ENV::isDark);
        // A missing setting would read as -1, which differs from both stored modes.
        QCOMPARE(SpUtil::getInt("sysThemeMode").value_or(-1), 1);
    }

    void wrongPasswordStaysOnTheCardWithTheMessage() {
        // The error dialog ends the wait inside signIn(), which then finds no main form and
        // returns null.
        QVERIFY(!signIn(demo::admin, "wrong123"));
        QVERIFY(waitForDialogWith("账号或密码错误"));
        QVERIFY(loginForm());
    }

    void demoEntryByTrade() {
        auto *login = loginForm();
        press(login->demoButton());
        auto *trade = waitForForm<SelectTradeForm>();
        QVERIFY(trade);
        QTRY_VERIFY(!trade->tradeButtons().isEmpty());
        // The first trade counts as selected from the start, yet its feature text stays empty
        // until a trade is pressed.
        QCOMPARE(trade->selectedIndex(), 0);
        QCOMPARE(trade->featureLabel()->text(), QString());
        press(trade->tradeButtons().first());
        QTRY_VERIFY(!trade->featureLabel()->text().isEmpty());
        press(trade->enterButton());
        QTRY_VERIFY(mainForm());
        // This way in does not pass through signIn(), so the build is forced here.
        mainForm()->ensureBuilt();
        QVERIFY(Firm::data.demo);
        QTRY_VERIFY(mainForm()->findChild<QWidget *>("registerButton"));
        // A demo visit must not leave an account behind on the device.
        QVERIFY(savedAccounts().isEmpty());
        // Links the pressed button to the request: the first button must send the id of the first
        // trade in the list.
        const auto sent = requestsTo(*sb, "sys/login/demo").last().jsonBody();
        QVERIFY(sent["trade_id"] == Firm::tradeList.first().id.value());
    }

    void forcedSignInFromTheCard() {
        // Starts from a new server state of its own. The new sandbox is constructed before the
        // assignment destroys the old one.
        sb = std::make_unique<TestSandbox>();
        auto *login = loginForm();
        clearEditor(login->accountEditor());
        typeInto(login->accountEditor(), demo::staff);
        // mode() is compared as an int, hence the cast of the enumerator: QCOMPARE takes two
        // values of one type.
        QTRY_COMPARE(login->mode(), int(LoginForm::passwordLogin));
        typeInto(login->passwordEditor(), demo::staffPassword);
        QTest::keyClick(login->passwordEditor()->field(), Qt::Key_Return);
        QVERIFY(waitForDialogWith("有他人正在用您的账号\n强制登录吗？"));
        answerTop("确定");
        QTRY_VERIFY(mainForm());
        mainForm()->ensureBuilt();
        // The operator's name is what tells this window from one opened by the default account. On
        // failure the message lists the texts that were found.
        QTRY_VERIFY2(textsUnder(mainForm()).contains("操作员：李小红"), qPrintable(textsUnder(mainForm()).join('|')));
    }

    void firmLoadFailureStaysOnTheCard() {
        // Refuses just the next request for the firm's data, so the password is accepted and the
        // failure comes after it. The card then shows its own message rather than the text of the
        // refusal.
        sb->server().answerNext("GET", "sys/firm/info", SandboxReply::refusal("账套信息暂不可用"));
        QVERIFY(!signIn());
        QVERIFY(loginForm());
        QVERIFY(waitForDialogWith("账套信息加载失败，请检查网络后重新登录"));
    }

    void menuPanelsOpenOnHover() {
        QVERIFY(signIn());
        LeftMenuWidget *menu = mainForm()->leftMenu();
        QCOMPARE(menu->currentWidth(), 115);
        QCOMPARE(menu->menuButtons().size(), 9);
        hover(menu->menuButtons()[0]);
        QTRY_VERIFY(menu->openPanel());
        // The width is polled because the panel grows to it.
        QTRY_COMPARE(menu->openPanel()->width(), 300);
        // only the firm's modules stand in it
        for (auto *e : menu->openPanel()->findChildren<ExIconButton *>("moduleEntry"))
            QVERIFY(Firm::moduleList.contains(e->property("moduleId").toInt()));
        // Moving to another entry while a panel is open brings up that entry's panel without a
        // click, here a wider one.
        hover(menu->menuButtons()[2]);
        QTRY_COMPARE(menu->openPanel()->width(), 450);
        // The toggle button has no panel, so entering it closes the open one. The bottom area does
        // the same further down.
        hover(menu->toggleButton());
        QTRY_VERIFY(!menu->openPanel());

        // collapsed: glyphs only, panels still open
        press(menu->toggleButton());
        // The collapsed width is expected at once, so it is compared without waiting.
        QCOMPARE(menu->currentWidth(), 70);
        QCOMPARE(login_parts::buttonText(menu->menuButtons()[0]), QString());
        hover(menu->menuButtons()[1]);
        QTRY_VERIFY(menu->openPanel());
        hover(menu->bottomArea());
        QTRY_VERIFY(!menu->openPanel());
    }

    void moduleEntriesOpenTabsAndWindows() {
        QVERIFY(signIn());
        LeftMenuWidget *menu = mainForm()->leftMenu();
        // a module entry of every kind, from the firm's own list
        int tabArea = -1, tabId = 0;
        // Takes the first entry that opens a tab, is in the firm's list, is allowed and has a
        // form. Once tabId is set, all further matches are ignored, so area and id belong
        // together.
        for (int a = 0; a < LeftMenuWidget::areas().size() && !tabId; ++a)
            for (const auto &col : LeftMenuWidget::areas()[a].columns)
                for (const auto &e : col)
                    if (!tabId && e.kind == MenuEntry::module && !e.floating && Firm::moduleList.contains(e.id)
                        && Firm::moduleList.find(e.id)->power && !Firm::moduleList.find(e.id)->formNames.isEmpty()) {
                        tabArea = a;
                        tabId = e.id;
                    }
        QVERIFY2(tabId, "the firm has no module of the menu");
        const QString name = Firm::moduleList.find(tabId)->name.value_or("");
        menu->showMenu(tabArea);
        QTRY_VERIFY(menuPanelOpened(menu)); // a press while it grows lands outside it
        ExIconButton *entry = nullptr;
        for (auto *e : menu->openPanel()->findChildren<ExIconButton *>("moduleEntry"))
            if (e->property("moduleId").toInt() == tabId)
                entry = e;
        QVERIFY(entry);
        press(entry);
        QTRY_COMPARE(tabs()->tabText(tabs()->currentIndex()), name);
        // Opening a module closes the panel, so each later case has to show the menu again.
        QVERIFY(!menu->openPanel());

        // no right: told, nothing opens; a long press does nothing
        ToastRecorder toasts;
        // A copy is changed and put back under the same id, which replaces the firm's entry while
        // everything but the right stays as it was.
        ModuleData refused = *Firm::moduleList.find(tabId);
        refused.power = false;
        Firm::moduleList.insert(tabId, refused);
        // Removes the tab opened above. Home alone in the later comparison then proves that the
        // refused press opened nothing.
        tabs()->removeTab(tabs()->currentIndex());
        menu->showMenu(tabArea);
        QTRY_VERIFY(menuPanelOpened(menu)); // a press while it grows lands outside it
        // The earlier button belonged to the panel that has closed, so the entry is looked up in
        // the new one.
        for (auto *e : menu->openPanel()->findChildren<ExIconButton *>("moduleEntry"))
            if (e->property("moduleId").toInt() == tabId)
                entry = e;
        press(entry);
        QTRY_VERIFY(toasts.texts().contains("你没有权限进入此模块！"));
        QCOMPARE(tabTexts(), QStringList{"首页  "});

        // no form: "功能暂未开放", the panel stays
        ModuleData closed = refused;
        // The right is given back and the form names are emptied, so this press can fail for the
        // missing form alone.
        closed.power = true;
        closed.formNames.clear();
        Firm::moduleList.insert(tabId, closed);
        menu->showMenu(tabArea);
        QTRY_VERIFY(menuPanelOpened(menu)); // a press while it grows lands outside it
        for (auto *e : menu->openPanel()->findChildren<ExIconButton *>("moduleEntry"))
            if (e->property("moduleId").toInt() == tabId)
                entry = e;
        // Drops the message about the missing right, as the next comparison expects exactly one
        // text.
        toasts.shown.clear();
        press(entry);
        QCOMPARE(toasts.texts(), QStringList{"功能暂未开放"});
        QVERIFY(menu->openPanel());
    }

    void longPressOffersOftenUsed() {
        QVERIFY(signIn());
        LeftMenuWidget *menu = mainForm()->leftMenu();
        // menuText builds a parentless entry: the test owns what it asks for.
        std::unique_ptr<QWidget> entry;
        int id = 0;
        // Looks for a module that is allowed and not yet often-used. The id is tested before it is
        // read, and the assignment inside the condition takes ownership of each entry as it is
        // built; a null entry sends the loop on to the next module.
        for (const auto &m : Firm::moduleList.values())
            if (m.power && !m.sortId && m.id && (entry = std::unique_ptr<QWidget>(menu->menuText(*m.id, false)))) {
                id = *m.id;
                break;
            }
        QVERIFY2(id, "no module that could become often-used");
        auto *b = qobject_cast<ExIconButton *>(entry.get());
        QVERIFY(b && b->args().onLongPress);
        // The long-press handler is called directly, which spares the test from holding the mouse
        // button down.
        b->args().onLongPress();
        const QString name = Firm::moduleList.find(id)->name.value_or("");
        QVERIFY(waitForDialogWith("确认将" + name + "添加到首页常用模块？"));
        answerTop("确定");
        // Polled because the request goes out after the dialog is answered. The body must name the
        // module that was offered.
        QTRY_COMPARE(requestsTo(*sb, "sys/module/to_often").size(), 1);
        const auto body = requestsTo(*sb, "sys/module/to_often").last().jsonBody();
        QVERIFY(body["module_id"] == id && body["often"] == true);
    }

    void billEntriesOpenTheBillCentre() {
        QVERIFY(signIn());
        LeftMenuWidget *menu = mainForm()->leftMenu();
        const int billArea = 7;
        menu->showMenu(billArea);
        QList<ExIconButton *> entries = menu->openPanel()->findChildren<ExIconButton *>("billEntry");
        QCOMPARE(entries.size(), 15);
        QCOMPARE(login_parts::buttonText(entries.first()), QString("全部"));
        // the names of one column start at one edge, short or long
        QMap<int, QSet<int>> textStarts;
        for (ExIconButton *e : entries) {
            QTRY_VERIFY(e->textWidget() && e->textWidget()->isVisible());
            // Groups the text positions by the left edge of their entry, that is by column.
            // Entries at x 10 with texts at 24 and 24 give the set {24}; a text at 26 would make
            // it two values and fail the check below.
            textStarts[e->mapTo(menu->openPanel(), QPoint()).x()] << e->textWidget()->mapTo(menu->openPanel(), QPoint()).x();
        }
        QCOMPARE(textStarts.size(), 3);
        for (const QSet<int> &starts : textStarts)
            QCOMPARE(starts.size(), 1);
        // Shows the menu again on each call, since pressing an entry may have closed the panel.
        // Null when no entry has the type.
        auto entryOf = [&](int type) -> ExIconButton * {
            menu->showMenu(billArea);
            for (auto *e : menu->openPanel()->findChildren<ExIconButton *>("billEntry"))
                if (e->property("typeId").toInt() == type)
                    return e;
            return nullptr;
        };
        press(entryOf(1));
        // Two tabs are home and the bill centre.
        QTRY_COMPARE(tabs()->count(), 2);
        press(entryOf(4));
        // The lambda is called in place, so every poll looks at the current page afresh. The cast
        // gives null for other pages, which counts as not yet there.
        QTRY_VERIFY([&] {
            auto *p = qobject_cast<BillListForm *>(tabs()->page(tabs()->currentIndex()));
            return p && p->formArgs().typeIdList == QList<int>{4};
        }());
        QCOMPARE(tabs()->count(), 2); // one bill-centre tab, showing the second type
    }

    void floatingScreensHaveAWayBack_data() {
        QTest::addColumn<int>("module");
        // Each module is a row of its own, named by its id, so it signs in afresh and fails on its
        // own.
        for (int id : {705, 706, 707, 708, 709, 714, 715, 601, 603, 604, 605})
            QTest::addRow("%d", id) << id;
    }
    // Every screen the menu opens in a floating window shows a close button
    // that closes it, and Esc, sent to whatever has the focus, closes it too.
    void floatingScreensHaveAWayBack() {
        QFETCH(int, module);
        QVERIFY(signIn());
        QVERIFY(Firm::moduleList.contains(module));
        const QString route = ModuleIcon::routeName(*Firm::moduleList.find(module), true);
        // A route that is already closing does not count, so the second round cannot take the
        // first round's window for its own.
        const auto opened = [&]() -> QWidget * {
            ModalRoute *top = ModalRoute::top();
            return top && !top->isClosed() ? top->findChild<QWidget *>(route) : nullptr;
        };
        for (const char *way : {"button", "Esc"}) {
            pressMenuEntry(module);
            QTRY_VERIFY_WITH_TIMEOUT(opened() && opened()->isVisible(), 20000);
            // Watches the route without owning it: the pointer turns null if closing deletes the
            // window. It hides the route name of the outer scope, which opened() still uses.
            QPointer<ModalRoute> route(ModalRoute::top());
            QWidget *screen = opened();
            if (QString(way) == "button") {
                // A screen names its close button in one of two ways, and a hidden one is passed
                // over.
                const auto shownClose = [screen]() -> QWidget * {
                    for (auto *c : screen->findChildren<QWidget *>())
                        if ((c->objectName() == "floatingClose" || c->objectName() == "helpClose") && c->isVisible())
                            return c;
                    return nullptr;
                };
                QTRY_VERIFY2(shownClose(), qPrintable(screen->objectName()));
                QWidget *close = shownClose();
                // Laid out inside the window, where the user sees it.
                QTRY_VERIFY(QRect(QPoint(), screen->size()).contains(QRect(close->mapTo(screen, QPoint()), close->size())));
                drive::press(close);
            } else {
                // The focus widget is null while no window of the program is active, and the Esc
                // key needs one to go to.
                QApplication::setActiveWindow(mainForm()->window());
                QTRY_VERIFY(QApplication::focusWidget() && route->isAncestorOf(QApplication::focusWidget()));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }
            // Deleted or marked as closed both count, so it does not matter which of them comes
            // first.
            QTRY_VERIFY_WITH_TIMEOUT(!route || route->isClosed(), 20000);
            // Esc must close the floating window and leave the main window below it open.
            QVERIFY(mainForm());
        }
    }

    // The sales totals of the menu are headed as the menu names them.
    void salesTotalsHeadedAsTheMenu() {
        QVERIFY(signIn());
        pressMenuEntry(314);
        const QString name = Firm::moduleList.find(314)->name.value_or("");
        QCOMPARE(name, QString("销售统计"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs()->tabText(tabs()->currentIndex()), name, 20000);
        QWidget *page = tabs()->page(tabs()->currentIndex());
        // The heading inside the page is checked apart from the tab's title, since the two could
        // differ.
        QVERIFY(drive::shows(page, name));
        QVERIFY(!drive::shows(page, "汇总统计"));
    }

    void moneyBillModulesOpenTheirForms_data() {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("way");
        // Pairs a menu module with the bill type its editor must show. Four pairs and three ways
        // in give twelve rows, with names such as "13 by menu".
        const struct { int module, typeId; } modules[] = {{203, 13}, {305, 14}, {505, 15}, {506, 16}};
        for (const auto &m : modules)
            for (const char *way : {"menu", "icon", "search"})
                QTest::addRow("%d by %s", m.typeId, way) << m.module << m.typeId << QString::fromLatin1(way);
    }
    // Every way into a money or expense module opens its editor, never the stand-in.
    void moneyBillModulesOpenTheirForms() {
        QFETCH(int, module);
        QFETCH(int, typeId);
        QFETCH(QString, way);
        QVERIFY(signIn());
        QVERIFY(Firm::moduleList.contains(module));
        const QString name = Firm::moduleList.find(module)->name.value_or("");
        if (way == "menu") {
            pressMenuEntry(module);
        } else if (way == "icon") {
            auto *icon = new ModuleIcon({.id = module}, mainForm());
            icon->show();
            press(icon->button());
        } else {
            // Searches for the module by its name and picks the row from the results.
            press(mainForm()->findChild<QWidget *>(QStringLiteral("searchButton")));
            auto *search = waitForForm<HomeSearchPage>();
            QVERIFY(search);
            typeInto(search->field(), name);
            TapBox *hit = nullptr;
            // Results arrive later and the list has widgets just for the rows it has built, so
            // each poll goes through the built rows again. The group property keeps out hits of
            // other kinds that have the same name.
            QTRY_VERIFY_WITH_TIMEOUT([&] {
                for (int r : search->list()->builtRows())
                    if (auto *row = qobject_cast<TapBox *>(search->list()->rowWidget(r));
                        row && row->property("group").toString() == "功能模块"
                        && row->findChild<SuperRichText *>()->shownText() == name)
                        hit = row;
                return hit != nullptr;
            }(), 20000);
            press(hit);
        }
        // All three ways meet here: the current tab must carry the module's name.
        QTRY_COMPARE_WITH_TIMEOUT(tabs()->tabText(tabs()->currentIndex()), name, 20000);
        QWidget *page = tabs()->page(tabs()->currentIndex());
        QVERIFY(!qobject_cast<PreparingPage *>(page));
        // The cast to the common base covers both kinds of editor. On failure the message gives
        // the class of the page that opened instead.
        auto *form = qobject_cast<BillFormState *>(page);
        QVERIFY2(form, page ? page->metaObject()->className() : "no page");
        // Types 13 and 14 use the money form, 15 and 16 the expense form.
        QCOMPARE(form->objectName(), QString(typeId <= 14 ? "MoneyBillForm" : "ExpenseBillForm"));
        QCOMPARE(form->formArgs().typeId, typeId);
        // Its bill is loaded and it shows its own type's name.
        QTRY_COMPARE_WITH_TIMEOUT(form->bm.typeId, typeId, 20000);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
KELVO_TEST_CLASS(TestMainForm);
#include "tst_main_form.moc"
