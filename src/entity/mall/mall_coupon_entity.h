#pragma once

#include "json/record.h"

// One coupon shown in a coupon block.
struct MallCouponData {
    Opt<QString> beginDate;
    Opt<QString> endDate;
    Opt<int> firmId;
    Opt<int> id;
    Opt<QString> name;
    Opt<double> reach;  // the order amount from which it can be used
    Opt<double> reduce; // the amount it takes off
    Opt<int> stock;
    Opt<int> tpLimit;
    KELVO_FIELDS(MallCouponData, (beginDate, "begin_date"), (endDate, "end_date"), (firmId, "firm_id"), (id, "id"),
                 (name, "name"), (reach, "reach"), (reduce, "reduce"), (stock, "stock"), (tpLimit, "tp_limit"))
};

// The settings of a coupon block (what its editor sends as "coupon"). A block
// stored without "show_all" reads with it unset; its editor sets it first.
struct MallCouponEntity {
    Opt<int> colorStyle; // 1 red, 2 green, 3 golden
    Opt<QList<Opt<MallCouponData>>> data;
    KELVO_REQ(bool, showAll); // all coupons, or only those still usable
    KELVO_FIELDS(MallCouponEntity, (colorStyle, "color_style"), (data, "data"), (showAll, "show_all"))
};
