#pragma once

#include "entity/report/goods_sale_info_entity.h"

// One SKU line of a customer's sales summary. Written exactly like a sales summary's line.
struct CustSaleInfoDataDetail : GoodsSaleInfoDataDetail {
    KELVO_FIELDS(CustSaleInfoDataDetail, KELVO_SKU_LINE_KEYS)
};

// The sales summary of one customer in a period; the counts are numbers.
struct CustSaleInfoData {
    Opt<double> backCount;
    Opt<double> backQty;
    Opt<double> backTotal;
    Opt<double> debt;
    Opt<QList<CustSaleInfoDataDetail>> detail;
    Opt<int> id;
    Opt<double> price;
    Opt<double> profit;
    Opt<double> saleCount;
    Opt<double> saleQty;
    Opt<double> saleTotal;
    KELVO_FIELDS(CustSaleInfoData, (backCount, "back_count"), (backQty, "back_qty"), (backTotal, "back_total"),
                 (debt, "debt"), (detail, "detail"), (id, "id"), (price, "price"), (profit, "profit"),
                 (saleCount, "sale_count"), (saleQty, "sale_qty"), (saleTotal, "sale_total"))
};

// Reply of "report/cust_sale/info".
struct CustSaleInfoEntity {
    Opt<CustSaleInfoData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CustSaleInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
