#pragma once

#include "json/record.h"

// The version the update check offers; an empty download address offers none.
// upgrade_type: 1 optional and offered once, 2 optional at every check,
// 3 forced, 0 nothing.
struct VersionData {
    QString downloadUrl;
    Opt<QString> upgradeTips;
    qint64 upgradeType = 0;
    QString ver;
    KELVO_FIELDS(VersionData, (downloadUrl, "download_url"), (upgradeTips, "upgrade_tips"),
                 (upgradeType, "upgrade_type"), (ver, "ver"))
};

// Reply of "sys/login/version".
struct VersionEntity {
    Opt<VersionData> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(VersionEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
