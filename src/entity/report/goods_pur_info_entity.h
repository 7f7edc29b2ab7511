#pragma once

#include "entity/report/goods_sale_info_entity.h"

// One SKU line of a goods' purchase summary. Written exactly like a sales summary's line.
struct GoodsPurInfoDataDetail : GoodsSaleInfoDataDetail {
    KELVO_FIELDS(GoodsPurInfoDataDetail, KELVO_SKU_LINE_KEYS)
};

// The purchase summary of one goods in a period; the counts are numbers, not integers.
struct GoodsPurInfoData {
    Opt<double> backCount;
    Opt<double> backQty;
    Opt<double> backTotal;
    Opt<QList<GoodsPurInfoDataDetail>> detail;
    Opt<int> id;
    Opt<double> price;
    Opt<double> purCount;
    Opt<double> purQty;
    Opt<double> purTotal;
    Opt<double> stockQty;
    KELVO_FIELDS(GoodsPurInfoData, (backCount, "back_count"), (backQty, "back_qty"), (backTotal, "back_total"),
                 (detail, "detail"), (id, "id"), (price, "price"), (purCount, "pur_count"), (purQty, "pur_qty"),
                 (purTotal, "pur_total"), (stockQty, "stock_qty"))
};

// Reply of "report/goods_pur/info".
struct GoodsPurInfoEntity {
    Opt<GoodsPurInfoData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsPurInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
