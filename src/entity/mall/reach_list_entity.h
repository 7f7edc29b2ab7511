#pragma once

#include "json/record.h"

// A full-reduction scheme as a list row (whole days, no daily window).
struct ReachListData {
    Opt<QString> beginDate;
    Opt<QString> createTime;
    Opt<QString> endDate;
    Opt<qint64> firmId;
    Opt<qint64> id;
    Opt<QString> name;
    Opt<qint64> selectGoodsType;
    Opt<qint64> status;
    Opt<QString> tpList;
    Opt<qint64> userId;
    Opt<bool> repeatOtherPromote; // applies on top of other promotions
    KELVO_FIELDS(ReachListData, (beginDate, "begin_date"), (createTime, "create_time"), (endDate, "end_date"),
                 (firmId, "firm_id"), (id, "id"), (name, "name"), (selectGoodsType, "select_goods_type"),
                 (status, "status"), (tpList, "tp_list"), (userId, "user_id"),
                 (repeatOtherPromote, "repeat_other_promote"))
};

// The envelope of mall/reach/list.
struct ReachListEntity {
    Opt<QList<ReachListData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(ReachListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
