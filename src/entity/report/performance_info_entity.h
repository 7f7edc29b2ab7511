#pragma once

#include "json/record.h"

// One bill of the staff member.
struct PerformanceInfoDataBillList {
    Opt<int> id;
    Opt<int> typeId;
    Opt<double> profit;
    Opt<double> qty;
    Opt<double> total;
    Opt<QString> accountTime;
    Opt<int> tpId;
    Opt<QString> tpName;
    KELVO_FIELDS(PerformanceInfoDataBillList, (id, "id"), (typeId, "type_id"), (profit, "profit"), (qty, "qty"),
                 (total, "total"), (accountTime, "account_time"), (tpId, "tp_id"), (tpName, "tp_name"))
};

// One goods the staff member sold, with its amount.
struct PerformanceInfoDataGoodsList {
    Opt<QString> code;
    Opt<int> id;
    Opt<QString> name;
    Opt<double> total;
    KELVO_FIELDS(PerformanceInfoDataGoodsList, (code, "code"), (id, "id"), (name, "name"), (total, "total"))
};

// One partner the staff member sold to, with its amount.
struct PerformanceInfoDataTpList {
    Opt<int> id;
    Opt<QString> name;
    Opt<QString> tel;
    Opt<double> total;
    KELVO_FIELDS(PerformanceInfoDataTpList, (id, "id"), (name, "name"), (tel, "tel"), (total, "total"))
};

// One staff member's detail: a page of bills and the whole goods and partner
// breakdowns.
struct PerformanceInfoData {
    Opt<QList<PerformanceInfoDataBillList>> billList;
    Opt<QList<PerformanceInfoDataGoodsList>> goodsList;
    Opt<QList<PerformanceInfoDataTpList>> tpList;
    KELVO_FIELDS(PerformanceInfoData, (billList, "bill_list"), (goodsList, "goods_list"), (tpList, "tp_list"))
};

// Reply of "report/performance/info".
struct PerformanceInfoEntity {
    Opt<PerformanceInfoData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(PerformanceInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
