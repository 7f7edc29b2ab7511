#pragma once

#include "json/record.h"

// One tier: from `reach` yuan ("y") or pieces ("j"), `reduce` yuan off ("y")
// or a discount rate as entered, 8 for 80 % ("d").
struct ReachInfoDataReach {
    Opt<double> reach;
    Opt<QString> reachType;
    Opt<double> reduce;
    Opt<QString> reduceType;
    KELVO_FIELDS(ReachInfoDataReach, (reach, "reach"), (reachType, "reach_type"), (reduce, "reduce"),
                 (reduceType, "reduce_type"))
};

// A full-reduction scheme in full (posted as "reach").
struct ReachInfoData {
    Opt<QString> beginDate;
    Opt<QString> createTime;
    Opt<QString> endDate;
    Opt<qint64> firmId;
    Opt<qint64> id;
    Opt<QString> name;
    QList<ReachInfoDataReach> reach;
    Opt<bool> repeatOtherPromote;
    Opt<qint64> selectGoodsType;
    Opt<qint64> status;
    Opt<QString> tpList;
    Opt<qint64> userId;
    KELVO_FIELDS(ReachInfoData, (beginDate, "begin_date"), (createTime, "create_time"), (endDate, "end_date"),
                 (firmId, "firm_id"), (id, "id"), (name, "name"), (reach, "reach"),
                 (repeatOtherPromote, "repeat_other_promote"), (selectGoodsType, "select_goods_type"),
                 (status, "status"), (tpList, "tp_list"), (userId, "user_id"))
};

// The envelope of mall/reach/info.
struct ReachInfoEntity {
    Opt<ReachInfoData> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(ReachInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
