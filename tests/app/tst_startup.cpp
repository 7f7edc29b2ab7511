/*
 * Runs the program's start inside the test process and checks what comes out of it: the
 * environment, the device identity, the first window and its look, toasts, a restart, focus on
 * pads and the list of files to read ahead. The environment is set up once before the tests, and
 * those that need a window build their own MyApp on top of it. Stored settings, the ENV flags and
 * the device map are shared by the whole process, so a value changed in one test is seen by the
 * next unless it is put back.
 */
#include "app/my_app.h"
#include "forms/login/login_form.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "start/start_files.h"
#include "util/device_utils.h"
#include "util/env.h"
#include "util/sp_util.h"
#include "widgets/keyboard_dismiss_tap.h"
#include "widgets/restart_widget.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/shell/toast_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUuid>

// The toasts on screen that read `text`.
static int toastsReading(MyApp &app, const QString &text) {
    int n = 0;
    for (QWidget *t : app.toastHost()->toasts()) {
        // findChildren() gives only descendants, so the toast itself is added in front in case it
        // is the label. The count goes up per matching view, so a toast holding the text in two
        // labels counts as 2.
        QList<QWidget *> views = t->findChildren<QWidget *>();
        views.prepend(t);
        for (QWidget *v : views) {
            if (auto *l = qobject_cast<QLabel *>(v))
                n += l->text() == text;
            else if (auto *r = qobject_cast<SuperRichText *>(v))
                n += r->text() == text;
        }
    }
    return n;
}

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the other slots. waitFor() runs the event loop until the coroutine
    // is done, so the settings store is open when they start.
    void initTestCase() { QCoro::waitFor(ENV::initEnvironment()); }

    void environment() {
        QVERIFY(ENV::isDesktopApp);
        QVERIFY(SpUtil::isOpen());
        QCOMPARE(ENV::packageInfo.version, QString("3.0.0"));
        QVERIFY(!ENV::tempDir.isEmpty());
        // The folder is polled for, and its path is read only once it is reported to be there.
        QTRY_VERIFY(ENV::hasTempImageDir());
        QCOMPARE(ENV::tempImageDir(), ENV::tempDir + "/media/");
        QVERIFY(QDir(ENV::tempImageDir()).exists());
    }

    // Three init() calls stand for three runs: nothing stored, a whole map stored, and only the id
    // stored. Removing both keys first forces the first call to make a new id.
    void deviceMapIsReusedAndIdKept() {
        SpUtil::remove("device");
        SpUtil::remove("deviceId");
        QCoro::waitFor(DeviceUtils::init());
        const QString id = QString::fromStdString(DeviceUtils::deviceMap()["deviceId"].get<std::string>());
        QVERIFY(!QUuid::fromString(id).isNull());
        QCOMPARE(QUuid::fromString(id).version(), QUuid::Random);
        // The id is also kept under a key of its own, which is how it outlives the removal of
        // "device" further down.
        QCOMPARE(SpUtil::getString("deviceId").value(), id);

        // the login stores the whole map; a later run takes it as it is
        SpUtil::putObject("device", nlohmann::ordered_json{{"deviceId", id.toStdString()}, {"osVer", "stored-os"}});
        QCoro::waitFor(DeviceUtils::init());
        QCOMPARE(DeviceUtils::deviceMap()["osVer"].get<std::string>(), std::string("stored-os"));

        // without the stored map it is built again, with the same id
        SpUtil::remove("device");
        QCoro::waitFor(DeviceUtils::init());
        QCOMPARE(QString::fromStdString(DeviceUtils::deviceMap()["deviceId"].get<std::string>()), id);
        // "stored-os" came only from the removed map, so a leftover osVer would mean init() had
        // kept the old map in memory.
        QVERIFY(!DeviceUtils::deviceMap().contains("osVer"));
        QVERIFY(!DeviceUtils::isPad());
    }

    void tabletRule() {
        // The sizes fit a limit on the shorter side, which must exceed 600: 600x900 fails, 601x900
        // passes, and 1000x700 passes lying down because its shorter side is 700.
        QVERIFY(!DeviceUtils::isTabletSize({600, 900}));
        QVERIFY(DeviceUtils::isTabletSize({601, 900}));
        QVERIFY(DeviceUtils::isTabletSize({1000, 700}));
    }

    void rootViewShowsLoginFormAndTitle() {
        MyApp app;
        app.resize(900, 600);
        app.show();
        QCOMPARE(app.windowTitle(), QString("Kelvo进销存ERP管理软件"));
        QVERIFY(app.shell());
        QVERIFY(qobject_cast<LoginForm *>(app.shell()->navigator()->currentWidget()));
        auto *login = qobject_cast<LoginForm *>(app.shell()->navigator()->currentWidget());
        // The form's content is asked for explicitly, so that the label lookup does not depend on
        // when the form would build itself.
        login->ensureBuilt();
        auto *title = login->findChild<QLabel *>("windowTitle");
        QVERIFY(title && title->text() == " 登录系统");
    }

    // The look the user chose is the first screen's: the login window is built dark,
    // not light and recoloured later.
    void firstScreenInTheStoredLook_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << 1 << false;
        QTest::newRow("dark") << 2 << true;
    }
    void firstScreenInTheStoredLook() {
        QFETCH(int, mode);
        QFETCH(bool, dark);
        const qint64 before = SpUtil::getInt(QStringLiteral("sysThemeMode")).value_or(0);
        // A guard, because a failed check returns from the slot early and the chosen look would
        // otherwise stay for later tests. The setting goes back before the dark flag is reset.
        auto restore = qScopeGuard([before] {
            SpUtil::putInt(QStringLiteral("sysThemeMode"), before);
            ENV::resetDarkValue();
        });
        SpUtil::putInt(QStringLiteral("sysThemeMode"), mode);
        // The flag starts out opposite to the stored mode. In the dark row it is false while the
        // mode is 2, so a start that trusted the flag would draw a light card and fail.
        ENV::isDark = !dark; // as the last session left it
        MyApp app;
        app.resize(900, 600);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto *login = qobject_cast<LoginForm *>(app.shell()->navigator()->currentWidget());
        QVERIFY(login);
        login->ensureBuilt();
        auto *card = login->findChild<QWidget *>(QStringLiteral("loginCard"));
        QVERIFY(card);
        // the card's head, above its fields
        const QImage shot = card->grab(QRect(20, 10, card->width() - 40, card->height() / 4)).toImage();
        // Averages the grey value (0 black, 255 white) of every third pixel in both directions, so
        // a little text in the sample hardly matters. Means from 100 to 200 fail in both rows.
        double light = 0;
        int n = 0;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3, ++n)
                light += qGray(shot.pixel(x, y));
        light /= n;
        QVERIFY2(dark ? light < 100 : light > 200, qPrintable(QString::number(light)));
    }

    void toastsStandAtTheCentreAndCancel() {
        MyApp app;
        app.resize(800, 600);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app, kelvo::test::kPatienceMs));
        ToastHost *host = app.toastHost();
        Toast::show(QString()); // null text: nothing
        QVERIFY(host->toasts().isEmpty());
        Toast::show("保存成功");
        Toast::show("第二条");
        QCOMPARE(host->toasts().size(), 2);
        for (QWidget *t : host->toasts()) {
            QVERIFY(t->isVisible());
            // One pixel is allowed for integer rounding: a toast 100 wide at x = 350 in the 800
            // wide window ends at 449, and QRect::center() gives 399, not 400.
            QVERIFY(qAbs(t->geometry().center().x() - app.width() / 2) <= 1);
        }
        // the two stand one above the other around the middle
        const QRect a = host->toasts()[0]->geometry(), b = host->toasts()[1]->geometry();
        QVERIFY(!a.intersects(b));
        // With two toasts neither is centred by itself, so the middle of the pair is compared with
        // the window's.
        QVERIFY(qAbs((a.top() + b.bottom()) / 2 - app.height() / 2) <= 2);
        QVERIFY(host->testAttribute(Qt::WA_TransparentForMouseEvents));

        // a ready view in the toast layer (the loading box) goes with the rest
        host->showWidget(new QLabel("加载中"), 1000000);
        // The very long time keeps this view from expiring by itself, so it is cancelToast() that
        // empties the layer.
        QCOMPARE(host->toasts().size(), 3);
        Toast::cancelToast();
        QVERIFY(host->toasts().isEmpty());
        Toast::cancelToast(); // nothing on screen: nothing happens
    }

    void toastDefaultsFollowTheLayout() {
        ToastRecorder rec;
        Toast::show("保存成功");
        // The flag is set back before the first check: a failing QCOMPARE leaves the slot at once
        // and would hand the phone layout to the tests after it.
        ENV::isDesktopApp = false;
        Toast::show("手机");
        ENV::isDesktopApp = true;
        Toast::show("顶部", {.duration = 5000, .position = ToastPosition::top()});
        QCOMPARE(rec.shown.size(), 3);
        QCOMPARE(rec.shown[0].durationMs, 2500);
        QVERIFY(rec.shown[0].position == ToastPosition::center());
        QVERIFY(rec.shown[1].position == ToastPosition::bottom());
        QCOMPARE(rec.shown[1].position.offset, -30);
        QCOMPARE(rec.shown[2].durationMs, 5000);
    }

    void toastExpires() {
        MyApp app;
        app.show();
        Toast::show("短", {.duration = 50});
        // No event loop runs between showing and counting, so a timer cannot have removed the
        // toast yet.
        QCOMPARE(toastsReading(app, "短"), 1);
        // (the login card's device report may add a toast of its own meanwhile)
        QTRY_COMPARE(toastsReading(app, "短"), 0);
    }

    void restartRebuildsOnceAndReadsFontScale() {
        SpUtil::putDouble("fontScaleFactor", 1);
        MyApp app;
        app.show();
        QCOMPARE(ENV::fontScaleFactor, 1.0);
        // QPointer turns null when the shell is destroyed, which is how the test later sees that
        // the old one is gone. The font size is copied now for the same reason.
        QPointer<AppShell> oldShell = app.shell();
        const qreal baseSize = oldShell->font().pointSizeF();
        Toast::show("重启前");

        SpUtil::putDouble("fontScaleFactor", 1.25);
        RestartWidget *restart = app.restartWidget();
        const int gen = restart->generation();
        // One request comes from a page inside the shell and one from the shell itself, with no
        // return to the event loop between them, so both are made before a deferred rebuild can
        // run.
        RestartWidget::restartApp(oldShell->navigator()->currentWidget());
        RestartWidget::restartApp(oldShell);
        QTRY_COMPARE(restart->generation(), gen + 1);
        // The comparison above passes as soon as the first rebuild is counted. The wait gives a
        // second one time to show up before the count is read again.
        QTest::qWait(20);
        QTRY_COMPARE(restart->generation(), gen + 1); // two requests, one rebuild
        QVERIFY(oldShell.isNull());
        QVERIFY(app.shell());
        QCOMPARE(ENV::fontScaleFactor, 1.25);
        // The new shell's font must be scaled from the original size: 10 points would become 12.5.
        QVERIFY(qAbs(app.shell()->font().pointSizeF() - baseSize * 1.25) < 0.01);
        // the toast survived (the new login form may add its own about the device report)
        QCOMPARE(toastsReading(app, "重启前"), 1);
        Toast::cancelToast();
        SpUtil::putDouble("fontScaleFactor", 1);
    }

    void keyboardDismissOnlyOnPads() {
        auto *content = new QWidget;
        auto *edit = new QLineEdit(content);
        auto *blank = new QWidget(content);
        edit->setGeometry(0, 0, 100, 30);
        blank->setGeometry(0, 40, 100, 100);
        KeyboardDismissTap tap(content);
        tap.resize(200, 200);
        tap.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tap, kelvo::test::kPatienceMs));
        // hasFocus() is true only in the active window, and activation arrives through the event
        // loop, hence the retry below.
        tap.activateWindow();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());

        DeviceUtils::deviceMap()["pad"] = false;
        drive::click(blank, Qt::LeftButton);
        QVERIFY(edit->hasFocus()); // a desktop keeps the field focused

        DeviceUtils::deviceMap()["pad"] = true;
        drive::click(edit, Qt::LeftButton);
        QVERIFY(edit->hasFocus()); // the field takes its own press
        // A plain QWidget takes no focus when clicked, so the field can lose it here only through
        // the surrounding tap widget.
        drive::click(blank, Qt::LeftButton);
        QVERIFY(!edit->hasFocus());
        // The device map outlives this test, so the key is taken out again.
        DeviceUtils::deviceMap().erase("pad");
    }

    // The parts of files this start touched, for the next start to read ahead:
    // the program's head first, the libraries before the program's rest, each
    // line a part of a file that is there; no list, nothing to read.
    void startFilesRememberedInTheOrderNeeded() {
        QTemporaryDir cache;
        const QByteArray saved = qgetenv("XDG_CACHE_HOME");
        // Points the cache at an empty folder, so the first prefetch() finds no list and the
        // user's own cache is not touched.
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", saved); });
        QVERIFY(!StartFiles::prefetch(true));

        StartFiles::remember();
        QFile file(cache.path() + "/kelvo/start-files");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        // Symbolic links are resolved and the name is encoded to bytes, so it can be compared
        // directly with the paths in the list.
        const QByteArray self = QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
        QVERIFY2(lines.first().startsWith(self + "\t0\t"), lines.first().constData());
        // Index of the first line for each, with -1 meaning not seen.
        qsizetype qtCore = -1, selfRest = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QList<QByteArray> f = lines[i].split('\t');
            QCOMPARE(f.size(), 3);
            const QFileInfo info(QFile::decodeName(f[0]));
            QVERIFY2(info.isFile(), f[0].constData());
            const qint64 offset = f[1].toLongLong(), length = f[2].toLongLong();
            QVERIFY(length > 0);
            // Each part starts on a multiple of 4096: 8192 passes, 5000 does not.
            QCOMPARE(offset % 4096, 0);
            QVERIFY2(offset < info.size(), lines[i].constData());
            if (qtCore < 0 && f[0].contains("libQt6Core.so"))
                qtCore = i;
            if (selfRest < 0 && i > 0 && f[0] == self)
                selfRest = i;
        }
        QVERIFY(qtCore > 0);
        // The program may have no second part in the list; selfRest is then still -1 and there is
        // no order to check. With QtCore at 1 and the rest at 5, 1 < 5 holds.
        if (selfRest > 0)
            QVERIFY(qtCore < selfRest);
        QVERIFY(StartFiles::prefetch(true));
    }
};

// The .moc include that follows supplies the meta-object of a Q_OBJECT class declared in a .cpp,
// and has to come after the class.
KELVO_TEST_CLASS(TestStartup);
#include "tst_startup.moc"
