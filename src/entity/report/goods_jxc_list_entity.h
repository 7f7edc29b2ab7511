#pragma once

#include "json/record.h"

// One goods of the purchase–sale–stock summary: the opening stock and the period's
// movements, each signed by its effect on stock; the figures are never empty.
struct GoodsJxcListData {
    Opt<QString> goodsCode;
    Opt<int> goodsId;
    Opt<QString> goodsName;
    Opt<QString> unitName;
    Opt<QString> photo;
    double purQty = 0;
    double purTotal = 0;
    double saleQty = 0;
    double saleTotal = 0;
    double upQty = 0;
    double upTotal = 0;
    double adjQty = 0;
    double adjTotal = 0;
    double transQty = 0;
    double transTotal = 0;
    KELVO_FIELDS(GoodsJxcListData, (goodsCode, "goods_code"), (goodsId, "goods_id"), (goodsName, "goods_name"),
                 (unitName, "unit_name"), (photo, "photo"), (purQty, "pur_qty"), (purTotal, "pur_total"),
                 (saleQty, "sale_qty"), (saleTotal, "sale_total"), (upQty, "up_qty"), (upTotal, "up_total"),
                 (adjQty, "adj_qty"), (adjTotal, "adj_total"), (transQty, "trans_qty"), (transTotal, "trans_total"))
};

// Reply of "report/goods_jxc/list".
struct GoodsJxcListEntity {
    Opt<QList<GoodsJxcListData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The whole result's sums of the figure keys, and its row count.
    Opt<Json> sum;
    Opt<int> count;
    KELVO_FIELDS(GoodsJxcListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"),
                 (count, "count"))
};
