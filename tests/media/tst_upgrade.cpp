/*
 * Runs UpgradeUtil against the sandbox server and its file storage, from the version request to
 * the start of the installer. A test queues a version record, checkAppUpgrade() stores it in
 * versionData and may open the dialog on Screen's window, and a press on the button or a direct
 * updateAction() downloads the file and hands its path to the opener. The platform, versionData,
 * the opener, the "upgradeTips" setting and the documents folder are shared by all tests, so
 * init() and cleanup() reset them.
 */
#include "media_fixture.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/env.h"
#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/upgrade_util.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/dialog/update_dialog.h"
#include "widgets/media/widget_ui_presenter.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace mediatest;

namespace {

// The main window the dialog opens over, with the real presenters installed.
struct Screen {
    // The window must be registered with DialogHost before a check runs, as the dialog opens over
    // it. Leftover routes are deleted in the destructor body, while this member still exists.
    QWidget window;
    Screen() {
        window.resize(1600, 900);
        window.show();
        DialogHost::setWindow(&window);
        WidgetUiPresenter::install();
    }
    ~Screen() {
        for (ModalRoute *r : ModalRoute::stack())
            delete r;
        DialogHost::setWindow(nullptr);
    }
    // The update dialog on screen, if any.
    UpdateWidget *dialog() const {
        // A closed route can still be on the stack for a while, so it is skipped here and in
        // dialogs(); otherwise a dismissed dialog would count as showing.
        for (ModalRoute *r : ModalRoute::stack())
            if (auto *w = qobject_cast<UpdateWidget *>(r->page()); w && !r->isClosed())
                return w;
        return nullptr;
    }
    int dialogs() const {
        int n = 0;
        for (ModalRoute *r : ModalRoute::stack())
            n += qobject_cast<UpdateWidget *>(r->page()) && !r->isClosed();
        return n;
    }
};

// The answer serves one request, so it has to be queued again before each check that needs it.
// Without one the sandbox gives its own record, which versionRequest relies on.
void answerVersion(SignedIn &s, qint64 type, const QString &url, const QString &ver = QStringLiteral("3.1.0")) {
    nlohmann::ordered_json data;
    data["download_url"] = url.toStdString();
    data["upgrade_tips"] = "1. 新增标签打印";
    data["upgrade_type"] = type;
    data["ver"] = ver.toStdString();
    s.sandbox.server().answerNext(QStringLiteral("GET"), QStringLiteral("sys/login/version"), SandboxReply::ok(data));
}

// The two parts are joined without a slash, so hostUrl() has to bring its own at the end.
QString installerUrl(SignedIn &s) { return s.cos().hostUrl() + QLatin1String(SandboxCos::kInstallerName); }

QString documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

} // namespace

// The update check: what is offered when, and the download and install of Windows.
class TestUpgrade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The store is awaited before the flag is removed from it. A flag left by an earlier test
    // would suppress a type 1 offer, a leftover versionData would let the check for it pass by
    // accident, and an installer already in the documents folder would be started without any
    // download.
    void init() {
        QCoro::waitFor(SpUtil::getInstance());
        SpUtil::remove(QStringLiteral("upgradeTips"));
        UpgradeUtil::setPlatform(UpgradePlatform::windows);
        UpgradeUtil::versionData.reset();
        QDir(documents()).removeRecursively();
    }
    // Openers set by the tests capture local lists by reference, so the opener is emptied before
    // another test can call it with those lists gone.
    void cleanup() {
        UpgradeUtil::setPlatform(UpgradePlatform::other);
        UpgradeUtil::setOpenerForTest({});
    }

    // The request: name, platform and the client's version.
    void versionRequest() {
        SignedIn s;
        // Set before the request, because versionInfo() sends this value as "ver"; the 3.1.0
        // expected below is the version offered by the server.
        ENV::packageInfo.version = QStringLiteral("3.0.0");
        const auto v = QCoro::waitFor(UpgradeUtil::versionInfo());
        QVERIFY(v);
        const auto *r = s.last(QStringLiteral("sys/login/version"));
        QCOMPARE(r->queryValue(QStringLiteral("name")), QStringLiteral("Kelvo进销存"));
        QCOMPARE(r->queryValue(QStringLiteral("os")), QStringLiteral("windows"));
        QCOMPARE(r->queryValue(QStringLiteral("ver")), QStringLiteral("3.0.0"));
        QCOMPARE(v->ver, QStringLiteral("3.1.0"));
        QCOMPARE(v->downloadUrl, installerUrl(s));
        // Silent on failure.
        s.sandbox.server().answerNext(QStringLiteral("GET"), QStringLiteral("sys/login/version"),
                                      SandboxReply::refusal(QStringLiteral("服务维护中")));
        ToastRecorder toasts;
        QCOMPARE(QCoro::waitFor(UpgradeUtil::versionInfo()), std::nullopt);
        QVERIFY(toasts.texts().isEmpty());
    }

    // Which records are offered at two checks in a row.
    void whatIsOffered_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("withUrl");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        // Type 1 is shown at the first check and then held back by the stored flag. Types 2 and 3
        // set the same flag but ignore it, hence 1 and 1.
        QTest::newRow("1: optional, once") << 1 << true << 1 << 0;
        QTest::newRow("2: optional, every check") << 2 << true << 1 << 1;
        QTest::newRow("3: forced, every check") << 3 << true << 1 << 1;
        QTest::newRow("0: nothing") << 0 << true << 0 << 0;
        // Even a forced record is not offered when its address is empty, as there would be nothing
        // to download.
        QTest::newRow("no address") << 3 << false << 0 << 0;
    }
    void whatIsOffered() {
        QFETCH(int, type);
        QFETCH(bool, withUrl);
        QFETCH(int, first);
        QFETCH(int, second);
        SignedIn s;
        const QString url = withUrl ? installerUrl(s) : QString();
        for (int expected : {first, second}) {
            // A new Screen for each round removes the dialog of the round before, so the count
            // covers one check. The flag lives in SpUtil and carries over to the second round,
            // which is what the test needs.
            Screen screen;
            answerVersion(s, type, url);
            QCoro::waitFor(UpgradeUtil::checkAppUpgrade());
            QCOMPARE(screen.dialogs(), expected);
            QVERIFY(UpgradeUtil::versionData);
        }
        // The flag is set exactly when something was offered: true for types 1, 2 and 3 with an
        // address, false for type 0 and for the empty address.
        QCOMPARE(SpUtil::getBool(QStringLiteral("upgradeTips")), first > 0);
    }

    // What the user sees: title, notes, button, and a close button unless forced.
    void dialogTexts_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("platform");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("closable");
        // The title and the close button follow the type, the button text follows the platform.
        // Type 1 can stand in the last row because init() has removed the flag, so its first check
        // still offers the dialog.
        QTest::newRow("optional") << 2 << int(UpgradePlatform::windows) << "发现新版本3.1.0，是否立即升级？" << "下载/安装"
                                  << true;
        QTest::newRow("forced") << 3 << int(UpgradePlatform::windows) << "请升级到新版本3.1.0" << "下载/安装" << false;
        QTest::newRow("store platform") << 1 << int(UpgradePlatform::macos) << "发现新版本3.1.0，是否立即升级？"
                                        << "立即升级" << true;
    }
    void dialogTexts() {
        QFETCH(int, type);
        QFETCH(int, platform);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(bool, closable);
        SignedIn s;
        Screen screen;
        // Set before the check, since the dialog's button text depends on the platform at the time
        // it is built.
        UpgradeUtil::setPlatform(UpgradePlatform(platform));
        answerVersion(s, type, installerUrl(s));
        QCoro::waitFor(UpgradeUtil::checkAppUpgrade());
        UpdateWidget *d = screen.dialog();
        QVERIFY(d);
        QCOMPARE(d->titleLabel()->text(), title);
        QCOMPARE(d->notesLabel()->text(), QStringLiteral("1. 新增标签打印"));
        QCOMPARE(d->updateButton()->text(), button);
        QCOMPARE(d->closeButton() != nullptr, closable);
        // Neither Esc nor a press outside closes it.
        QTest::keyClick(ModalRoute::top(), Qt::Key_Escape);
        // The point lies in the route's corner, outside the page. The optional dialog must survive
        // this as well; it closes through its own button alone.
        drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(screen.dialog());
        if (closable) {
            drive::click(d->closeButton(), Qt::LeftButton);
            QTRY_VERIFY(!screen.dialog());
        }
    }

    // Linux: a toast and nothing else.
    void otherPlatformRefuses() {
        SignedIn s;
        Screen screen;
        UpgradeUtil::setPlatform(UpgradePlatform::other);
        answerVersion(s, 2, installerUrl(s));
        // The check still offers the dialog on this platform; the refusal comes with the press.
        QCoro::waitFor(UpgradeUtil::checkAppUpgrade());
        ToastRecorder toasts;
        // Cleared so that the empty list at the end proves that the press sent no request for the
        // installer.
        s.cos().clearRequests();
        drive::click(screen.dialog()->updateButton(), Qt::LeftButton);
        QTRY_COMPARE(toasts.texts(), QStringList{"操作系统不匹配，不能进行升级"});
        QVERIFY(s.cos().requests().isEmpty());
    }

    // Windows: the installer comes down with progress, lands whole under its version and starts.
    void downloadWithProgress() {
        SignedIn s;
        Screen screen;
        QStringList started;
        // Stands in for starting the installer: it records the path, and true reports a successful
        // start.
        UpgradeUtil::setOpenerForTest([&](const QString &p) {
            started.append(p);
            return true;
        });
        QList<double> seen;
        QObject listener;
        // The listener object is the key under which the callback is registered, and cancel() at
        // the end takes it off again, as the callback writes into the local list.
        StateNotify::inst().listen(QStringLiteral("refreshAppUpgradeDownload"), &listener,
                                   [&](const QVariant &v) { seen.append(v.toDouble()); });
        answerVersion(s, 3, installerUrl(s));
        QCoro::waitFor(UpgradeUtil::checkAppUpgrade());
        UpdateWidget *d = screen.dialog();
        drive::click(d->updateButton(), Qt::LeftButton);
        // The target is the documents folder, then the version, then the last part of the address.
        const QString target = documents() + QStringLiteral("/3.1.0/KelvoSetup-3.1.0.exe");
        // The opener is called once the file is complete, so its call marks the end of the
        // download and the file can be read right after.
        QTRY_COMPARE_WITH_TIMEOUT(started, QStringList{target}, 20000);
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), SandboxCos::installerBytes());
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), 1.0);
        // Progress may repeat but not fall. This also rules out a failure event in between, since
        // a negative value after a positive one would break the order.
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        // The dialog follows: the bar in place of the button, full at the end; it stays open.
        QVERIFY(!d->updateButton()->isVisible());
        QVERIFY(d->progressBar()->isVisible());
        QCOMPARE(NumberProgress::label(d->progressBar()->value()), QStringLiteral("100%"));
        QVERIFY(screen.dialog());
        // The same version again installs the file there without a new download.
        s.cos().clearRequests();
        // The record is still the one stored by the check. A second start with no request shows
        // that the file at the target was used again.
        QCoro::waitFor(UpgradeUtil::updateAction(*UpgradeUtil::versionData));
        QCOMPARE(started.size(), 2);
        QVERIFY(s.cos().requests().isEmpty());
        StateNotify::inst().cancel(QStringLiteral("refreshAppUpgradeDownload"), &listener);
    }

    // A download cut off midway: reported, nothing installed, nothing left at the target.
    void failedDownload_data() {
        QTest::addColumn<bool>("drop");
        QTest::newRow("connection dropped") << true;
        QTest::newRow("not found") << false;
    }
    void failedDownload() {
        QFETCH(bool, drop);
        SignedIn s;
        Screen screen;
        QStringList started;
        UpgradeUtil::setOpenerForTest([&](const QString &p) {
            started.append(p);
            return true;
        });
        // Both cases use an address the check accepts, so the failure comes in the download:
        // either the connection breaks during the transfer, or the storage has no file at that
        // path.
        const QString url = drop ? installerUrl(s) : s.cos().hostUrl() + QStringLiteral("release/windows/9.9.9/x.exe");
        if (drop)
            s.cos().dropNext(QStringLiteral("GET"), QString::fromLatin1(SandboxCos::kInstallerName));
        answerVersion(s, 2, url, drop ? QStringLiteral("3.1.0") : QStringLiteral("9.9.9"));
        QCoro::waitFor(UpgradeUtil::checkAppUpgrade());
        ToastRecorder toasts;
        // Called directly rather than by a press, so that the wait ends when the failure has been
        // handled and the checks below need no retry.
        QCoro::waitFor(UpgradeUtil::updateAction(*UpgradeUtil::versionData));
        QCOMPARE(toasts.texts(), QStringList{"文件下载失败"});
        QVERIFY(started.isEmpty());
        const QDir folder(documents() + QLatin1Char('/') + UpgradeUtil::versionData->ver);
        // Hidden files are listed too, so a partial download under a dotted name would be found.
        // The list is also empty if the folder was not created.
        QVERIFY(folder.entryList(QDir::Files | QDir::Hidden).isEmpty());
        // The button is back for another try.
        QVERIFY(screen.dialog()->updateButton()->isVisibleTo(screen.dialog()));
    }

    // Names from the server never leave the documents folder.
    void safeTargets_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ver");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "https://d.kelvo.cn/a/setup.exe" << "3.1.0" << "3.1.0/setup.exe";
        // Each target is one folder and one file name below documents. A version with no usable
        // last part, such as "../../..", becomes "update"; "3.1/../../x" keeps just "x".
        // Backslashes separate like slashes, so "..\..\evil.exe" is cut to "evil.exe".
        QTest::newRow("version climbs out") << "https://d.kelvo.cn/a/setup.exe" << "../../.." << "update/setup.exe";
        QTest::newRow("version with a folder") << "https://d.kelvo.cn/a/setup.exe" << "3.1/../../x" << "x/setup.exe";
        QTest::newRow("name with a backslash") << "https://d.kelvo.cn/a/..\\..\\evil.exe" << "3.1.0" << "3.1.0/evil.exe";
    }
    void safeTargets() {
        QFETCH(QString, url);
        QFETCH(QString, ver);
        QFETCH(QString, file);
        QCOMPARE(UpgradeUtil::getAppFile(url, ver), std::optional<QString>(documents() + QLatin1Char('/') + file));
    }

    void tempFileNames() {
        QCOMPARE(UpgradeUtil::getTempFileName(QStringLiteral("https://d.kelvo.cn/path/setup.exe")),
                 QStringLiteral("setup.exe"));
        // The last part of this address has no extension, so the name is made up: "temp_", 13
        // digits and everything from the last dot of the address. That dot is the one in
        // "kelvo.cn", which gives ".cn/download/installer" with its slashes.
        const QString url = QStringLiteral("https://d.kelvo.cn/download/installer");
        const QString t = UpgradeUtil::getTempFileName(url);
        QVERIFY2(QRegularExpression(QStringLiteral("^temp_\\d{13}\\.cn/download/installer$")).match(t).hasMatch(),
                 qPrintable(t));
        // Such a name never makes folders of its own.
        QCOMPARE(UpgradeUtil::getAppFile(url, QStringLiteral("3.1.0")),
                 std::optional<QString>(documents() + QStringLiteral("/3.1.0/installer")));
    }

    // An installer is code: plain http from elsewhere than this machine is refused.
    void installerOverHttpsOnly() {
        ToastRecorder toasts;
        VersionData v;
        v.downloadUrl = QStringLiteral("http://d.kelvo.cn/a/setup.exe");
        v.ver = QStringLiteral("3.1.0");
        // The single toast also shows that no download was tried and reported as failed
        // afterwards.
        QCoro::waitFor(UpgradeUtil::updateAction(v));
        QCOMPARE(toasts.texts(), QStringList{"升级地址不安全，不能下载"});
    }

    void installerRefused() {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("setup.exe"), "MZ");
        // With a file that exists, a refusing opener makes installAPP throw. The same opener is
        // still set for the missing file below, yet that call has to return quietly; an exception
        // there would fail the test.
        UpgradeUtil::setOpenerForTest([](const QString &) { return false; });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, UpgradeUtil::installAPP(path));
        UpgradeUtil::installAPP(dir.filePath(QStringLiteral("missing.exe")));
    }
};
KELVO_TEST_CLASS(TestUpgrade);

#include "tst_upgrade.moc"
