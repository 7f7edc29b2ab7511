#pragma once

#include "entity/mall/mall_block_goods.h"

// One tier of a reduction block: from `reach` yuan ("y") or pieces ("j"),
// `reduce` yuan off ("y") or a discount where 8 is 80 % ("d").
struct MallReachReach {
    Opt<double> reach;
    Opt<QString> reachType;
    Opt<double> reduce;
    Opt<QString> reduceType;
    KELVO_FIELDS(MallReachReach, (reach, "reach"), (reachType, "reach_type"), (reduce, "reduce"),
                 (reduceType, "reduce_type"))
};

// One goods of a reduction block.
struct MallReachGoodsList : MallBlockGoods {
    KELVO_MALL_BLOCK_GOODS_FIELDS(MallReachGoodsList)
};

// The settings of a full-amount reduction block.
struct MallReachEntity {
    Opt<QString> beginDate;
    Opt<QString> createTime;
    Opt<QString> endDate;
    Opt<int> firmId;
    Opt<QList<Opt<MallReachGoodsList>>> goodsList;
    Opt<int> id;
    Opt<QString> name;
    Opt<QList<Opt<MallReachReach>>> reach;
    Opt<bool> repeatOtherPromote;
    Opt<int> selectGoodsType;
    Opt<int> status;
    Opt<QString> tpList;
    Opt<int> userId;
    KELVO_FIELDS(MallReachEntity, (beginDate, "begin_date"), (createTime, "create_time"), (endDate, "end_date"),
                 (firmId, "firm_id"), (goodsList, "goods_list"), (id, "id"), (name, "name"), (reach, "reach"),
                 (repeatOtherPromote, "repeat_other_promote"), (selectGoodsType, "select_goods_type"),
                 (status, "status"), (tpList, "tp_list"), (userId, "user_id"))
};
