#pragma once

#include "json/record.h"

// The discount of one price level: 0.8 pays 80 % of the price.
struct LimitInfoDataDiscount {
    Opt<double> discount;
    Opt<qint64> levelId;
    Opt<QString> levelName;
    KELVO_FIELDS(LimitInfoDataDiscount, (discount, "discount"), (levelId, "level_id"), (levelName, "level_name"))
};

// A limited-time discount scheme in full (posted as "limit").
struct LimitInfoData {
    Opt<QString> beginDate;
    Opt<QString> createTime;
    Opt<QString> dayBeginTime;
    Opt<QString> dayEndTime;
    Opt<QList<Opt<LimitInfoDataDiscount>>> discount; // levels without an entry pay the normal price
    Opt<QString> endDate;
    Opt<qint64> firmId;
    Opt<qint64> id;
    Opt<QString> name;
    Opt<QString> repeatDays;
    Opt<QString> repeatType;
    Opt<qint64> selectGoodsType;
    Opt<qint64> status;
    Opt<qint64> userId;
    KELVO_FIELDS(LimitInfoData, (beginDate, "begin_date"), (createTime, "create_time"),
                 (dayBeginTime, "day_begin_time"), (dayEndTime, "day_end_time"), (discount, "discount"),
                 (endDate, "end_date"), (firmId, "firm_id"), (id, "id"), (name, "name"),
                 (repeatDays, "repeat_days"), (repeatType, "repeat_type"), (selectGoodsType, "select_goods_type"),
                 (status, "status"), (userId, "user_id"))
};

// The envelope of mall/limit/info.
struct LimitInfoEntity {
    Opt<LimitInfoData> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(LimitInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
