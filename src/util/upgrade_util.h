#pragma once

#include "entity/other/version_entity.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The platforms the update check tells apart.
enum class UpgradePlatform { windows, android, ios, macos, other };

// What the update dialog shows and does.
struct UpgradeOffer {
    QString title;
    QString notes;
    QString buttonText;
    bool isForce = false;
    bool mayIgnore = false;
    std::function<void()> onUpdate;
};

// Asks the service whether a newer client exists, offers it and, when the user
// accepts, downloads and starts the installer.
class UpgradeUtil {
public:
    UpgradeUtil() = delete;

    // The record of the last check, for the rest of the run.
    static inline std::optional<VersionData> versionData;

    static QCoro::Task<> checkAppUpgrade();
    static void appUpgrade(const VersionData &version);
    // The update button: store page, refusal or download and install by platform.
    static QCoro::Task<> updateAction(VersionData version);
    // Starts an installer file; throws std::runtime_error when the platform refuses.
    static void installAPP(const QString &path);
    static void installIosAPP(const QString &url);
    // The target file of a download: documents folder / version / file name, each
    // reduced to a safe name; none without a folder.
    static std::optional<QString> getAppFile(const QString &url, const QString &ver);
    static QString getDownloadDirPath();
    static QString getTempFileName(const QString &url);
    static qint64 currentTimeMillis();
    // GET "sys/login/version"; silent on failure.
    static QCoro::Task<std::optional<VersionData>> versionInfo();

    static UpgradePlatform platform();
    // "android", "ios", "windows", "macos" or "other".
    static QString osName();

    // The platform switch (tests reach the Windows path here), the dialog that
    // shows an offer (installed by the widget layer) and the opener of installers.
    static void setPlatform(UpgradePlatform platform);
    static void setOfferPresenter(std::function<void(const UpgradeOffer &)> presenter);
    static void setOpenerForTest(std::function<bool(const QString &path)> opener);
};
