/*
 * Sets up the process-wide environment at start-up: preferences first, then the upload service,
 * folders and package details. The image folder arrives later than the rest, from a queued step.
 */
#include "util/env.h"

#include "util/device_utils.h"

#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/tencent_cos.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>


QString ENV::tempImageDir() {
    // Empty until the queued step of initEnvironment() has made the folder, and for good if that
    // failed. Builds without assertions then return an empty path.
    Q_ASSERT_X(tempImageDir_.has_value(), "ENV::tempImageDir", "read before start-up created it");
    return tempImageDir_.value_or(QString());
}

static PackageInfo platformPackageInfo() {
    // Filled at the first call, so the application's name, domain and version must be set before
    // it.
    static const PackageInfo info{
        QCoreApplication::applicationName(),
        QCoreApplication::organizationDomain().isEmpty()
            ? QCoreApplication::applicationName()
            : QCoreApplication::organizationDomain() + QLatin1Char('.') + QCoreApplication::applicationName(),
        QCoreApplication::applicationVersion(),
        QStringLiteral("1"),
    };
    return info;
}

QCoro::Task<> ENV::initEnvironment() {
    isDesktopApp = true;
    co_await SpUtil::getInstance();
    TencentCos::instance();

    // The media folder is made on the next turn of the event loop; nothing waits for it.
    tempDir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString media = tempDir + QStringLiteral("/media/");
    QTimer::singleShot(0, [media] {
        if (QDir().mkpath(media))
            tempImageDir_ = media;
    });

    // A copy, so the desktop version set below leaves the shared record unchanged.
    PackageInfo info = platformPackageInfo();
    if (DeviceUtils::isDesktop())
        info.version = QStringLiteral("3.0.0");
    packageInfo = info;
}

void ENV::showRegisterButton() {
    StateNotify::inst().publish(QStringLiteral("refreshRegisterButton"));
}
