#pragma once

#include "json/record.h"

// Reply of "sys/firm/get_backup": the names of the firm's server backups.
struct BackupListEntity {
    Opt<QList<QString>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(BackupListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
