/*
 * Fetches version data, decides whether to offer an upgrade, and carries it out. checkAppUpgrade
 * stores the answer and calls appUpgrade, which hands an offer to the installed presenter; the
 * offer's onUpdate starts updateAction. That opens the address on iOS and macOS, while Windows and
 * Android get an installer that is downloaded, or reused if already there, and then opened.
 * Download progress is published through StateNotify as a fraction, with -1 after a failure.
 * Platform, presenter and opener are process-wide and replaceable, so tests can take another
 * platform's path.
 */
#include "util/upgrade_util.h"

#include "network/dio_utils.h"
#include "network/plain_http.h"
#include "util/app_config.h"
#include "util/device_utils.h"
#include "util/env.h"
#include "util/safe_name.h"
#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/toast.h"

#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <stdexcept>

namespace {

UpgradePlatform nativePlatform() {
    if constexpr (DeviceUtils::isWindows())
        return UpgradePlatform::windows;
    else if constexpr (DeviceUtils::isAndroid())
        return UpgradePlatform::android;
    else if constexpr (DeviceUtils::isIOS())
        return UpgradePlatform::ios;
    else if constexpr (DeviceUtils::isMacOS())
        return UpgradePlatform::macos;
    // Reached on systems not listed above, where updateAction ends with a toast instead of a
    // download.
    return UpgradePlatform::other;
}

UpgradePlatform g_platform = nativePlatform();
std::function<void(const UpgradeOffer &)> g_upgradePresenter;
std::function<bool(const QString &)> g_opener;

bool openLocal(const QString &path) {
    // An empty opener means the desktop service is used.
    return g_opener ? g_opener(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

UpgradePlatform UpgradeUtil::platform() { return g_platform; }
void UpgradeUtil::setPlatform(UpgradePlatform platform) { g_platform = platform; }
void UpgradeUtil::setOfferPresenter(std::function<void(const UpgradeOffer &)> presenter) {
    g_upgradePresenter = std::move(presenter);
}
void UpgradeUtil::setOpenerForTest(std::function<bool(const QString &)> opener) { g_opener = std::move(opener); }

QString UpgradeUtil::osName() {
    switch (g_platform) {
    case UpgradePlatform::android: return QStringLiteral("android");
    case UpgradePlatform::ios: return QStringLiteral("ios");
    case UpgradePlatform::windows: return QStringLiteral("windows");
    case UpgradePlatform::macos: return QStringLiteral("macos");
    case UpgradePlatform::other: break;
    }
    return QStringLiteral("other");
}

qint64 UpgradeUtil::currentTimeMillis() { return QDateTime::currentMSecsSinceEpoch(); }

QCoro::Task<std::optional<VersionData>> UpgradeUtil::versionInfo() {
    // A failure stays silent: there is simply no update to offer.
    FetchArgs args{.url = QStringLiteral("sys/login/version"),
                   .getParam = QueryParams{{QStringLiteral("name"), "Kelvo进销存"},
                                           {QStringLiteral("os"), osName()},
                                           {QStringLiteral("ver"), ENV::packageInfo.version}},
                   .toastFailure = false};
    const auto reply = co_await DioUtils::instance().fetch<VersionEntity>(std::move(args));
    co_return reply.payload();
}

QCoro::Task<> UpgradeUtil::checkAppUpgrade() {
    auto asking = versionInfo();
    // Kept even when no offer follows; an empty answer replaces an earlier one.
    versionData = co_await asking;
    if (!versionData || versionData->downloadUrl.isEmpty())
        co_return;
    const qint64 type = versionData->upgradeType;
    // Type 1 is offered only while the upgradeTips flag is unset, types above 1 on each check, and
    // 0 or less not at all. appUpgrade sets the flag for whatever type it offers, so a type 1
    // answer after a type 2 offer stays quiet too.
    if ((type == 1 && !SpUtil::getBool(QStringLiteral("upgradeTips"))) || type > 1)
        appUpgrade(*versionData);
}

void UpgradeUtil::appUpgrade(const VersionData &version) {
    const qint64 type = version.upgradeType;
    const bool store = g_platform == UpgradePlatform::ios || g_platform == UpgradePlatform::macos;
    // Type 3 is the forced upgrade: its title demands instead of asking, and it may not be
    // ignored. onUpdate captures its own copy of the version, because the button can be pressed
    // after the caller's data has changed.
    UpgradeOffer offer{
        .title = type == 3 ? QStringLiteral("请升级到新版本") + version.ver
                           : QStringLiteral("发现新版本") + version.ver + QStringLiteral("，是否立即升级？"),
        .notes = version.upgradeTips.value_or(QString()),
        .buttonText = store ? QStringLiteral("立即升级") : QStringLiteral("下载/安装"),
        .isForce = type == 3,
        .mayIgnore = type == 1 || type == 2,
        .onUpdate = [version] { updateAction(version); },
    };
    if (g_upgradePresenter)
        g_upgradePresenter(offer);
    SpUtil::putBool(QStringLiteral("upgradeTips"), true);
}

void UpgradeUtil::installIosAPP(const QString &url) {
    if (url.isEmpty())
        return;
    if (!QDesktopServices::openUrl(QUrl(url)))
        Toast::show(QStringLiteral("不能打开升级页面"));
}

QString UpgradeUtil::getDownloadDirPath() {
    // Desktop systems need no storage permission; the documents folder serves.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return dir;
}

QString UpgradeUtil::getTempFileName(const QString &url) {
    const QString ext = url.section(QLatin1Char('.'), -1);
    const QString last = url.section(QLatin1Char('/'), -1);
    // "a/setup.exe" yields "setup.exe". With no dot in the last segment, as in "a.b/get", the
    // extension comes out as "b/get" and the result is "temp_", the time and ".b/get"; getAppFile
    // then cuts that back to "get".
    if (!url.isEmpty() && last.endsWith(QLatin1Char('.') + ext))
        return last;
    return QStringLiteral("temp_") + QString::number(currentTimeMillis()) + QLatin1Char('.') + ext;
}

std::optional<QString> UpgradeUtil::getAppFile(const QString &url, const QString &ver) {
    const QString dir = getDownloadDirPath();
    if (dir.isEmpty())
        return std::nullopt;
    // A download is named by the last segment of its address and version alone.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Cutting at slashes and backslashes keeps the server's text from adding folder levels.
    const QString name = safeFileName(getTempFileName(url).section(separators, -1), QStringLiteral("KelvoSetup.exe"));
    // The version forms its own folder, so that an older installer of the same name is not taken
    // for the new one.
    return dir + QLatin1Char('/') + safeFileName(ver.section(separators, -1), QStringLiteral("update")) + QLatin1Char('/')
           + name;
}

void UpgradeUtil::installAPP(const QString &path) {
    if (!QFileInfo(path).isFile())
        return;
    // A missing file returns quietly above, but a file that cannot be opened throws, so callers
    // must catch.
    if (!openLocal(path))
        throw std::runtime_error((QStringLiteral("不能打开安装文件，无自动安装") + path + QStringLiteral(" 文件")).toStdString());
}

// The version is taken by value because onUpdate does not wait for the task: the coroutine needs
// its own copy once the lambda has returned.
QCoro::Task<> UpgradeUtil::updateAction(VersionData version) {
    if (g_platform == UpgradePlatform::ios || g_platform == UpgradePlatform::macos) {
        installIosAPP(version.downloadUrl);
        co_return;
    }
    if (g_platform != UpgradePlatform::windows && g_platform != UpgradePlatform::android) {
        Toast::show(QStringLiteral("操作系统不匹配，不能进行升级"));
        co_return;
    }
    const std::optional<QString> file = getAppFile(version.downloadUrl, version.ver);
    if (!file) {
        Toast::show(QStringLiteral("文件存取失败，无法进行产品升级"));
        co_return;
    }
    // onUpdate drops the task, so an exception leaving this coroutine would reach nobody; it is
    // logged instead.
    const auto install = [](const QString &path) {
        try {
            installAPP(path);
        } catch (const std::exception &e) {
            qWarning().noquote() << QString::fromUtf8(e.what());
        }
    };
    // Only a complete download is ever renamed to the target, so a file there is whole.
    if (QFileInfo(*file).isFile()) {
        install(*file);
        co_return;
    }
    // An installer is code that will run: it comes over HTTPS only.
    const QUrl from(version.downloadUrl);
    // Only scheme, host and port matter to this test, so path, query and fragment are cut and a
    // single slash is added.
    if (!AppConfig::isAcceptableHost(from.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                     + QLatin1Char('/'))) {
        Toast::show(QStringLiteral("升级地址不安全，不能下载"));
        co_return;
    }
    QDir().mkpath(QFileInfo(*file).absolutePath());
    // Lives in the coroutine frame, so the pointer given to the download stays valid across the
    // await.
    QSaveFile out(*file);
    if (!out.open(QIODevice::WriteOnly)) {
        Toast::show(QStringLiteral("文件存取失败，无法进行产品升级"));
        co_return;
    }
    PlainHttp::Progress progress = [](qint64 got, qint64 total) {
        const double fraction = double(got) / double(total);
        // 50 of 200 publishes 0.25; the small margin over 1 tolerates rounding, and larger values
        // are not published.
        if (fraction <= 1.0001)
            StateNotify::inst().publish(QStringLiteral("refreshAppUpgradeDownload"), fraction);
    };
    auto downloading = PlainHttp::download(from, &out, std::move(progress));
    const PlainReply reply = co_await downloading;
    // commit runs only after a good reply, so a failed transfer never replaces the target.
    if (!reply.isOk() || !out.commit()) {
        out.cancelWriting();
        // The button comes back, so the user may try again.
        StateNotify::inst().publish(QStringLiteral("refreshAppUpgradeDownload"), -1.0);
        Toast::show(QStringLiteral("文件下载失败"));
        co_return;
    }
    // Runs after the commit, when the file stands complete under its final name.
    install(*file);
}
