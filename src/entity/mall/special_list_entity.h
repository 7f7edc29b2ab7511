/*
 * Carries special-price schemes as rows for a list. A row has the same dates, daily window and
 * repeat rule as the full scheme but no goods ids, so it can't stand in for the full record when a
 * scheme is posted.
 */
#pragma once

#include "json/record.h"

// A special-price scheme as a list row.
struct SpecialListData {
    Opt<QString> beginDate;
    Opt<QString> createTime;
    Opt<QString> dayBeginTime;
    Opt<QString> dayEndTime;
    Opt<QString> endDate;
    Opt<qint64> firmId;
    Opt<qint64> id;
    Opt<QString> name;
    Opt<QString> repeatDays;
    Opt<QString> repeatType;
    Opt<qint64> status;
    Opt<QString> tpList;
    Opt<qint64> userId;
    KELVO_FIELDS(SpecialListData, (beginDate, "begin_date"), (createTime, "create_time"),
                 (dayBeginTime, "day_begin_time"), (dayEndTime, "day_end_time"), (endDate, "end_date"),
                 (firmId, "firm_id"), (id, "id"), (name, "name"), (repeatDays, "repeat_days"),
                 (repeatType, "repeat_type"), (status, "status"), (tpList, "tp_list"), (userId, "user_id"))
};

// The envelope of mall/special/list.
struct SpecialListEntity {
    // Test for presence before iterating; an absent list is not an empty one.
    Opt<QList<SpecialListData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(SpecialListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
