/*
 * Drives the application's own window through sign-in, once in each look, and writes a PNG at each
 * stop: the login form, the trade selection, the main window, its left-menu panels and the
 * collapsed menu. Both passes share the sandbox made in initTestCase, but each forgets the device,
 * sets the theme and builds a fresh MyApp. The steps within a pass depend on their order, because
 * every picture shows whatever the previous action led to.
 */
#include "app/my_app.h"
#include "form_helpers.h"
#include "forms/home/left_menu_widget.h"
#include "forms/home/main_form.h"
#include "forms/home/select_trade_form.h"
#include "forms/login/login_form.h"
#include "login_fixture.h"
#include "support/test_registry.h"
#include "util/theme.h"
#include "widgets/button/logo_button.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/routes.h"
#include "widgets/shell/theme_provider.h"

#include <QDir>
#include <QStackedWidget>
#include <QTest>
#include <memory>

// The login card and the main window after signing in against the sandbox, in
// the light and the dark look, as PNG files under the build folder.
class TestShellShots : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;

    // mkpath also succeeds when the folder is already there, so this can run again for every
    // picture.
    static QString dir() {
        const QString d = QCoreApplication::applicationDirPath() + "/../gallery";
        QDir().mkpath(d);
        return d;
    }
    // Null until a navigator exists. qobject_cast passes null through, so the QTRY checks can poll
    // this from the first moment.
    static QWidget *screen() { return Routes::navigator() ? Routes::navigator()->currentWidget() : nullptr; }
    static void save(QWidget *w, const QString &name) {
        QTest::qWait(400); // fades and slides
        // The look is already part of the name, so "login_form" + "_dark" becomes
        // login_form_dark.png. A failed QVERIFY marks the test as failed but returns only from
        // this helper.
        QVERIFY(w->grab().toImage().save(dir() + "/" + name + ".png"));
    }

private Q_SLOTS:
    void initTestCase() {
        QCoro::waitFor(ENV::initEnvironment());
        sb = std::make_unique<TestSandbox>();
    }
    void cleanupTestCase() {
        // The dark pass runs last and leaves 2 in the setting, so the light value is put back
        // here.
        SpUtil::putInt("sysThemeMode", 1);
        ENV::resetDarkValue();
    }

    void loginAndMainWindow() {
        for (bool dark : {false, true}) {
            forgetDevice();
            SpUtil::putInt("sysThemeMode", dark ? 2 : 1);
            ENV::resetDarkValue();
            const QString look = dark ? "_dark" : "_light";
            auto app = std::make_unique<MyApp>();
            app->resize(1280, 800);
            app->show();
            QVERIFY(QTest::qWaitForWindowExposed(app.get(), kelvo::test::kPatienceMs));
            QTRY_VERIFY(qobject_cast<LoginForm *>(screen()));
            auto *login = qobject_cast<LoginForm *>(screen());
            save(app.get(), "login_form" + look);
            press(login->demoButton());
            auto *trade = waitForForm<SelectTradeForm>();
            QVERIFY(trade);
            QTRY_VERIFY(trade->tradeButtons().size() > 1);
            save(app.get(), "select_trade" + look);
            press(trade->closeButton());
            QTRY_VERIFY(!waitForForm<SelectTradeForm>(0));

            clearEditor(login->accountEditor());
            typeInto(login->accountEditor(), demo::admin);
            QTRY_COMPARE(login->mode(), int(LoginForm::passwordLogin));
            typeInto(login->passwordEditor(), demo::adminPassword);
            QTest::keyClick(login->passwordEditor()->field(), Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainForm *>(screen()), kelvo::test::kPatienceMs);
            auto *main = qobject_cast<MainForm *>(screen());
            main->ensureBuilt();
            // A firm without a logo button or picture skips the wait. Otherwise the picture must
            // be in before the window is grabbed.
            if (auto *logo = main->findChild<LogoButton *>("firmLogo"); logo && logo->picture())
                QTRY_COMPARE(logo->picture()->shown(), LoadImage::Shown::picture);
            save(app.get(), "main_window" + look);

            // every panel of the left menu, with the firm's modules where the menu puts them
            for (int panel = 0; panel < main->leftMenu()->menuButtons().size(); ++panel) {
                main->leftMenu()->showMenu(panel);
                QTRY_VERIFY(main->leftMenu()->openPanel());
                save(app.get(), QStringLiteral("main_window_menu%1").arg(panel + 1) + look);
                main->leftMenu()->closeMenu();
                // The old panel has to be gone first, or the next round's openPanel() check could
                // pass on it.
                QTRY_VERIFY(!main->leftMenu()->openPanel());
            }
            main->leftMenu()->toggle();
            save(app.get(), "main_window_collapsed" + look);
            app.reset();
            // One turn of the event loop lets deferred deletions run before the next window is
            // built.
            QTest::qWait(0);
        }
    }
};

KELVO_TEST_CLASS(TestShellShots);
#include "tst_shell_shots.moc"
