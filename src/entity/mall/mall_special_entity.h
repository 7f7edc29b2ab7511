/*
 * Describes a special-price block as a settings record that owns its list of goods. Each goods
 * takes its members from the shared block goods base, while the settings members are optional
 * apart from that list.
 */
#pragma once

#include "entity/mall/mall_block_goods.h"

// One goods of a special-price block.
struct MallSpecialGoodsList : MallBlockGoods {
    // The shared field macro is given this derived type's name, so the record is declared for it
    // and not for the base.
    KELVO_MALL_BLOCK_GOODS_FIELDS(MallSpecialGoodsList)
};

// The settings of a special-price block.
struct MallSpecialEntity {
    Opt<QString> beginDate;
    Opt<QString> createTime;
    Opt<QString> dayBeginTime;
    Opt<QString> dayEndTime;
    Opt<QString> endDate;
    Opt<int> firmId;
    QList<MallSpecialGoodsList> goodsList;
    Opt<int> id;
    Opt<QString> name;
    Opt<QString> repeatDays;
    Opt<QString> repeatType;
    Opt<int> status;
    Opt<QString> tpList;
    Opt<int> userId;
    KELVO_FIELDS(MallSpecialEntity, (beginDate, "begin_date"), (createTime, "create_time"),
                 (dayBeginTime, "day_begin_time"), (dayEndTime, "day_end_time"), (endDate, "end_date"),
                 (firmId, "firm_id"), (goodsList, "goods_list"), (id, "id"), (name, "name"),
                 (repeatDays, "repeat_days"), (repeatType, "repeat_type"), (status, "status"), (tpList, "tp_list"),
                 (userId, "user_id"))
};
