#include "util/env.h"

#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/tencent_cos.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUuid>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QString ENV::tempImageDir() {
    Q_ASSERT_X(tempImageDir_.has_value(), "ENV::tempImageDir", "read before start-up created it");
    return tempImageDir_.value_or(QString());
}

static PackageInfo platformPackageInfo() {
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

    PackageInfo info = platformPackageInfo();
    if (DeviceUtils::isDesktop())
        info.version = QStringLiteral("3.0.0");
    packageInfo = info;
}

void ENV::showRegisterButton() {
    StateNotify::inst().publish(QStringLiteral("refreshRegisterButton"));
}

QCoro::Task<> DeviceUtils::init() {
    co_await SpUtil::getInstance();
    deviceMap_ = SpUtil::getObject(QStringLiteral("device")).value_or(nlohmann::ordered_json::object());
    if (!deviceMap_.empty())
        co_return;

    QString id = SpUtil::getString(QStringLiteral("deviceId")).value_or(QString());
    if (id.isEmpty())
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    SpUtil::putString(QStringLiteral("deviceId"), id);
    deviceMap_["deviceId"] = id.toStdString();

    if constexpr (isWindows()) {
        qulonglong memoryMb = 0;
#ifdef Q_OS_WIN
        MEMORYSTATUSEX status;
        status.dwLength = sizeof(status);
        if (GlobalMemoryStatusEx(&status))
            memoryMb = status.ullTotalPhys / (1024 * 1024);
#endif
        deviceMap_["osVer"] = (QString::number(QThread::idealThreadCount()) + QLatin1Char('+')
                               + QString::number(memoryMb)).toStdString();
        deviceMap_["manufacturer"] = "windows";
        deviceMap_["pad"] = false;
    } else if constexpr (isMacOS()) {
        deviceMap_["osVer"] = QSysInfo::kernelVersion().toStdString();
        deviceMap_["manufacturer"] = "macos";
        deviceMap_["pad"] = false;
    }
    // Other desktops report only the id.
}
