#pragma once

#include "json/record.h"

// One top-up tier.
struct RechargeInfoDataRecharge {
    Opt<double> bonusMoney;
    Opt<qint64> bonusPoints;
    Opt<double> rechargeMoney;
    KELVO_FIELDS(RechargeInfoDataRecharge, (bonusMoney, "bonus_money"), (bonusPoints, "bonus_points"),
                 (rechargeMoney, "recharge_money"))
};

// A price level of the programme; a reply lacking a key leaves it absent.
struct RechargeInfoDataTpList {
    Opt<qint64> levelId;
    Opt<QString> levelName;
    KELVO_FIELDS(RechargeInfoDataTpList, (levelId, "level_id"), (levelName, "level_name"))
};

// A stored-value recharge programme (kept for conversion only).
struct RechargeInfoData {
    Opt<bool> allTp;
    Opt<qint64> firmId;
    QList<RechargeInfoDataRecharge> recharge;
    Opt<qint64> status;
    Opt<QList<RechargeInfoDataTpList>> tpList;
    KELVO_FIELDS(RechargeInfoData, (allTp, "all_tp"), (firmId, "firm_id"), (recharge, "recharge"),
                 (status, "status"), (tpList, "tp_list"))
};

struct RechargeInfoEntity {
    Opt<RechargeInfoData> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(RechargeInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
