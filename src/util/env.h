#pragma once

#include <QSizeF>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

// What the platform says of the running package.
struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
};

// Process-wide environment, filled once at start-up and never cleared.
class ENV {
public:
    ENV() = delete;

    static inline bool isDesktopApp = false;
    static inline bool isDark = false;
    static inline double fontScaleFactor = 1;
    static inline PackageInfo packageInfo;
    static inline QString tempDir;
    static inline QSizeF screenSize;
    static inline double pixelRatio = 1;
    static inline double comboWidth = 200;
    static inline bool newRegistration = false; // a registration was sent in this run

    // The "/media/" working folder; set a moment after start-up. Reading it
    // before then is a programming fault (asserts in debug, empty in release).
    static QString tempImageDir();
    static bool hasTempImageDir() { return tempImageDir_.has_value(); }

    static QCoro::Task<> initEnvironment();
    static void showRegisterButton();
    static void setStatusBarColor() {}
    // Derives isDark, RGB and TST from "sysThemeMode" and "sysThemeColor".
    static void resetDarkValue();

private:
    static inline std::optional<QString> tempImageDir_;
};

// Device facts reported to the service at login.
class DeviceUtils {
public:
    DeviceUtils() = delete;

    static QCoro::Task<> init();
    static nlohmann::ordered_json &deviceMap() { return deviceMap_; }
    static bool isPad() {
        auto it = deviceMap_.find("pad");
        return it != deviceMap_.end() && it->is_boolean() && it->get<bool>();
    }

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
        return std::min(logicalSize.width(), logicalSize.height()) > 600;
    }

private:
    static inline nlohmann::ordered_json deviceMap_ = nlohmann::ordered_json::object();
};
