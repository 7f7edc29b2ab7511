/*
 * Opens the phone app over a sandbox and grabs its screens to PNG files, once for each look that
 * gallery::addLooks() supplies. A fresh sandbox is built and the device forgotten before a test
 * creates its PhoneApp; afterwards the sandbox goes and the light theme comes back. Each test sets
 * the theme first, then builds the app, walks to a screen, lets it settle and calls save(). The
 * pictures are for people to look at: the checks ask that they are not blank, and none compares
 * them with a reference picture.
 */
#include "pages/home/page_view/home_page_views.h"
#include "pages/login/sms_code_page.h"
#include "phone/phone_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/firm.h"
#include "widgets/layout/page_view.h"
#include "widgets/layout/side_drawer_host.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/vanto/module_icon.h"
#include "network/dio_utils.h"

#include <QDir>
#include <QTest>

using namespace phonetest;

// Pictures of the phone layout at 390 × 844 in both looks, under /tmp/shots/phone.
class TestPhoneShots : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;

    // A blank grab fails before the file is written, so it never replaces an earlier picture. A
    // failed check returns from this helper, not from the test that called it.
    static void save(QWidget *w, const QString &name) {
        QDir().mkpath(QStringLiteral("/tmp/shots/phone"));
        const QImage img = w->grab().toImage();
        QVERIFY2(gallery::notBlank(img), qPrintable(name));
        QVERIFY(img.save(QStringLiteral("/tmp/shots/phone/") + name + ".png"));
    }

private Q_SLOTS:
    void init() {
        sb = std::make_unique<TestSandbox>();
        forgetDevice();
    }
    void cleanup() {
        sb.reset();
        // The theme provider is shared by the whole process, so a dark run would otherwise carry
        // over into the next test.
        ThemeProvider::inst().setTheme(ThemeMode::light);
    }

    void loginPages_data() { gallery::addLooks(); }
    void loginPages() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        PhoneApp app({.showGuide = true});
        QVERIFY(waitForDialogWith(QString::fromUtf8(LoginPage::kNoticeTitle)));
        QTest::qWait(250);
        save(app.app.get(), "login_notice_" + look);
        // The notice stands in front of the login form. The account is typed once started() has
        // reached 1, that is, after the notice is accepted.
        press(buttonNamed(ModalRoute::top(), QStringLiteral("同意并继续")));
        QTRY_COMPARE(app.login()->started(), 1);
        typeInto(app.login()->accountEditor(), demo::admin);
        QTRY_COMPARE(app.login()->buttonText(), QStringLiteral("登录"));
        save(app.app.get(), "login_form_" + look);
        auto opening = Routes::inst().to(new SmsCodePage(demo::admin, QStringLiteral("login"), true));
        QTRY_VERIFY(app.page<SmsCodePage>() && app.page<SmsCodePage>()->isVisible());
        QTest::qWait(100);
        save(app.app.get(), "code_page_" + look);
        Routes::inst().back();
    }

    void homeFrame_data() { gallery::addLooks(); }
    void homeFrame() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        PhoneApp app;
        HomeNavigator *home = app.signIn();
        QVERIFY(home);
        QVERIFY(QCoro::waitFor(Firm::saveBlockList({102, 101, 202, 211})));
        auto *top = home->homePage()->findChild<TopPageView *>();
        QCoro::waitFor(top->loadHomeBlock());
        QTest::qWait(800);
        const QStringList views{"top", "goods", "purchase", "stock", "sale", "finance"};
        // The names must stand in page order, as i both picks the page and names the file: i = 3
        // goes to page 3 and saves view_stock_light.png in the light look. Page 5 gets 600 ms to
        // settle, the others 150.
        for (int i = 0; i < views.size(); ++i) {
            home->homePage()->pageView()->goTo(i, false);
            QTest::qWait(i == 5 ? 600 : 150);
            save(app.app.get(), "view_" + views[i] + "_" + look);
        }
        home->homePage()->pageView()->goTo(0, false);
        press(home->tabButton(3));
        QTest::qWait(150);
        save(app.app.get(), "statistics_" + look);
        press(home->tabButton(4));
        QTest::qWait(150);
        save(app.app.get(), "firm_page_" + look);
        press(home->tabButton(0));
        HomePage::showDrawer();
        QTRY_COMPARE(home->drawerHost()->progress(), 1.0);
        QTest::qWait(50);
        save(app.app.get(), "drawer_" + look);
    }

    // The mall's three designers, each opened from its icon on the mall tab.
    void mallDesigners_data() { gallery::addLooks(); }
    void mallDesigners() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        PhoneApp app;
        HomeNavigator *home = app.signIn();
        QVERIFY(home);
        press(home->tabButton(2));
        QTRY_COMPARE(home->tabView()->currentPage(), 2);
        QWidget *mall = home->tabView()->page(2);
        const QList<QPair<QString, QString>> designers{{"首页设计", "mall_home_design"},
                                                       {"分类页设计", "mall_selection_design"},
                                                       {"商品页设计", "mall_goods_design"}};
        for (const auto &[name, file] : designers) {
            ExIconButton *icon = nullptr;
            // The icons are looked up anew on every poll, so one that appears late is still found.
            QTRY_VERIFY([&] {
                for (ModuleIcon *m : mall->findChildren<ModuleIcon *>())
                    if (m->button() && drive::shows(m, name))
                        icon = m->button();
                return icon != nullptr;
            }());
            press(icon);
            QTRY_VERIFY(ModalRoute::top() && !ModalRoute::top()->isClosed() && ModalRoute::top()->page()->isVisible());
            // With no call pending the page has its data, and the picture does not catch it half
            // loaded.
            QTRY_COMPARE(DioUtils::pendingCalls(), 0);
            QCOMPARE(app.app->size(), QSize(390, 844));
            QTRY_VERIFY(gallery::notBlank(app.app->grab().toImage())); // painted
            save(app.app.get(), file + "_" + look);
            // The route may be deleted once Escape closes it. The guarded pointer then turns null,
            // which counts as closed just as isClosed() does.
            QPointer<ModalRoute> route(ModalRoute::top());
            QTest::keyClick(route, Qt::Key_Escape);
            QTRY_VERIFY(!route || route->isClosed());
        }
    }
};

KELVO_TEST_CLASS(TestPhoneShots);
#include "tst_phone_shots.moc"
