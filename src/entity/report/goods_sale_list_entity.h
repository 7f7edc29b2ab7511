#pragma once

#include "json/record.h"

// One goods row of the goods sales report.
struct GoodsSaleListDataL {
    Opt<QString> code;
    Opt<int> count;
    Opt<int> id;
    Opt<QString> name;
    Opt<QString> photo;
    Opt<double> price;
    Opt<double> profit;
    Opt<double> qty;
    Opt<double> total;
    Opt<QString> unitName;
    KELVO_FIELDS(GoodsSaleListDataL, (code, "code"), (count, "count"), (id, "id"), (name, "name"), (photo, "photo"),
                 (price, "price"), (profit, "profit"), (qty, "qty"), (total, "total"), (unitName, "unit_name"))
};

// One page of the goods sales report with the totals sent alongside it.
struct GoodsSaleListData {
    Opt<int> count;
    QList<GoodsSaleListDataL> ls;
    Opt<double> profit;
    Opt<double> qty;
    Opt<double> total;
    // The bills of the whole selection (the sum of its rows' "count").
    Opt<int> bills;
    KELVO_FIELDS(GoodsSaleListData, (count, "count"), (ls, "ls"), (profit, "profit"), (qty, "qty"), (total, "total"), (bills, "bills"))
};

// Reply of "report/goods_sale/list".
struct GoodsSaleListEntity {
    Opt<GoodsSaleListData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsSaleListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
