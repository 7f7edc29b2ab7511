/*
 * Gathers facts about the machine in one JSON object shared by the whole process. init() must have
 * finished before deviceMap() and isPad() have anything to tell. It takes a stored "device" object
 * when that holds something, and otherwise puts the facts together from a lasting id and the
 * platform.
 */
#include "util/device_utils.h"

#include "util/sp_util.h"

#include <QSysInfo>
#include <QThread>
#include <QUuid>
#include <nlohmann/json.hpp>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
nlohmann::ordered_json &deviceStore() {
    static nlohmann::ordered_json map = nlohmann::ordered_json::object();
    return map;
}
} // namespace

nlohmann::ordered_json &DeviceUtils::deviceMap() { return deviceStore(); }

bool DeviceUtils::isPad() {
    const auto &map = deviceStore();
    auto it = map.find("pad");
    // A missing or non-boolean entry means no tablet; the type is checked first because
    // get<bool>() throws on other types.
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

QCoro::Task<> DeviceUtils::init() {
    co_await SpUtil::getInstance();
    deviceStore() = SpUtil::getObject(QStringLiteral("device")).value_or(nlohmann::ordered_json::object());
    if (!deviceStore().empty())
        co_return;

    QString id = SpUtil::getString(QStringLiteral("deviceId")).value_or(QString());
    // Made only when none is stored, and saved below, so later starts report the same id.
    if (id.isEmpty())
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    SpUtil::putString(QStringLiteral("deviceId"), id);
    deviceStore()["deviceId"] = id.toStdString();

    // Outside a template both branches must compile on every platform, hence the separate #ifdef
    // around the Windows call.
    if constexpr (isWindows()) {
        qulonglong memoryMb = 0;
#ifdef Q_OS_WIN
        MEMORYSTATUSEX status;
        // GlobalMemoryStatusEx fails unless the size is set; memoryMb then stays 0.
        status.dwLength = sizeof(status);
        if (GlobalMemoryStatusEx(&status))
            memoryMb = status.ullTotalPhys / (1024 * 1024);
#endif
        // Eight threads and 16384 MB read "8+16384".
        deviceStore()["osVer"] = (QString::number(QThread::idealThreadCount()) + QLatin1Char('+')
                               + QString::number(memoryMb)).toStdString();
        deviceStore()["manufacturer"] = "windows";
        deviceStore()["pad"] = false;
    } else if constexpr (isMacOS()) {
        deviceStore()["osVer"] = QSysInfo::kernelVersion().toStdString();
        deviceStore()["manufacturer"] = "macos";
        deviceStore()["pad"] = false;
    }
    // Other desktops report only the id.
}
