#pragma once

#include <QSizeF>
#include <QString>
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

    // Set by initEnvironment; true until then too, so that code run before it (tests) is desktop.
    static inline bool isDesktopApp = true;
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
