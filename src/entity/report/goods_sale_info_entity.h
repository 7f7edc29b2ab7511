#pragma once

#include "json/record.h"

// The keys of a SKU line, shared by the sales, purchase and customer summaries.
#define KELVO_SKU_LINE_KEYS (colorName, "color_name"), (id, "id"), (price, "price"), (qty, "qty"), \
    (sizeName, "size_name"), (specName, "spec_name"), (total, "total")

// One SKU line of a sales or purchase summary: spec, colour and size, quantity,
// price and amount.
struct GoodsSaleInfoDataDetail {
    Opt<QString> colorName;
    Opt<int> id;
    Opt<double> price;
    Opt<double> qty;
    Opt<QString> sizeName;
    Opt<QString> specName;
    Opt<double> total;
    KELVO_FIELDS(GoodsSaleInfoDataDetail, KELVO_SKU_LINE_KEYS)
};

// The sales summary of one goods in a period. Its SKU lines are read leniently: an
// entry that is no record stays as an empty entry in its place.
struct GoodsSaleInfoData {
    Opt<double> backCount;
    Opt<double> backQty;
    Opt<double> backTotal;
    Opt<QList<Opt<GoodsSaleInfoDataDetail>>> detail;
    Opt<int> id;
    Opt<double> price;
    Opt<double> profit;
    Opt<double> saleCount;
    Opt<double> saleQty;
    Opt<double> saleTotal;
    Opt<double> stockQty;
    KELVO_FIELDS(GoodsSaleInfoData, (backCount, "back_count"), (backQty, "back_qty"), (backTotal, "back_total"),
                 (detail, "detail"), (id, "id"), (price, "price"), (profit, "profit"), (saleCount, "sale_count"),
                 (saleQty, "sale_qty"), (saleTotal, "sale_total"), (stockQty, "stock_qty"))
};

// Reply of "report/goods_sale/info".
struct GoodsSaleInfoEntity {
    Opt<GoodsSaleInfoData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsSaleInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
