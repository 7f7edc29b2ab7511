/*
 * Carries one special-price scheme with its dates, daily time window, repeat rule and goods. The
 * goods travel as bare ids, so names and prices have to come from another record.
 */
#pragma once

#include "json/record.h"

// A special-price scheme in full (posted as "special").
struct SpecialInfoData {
    Opt<QString> beginDate;
    Opt<QString> createTime;
    Opt<QString> dayBeginTime;
    Opt<QString> dayEndTime;
    Opt<QString> endDate;
    Opt<qint64> firmId;
    // A plain list, unlike the optional members around it: having no goods shows as an empty list,
    // with no separate absent state.
    QList<qint64> goodsIdList;
    Opt<qint64> id;
    Opt<QString> name;
    Opt<QString> repeatDays;
    Opt<QString> repeatType;
    Opt<qint64> status;
    Opt<QString> tpList;
    Opt<qint64> userId;
    KELVO_FIELDS(SpecialInfoData, (beginDate, "begin_date"), (createTime, "create_time"),
                 (dayBeginTime, "day_begin_time"), (dayEndTime, "day_end_time"), (endDate, "end_date"),
                 (firmId, "firm_id"), (goodsIdList, "goods_id_list"), (id, "id"), (name, "name"),
                 (repeatDays, "repeat_days"), (repeatType, "repeat_type"), (status, "status"), (tpList, "tp_list"),
                 (userId, "user_id"))
};

// The envelope of mall/special/info.
struct SpecialInfoEntity {
    Opt<SpecialInfoData> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(SpecialInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
