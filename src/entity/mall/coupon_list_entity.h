#pragma once

#include "json/record.h"

// One coupon: the list row, and the record its editor posts as "coupon".
struct CouponListData {
    Opt<QString> beginDate;
    Opt<QString> comment;
    Opt<QString> createTime;
    Opt<QString> endDate;
    Opt<qint64> firmId;
    Opt<qint64> id;
    Opt<QString> name;
    Opt<double> reach;
    Opt<double> reduce;
    Opt<bool> expire; // out of date
    Opt<qint64> selectGoodsType; // 0 all goods, 1 listed goods take part, 2 listed goods excluded
    Opt<qint64> stock;           // issued
    Opt<qint64> tpCount;         // claimed
    Opt<qint64> tpLimit;         // per customer
    Opt<QString> tpList;         // price level ids joined by ","; empty: all customers
    Opt<qint64> userId;
    KELVO_FIELDS(CouponListData, (beginDate, "begin_date"), (comment, "comment"), (createTime, "create_time"),
                 (endDate, "end_date"), (firmId, "firm_id"), (id, "id"), (name, "name"), (reach, "reach"),
                 (reduce, "reduce"), (expire, "expire"), (selectGoodsType, "select_goods_type"), (stock, "stock"),
                 (tpCount, "tp_count"), (tpLimit, "tp_limit"), (tpList, "tp_list"), (userId, "user_id"))
};

// The envelope of mall/coupon/list.
struct CouponListEntity {
    Opt<QList<CouponListData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(CouponListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
