/*
 * Carries a firm's points programme from the service inside the usual reply envelope. Most
 * settings are optional, so an absent value stays distinct from zero or false, while a few plain
 * members start out empty or false instead.
 */
#pragma once

#include "json/record.h"

// The firm's points programme.
struct PointsInfoData {
    Opt<qint64> bonusPoints;
    Opt<qint64> bonusTotal;   // the earning unit: money ("y") or orders ("d")
    Opt<QString> bonusType;
    // A plain text with no absent state: code reading it sees an empty text where an optional
    // member would be absent.
    QString comment;
    Opt<qint64> expireMonth;  // 0: never
    Opt<qint64> firmId;
    Opt<double> payMoney;
    Opt<bool> payPermit;
    Opt<double> payRate;      // a fraction: 0.2 is 20 %
    Opt<qint64> payPoints;
    Opt<qint64> remindDays;
    Opt<bool> remindPermit;
    // Starts as false, so it can be tested directly, unlike the optional payPermit and
    // remindPermit.
    bool repeatOtherPromote = false;
    Opt<qint64> selectGoodsType;
    Opt<qint64> status;
    QString tpList;
    KELVO_FIELDS(PointsInfoData, (bonusPoints, "bonus_points"), (bonusTotal, "bonus_total"),
                 (bonusType, "bonus_type"), (comment, "comment"), (expireMonth, "expire_month"),
                 (firmId, "firm_id"), (payMoney, "pay_money"), (payPermit, "pay_permit"), (payRate, "pay_rate"),
                 (payPoints, "pay_points"), (remindDays, "remind_days"), (remindPermit, "remind_permit"),
                 (repeatOtherPromote, "repeat_other_promote"), (selectGoodsType, "select_goods_type"),
                 (status, "status"), (tpList, "tp_list"))
};

// The envelope of mall/points/config.
struct PointsInfoEntity {
    Opt<PointsInfoData> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(PointsInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
