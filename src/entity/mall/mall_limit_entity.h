/*
 * Pairs the settings of a discount block, and the goods inside it, with JSON keys. Unlike the
 * scheme records in the limit list and info headers, this has no envelope of its own, carries a
 * goods list and holds its ids as int rather than qint64.
 */
#pragma once

#include "json/record.h"

// One goods of a limited-time discount block.
struct MallLimitGoodsList {
    Opt<QString> code;
    // Its key is "def_price", whereas the brochure goods use "defPrice" for the member of the same
    // name.
    Opt<double> defPrice;
    Opt<int> defaultSpecId;
    Opt<int> id;
    Opt<QString> name;
    // Kept apart from defPrice, and each may be unset without the other.
    Opt<double> cartPrice;
    Opt<QString> photo;
    Opt<double> stockQty;
    KELVO_FIELDS(MallLimitGoodsList, (code, "code"), (defPrice, "def_price"), (defaultSpecId, "default_spec_id"),
                 (id, "id"), (name, "name"), (cartPrice, "cart_price"), (photo, "photo"), (stockQty, "stock_qty"))
};

// The settings of a limited-time discount block: the scheme it shows and its goods.
struct MallLimitEntity {
    Opt<QString> beginDate;
    Opt<QString> createTime;
    Opt<QString> dayBeginTime;
    Opt<QString> dayEndTime;
    Opt<QString> endDate;
    Opt<int> firmId;
    // A plain QList, not an Opt: it can be empty but not unset, so it can be walked without a
    // check. Its elements are plain records too, unlike the Opt elements of the other blocks'
    // goods lists.
    QList<MallLimitGoodsList> goodsList;
    Opt<int> id;
    Opt<QString> name;
    Opt<QString> repeatDays;
    Opt<QString> repeatType;
    Opt<int> selectGoodsType;
    // An int here but qint64 in LimitListData, so copying from there narrows the value.
    Opt<int> status;
    Opt<int> userId;
    KELVO_FIELDS(MallLimitEntity, (beginDate, "begin_date"), (createTime, "create_time"),
                 (dayBeginTime, "day_begin_time"), (dayEndTime, "day_end_time"), (endDate, "end_date"),
                 (firmId, "firm_id"), (goodsList, "goods_list"), (id, "id"), (name, "name"),
                 (repeatDays, "repeat_days"), (repeatType, "repeat_type"), (selectGoodsType, "select_goods_type"),
                 (status, "status"), (userId, "user_id"))
};
