#pragma once

#include "json/record.h"

// The totals of one group of bills of one bill type; which identifying members are
// filled depends on the grouping asked for.
struct ReportBillTotalData {
    Opt<QString> billCode;
    Opt<int> billId;
    Opt<double> cartTotal;
    Opt<QString> date;
    Opt<QString> goodsCode;
    Opt<int> goodsId;
    Opt<QString> goodsName;
    Opt<double> profit;
    Opt<double> qty;
    Opt<int> shopId;
    Opt<QString> shopName;
    Opt<double> sumRound;
    Opt<double> total;
    Opt<int> tpId;
    Opt<QString> tpName;
    Opt<int> typeId;
    Opt<QString> unitName;
    Opt<int> whseExId;
    Opt<QString> whseExName;
    Opt<int> whseId;
    Opt<QString> whseName;
    Opt<QString> ownerName;
    Opt<QString> goodsPhoto;
    Opt<int> ownerId;
    KELVO_FIELDS(ReportBillTotalData, (billCode, "bill_code"), (billId, "bill_id"), (cartTotal, "cart_total"),
                 (date, "date"), (goodsCode, "goods_code"), (goodsId, "goods_id"), (goodsName, "goods_name"),
                 (profit, "profit"), (qty, "qty"), (shopId, "shop_id"), (shopName, "shop_name"),
                 (sumRound, "sum_round"), (total, "total"), (tpId, "tp_id"), (tpName, "tp_name"), (typeId, "type_id"),
                 (unitName, "unit_name"), (whseExId, "whse_ex_id"), (whseExName, "whse_ex_name"), (whseId, "whse_id"),
                 (whseName, "whse_name"), (ownerName, "owner_name"), (goodsPhoto, "goods_photo"),
                 (ownerId, "owner_id"))
};

// Reply of "report/center/bill".
struct ReportBillTotalEntity {
    Opt<QList<ReportBillTotalData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The figures summed over every group, and the number of groups.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(ReportBillTotalEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"), (count, "count"))
};
