/*
 * Pairs discount scheme rows and their list envelope with JSON keys. A row has the same members as
 * LimitInfoData except the per-level discounts, so code that needs those must use the full record.
 */
#pragma once

#include "json/record.h"

// A limited-time discount scheme as a list row.
struct LimitListData {
    Opt<QString> beginDate;
    Opt<QString> createTime;
    // The daily time window is separate from beginDate and endDate, which bound the scheme by
    // date.
    Opt<QString> dayBeginTime;
    Opt<QString> dayEndTime;
    Opt<QString> endDate;
    Opt<qint64> firmId;
    Opt<qint64> id;
    Opt<QString> name;
    // Plain text, to be read together with repeatType.
    Opt<QString> repeatDays;
    Opt<QString> repeatType; // "每天", "每周" or "每月"
    Opt<qint64> selectGoodsType;
    // An integer, not a bool; compare it with 1, since testing the Opt only shows that a value is
    // present.
    Opt<qint64> status; // 1 on
    Opt<qint64> userId;
    KELVO_FIELDS(LimitListData, (beginDate, "begin_date"), (createTime, "create_time"),
                 (dayBeginTime, "day_begin_time"), (dayEndTime, "day_end_time"), (endDate, "end_date"),
                 (firmId, "firm_id"), (id, "id"), (name, "name"), (repeatDays, "repeat_days"),
                 (repeatType, "repeat_type"), (selectGoodsType, "select_goods_type"), (status, "status"),
                 (userId, "user_id"))
};

// The envelope of mall/limit/list.
struct LimitListEntity {
    Opt<QList<LimitListData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(LimitListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
