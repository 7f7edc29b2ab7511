#pragma once

#include "json/record.h"

// One customer row of the customer sales report.
struct CustSaleListDataLs {
    Opt<int> count;
    Opt<int> id;
    Opt<QString> img;
    Opt<QString> name;
    Opt<double> price;
    Opt<double> qty;
    Opt<QString> tel;
    Opt<double> total;
    Opt<double> profit;
    KELVO_FIELDS(CustSaleListDataLs, (count, "count"), (id, "id"), (img, "img"), (name, "name"), (price, "price"),
                 (qty, "qty"), (tel, "tel"), (total, "total"), (profit, "profit"))
};

// One page of the customer sales report with the figures sent alongside it.
struct CustSaleListData {
    Opt<int> count;
    QList<CustSaleListDataLs> ls;
    Opt<double> qty;
    Opt<double> total;
    Opt<double> profit;
    // The bills of the whole selection (the sum of its rows' "count").
    Opt<int> bills;
    KELVO_FIELDS(CustSaleListData, (count, "count"), (ls, "ls"), (qty, "qty"), (total, "total"), (profit, "profit"),
                 (bills, "bills"))
};

// Reply of "report/cust_sale/list".
struct CustSaleListEntity {
    Opt<CustSaleListData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CustSaleListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
