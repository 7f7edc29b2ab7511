/*
 * Maps the bills behind a customer's sales summary between JSON and records.
 */
#pragma once

#include "json/record.h"

// One bill behind a customer's sales summary.
struct CustSaleHistoryData {
    Opt<QString> date;
    Opt<int> id;
    Opt<double> qty;
    Opt<double> total;
    Opt<double> profit;
    Opt<int> tpId;
    Opt<QString> tpName;
    Opt<int> typeId;
    Opt<QString> summary;
    // The quoted strings are the wire keys: a member can be renamed freely, but changing a string
    // changes the JSON format.
    KELVO_FIELDS(CustSaleHistoryData, (date, "date"), (id, "id"), (qty, "qty"), (total, "total"), (profit, "profit"),
                 (tpId, "tp_id"), (tpName, "tp_name"), (typeId, "type_id"), (summary, "summary"))
};

// Reply of "report/cust_sale/history".
struct CustSaleHistoryEntity {
    Opt<QList<CustSaleHistoryData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CustSaleHistoryEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
