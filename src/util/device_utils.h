/*
 * Answers which platform the program was built for, and offers the device facts that init()
 * gathers. The platform tests are compile-time constants, so they can stand in `if constexpr`.
 */
#pragma once

#include <QSizeF>
#include <algorithm>
#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

// Device facts reported to the service at login.
class DeviceUtils {
public:
    DeviceUtils() = delete;

    static QCoro::Task<> init();
    // Hands out the shared map itself; a change made through the reference is seen by every later
    // reader.
    static nlohmann::ordered_json &deviceMap();
    static bool isPad();

    static constexpr bool isWindows() {
#ifdef Q_OS_WIN
        return true;
#else
        return false;
#endif
    }
    static constexpr bool isMacOS() {
#ifdef Q_OS_MACOS
        return true;
#else
        return false;
#endif
    }
    // Qt defines Q_OS_LINUX on Android too, so Android is ruled out explicitly.
    static constexpr bool isLinux() {
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
        return true;
#else
        return false;
#endif
    }
    static constexpr bool isAndroid() {
#ifdef Q_OS_ANDROID
        return true;
#else
        return false;
#endif
    }
    static constexpr bool isIOS() {
#ifdef Q_OS_IOS
        return true;
#else
        return false;
#endif
    }
    static constexpr bool isDesktop() { return isWindows() || isLinux() || isMacOS(); }
    static constexpr bool isMobile() { return isAndroid() || isIOS(); }

    // The tablet rule of phones: the shorter side above 600 logical pixels.
    static bool isTabletSize(QSizeF logicalSize) {
        // 800 x 1280 is a tablet, 600 x 1000 is not.
        return std::min(logicalSize.width(), logicalSize.height()) > 600;
    }
};
