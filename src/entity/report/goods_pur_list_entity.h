#pragma once

#include "json/record.h"

// One goods row of the goods purchase report.
struct GoodsPurListDataLs {
    Opt<QString> code;
    Opt<int> count;
    Opt<int> id;
    Opt<QString> name;
    Opt<QString> photo;
    Opt<double> price;
    Opt<double> qty;
    Opt<double> total;
    Opt<QString> unitName;
    KELVO_FIELDS(GoodsPurListDataLs, (code, "code"), (count, "count"), (id, "id"), (name, "name"), (photo, "photo"),
                 (price, "price"), (qty, "qty"), (total, "total"), (unitName, "unit_name"))
};

// One page of the goods purchase report with the figures sent alongside it.
struct GoodsPurListData {
    Opt<int> count;
    QList<GoodsPurListDataLs> ls;
    Opt<double> qty;
    Opt<double> total;
    // The bills of the whole selection (the sum of its rows' "count").
    Opt<int> bills;
    KELVO_FIELDS(GoodsPurListData, (count, "count"), (ls, "ls"), (qty, "qty"), (total, "total"), (bills, "bills"))
};

// Reply of "report/goods_pur/list".
struct GoodsPurListEntity {
    Opt<GoodsPurListData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsPurListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
