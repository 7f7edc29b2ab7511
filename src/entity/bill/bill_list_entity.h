#pragma once

#include "json/record.h"

// One row of the bill centre: the head figures of one bill.
struct BillListData {
    // What the list's selection and batch work read on every loaded bill, side
    // by side at the start: a row is some 800 bytes, and these spread over it
    // cost a cache miss each once the list outgrows the cache. The field table
    // below keeps the server's order.
    Opt<int> id;
    Opt<bool> isSelected;
    Opt<int> typeId;
    KELVO_REQ(int, status);
    KELVO_REQ(int, settle);
    KELVO_REQ(int, source);
    Opt<int> billCount;
    Opt<QString> code;
    Opt<QString> comment;
    Opt<QString> createTime;
    Opt<double> finalTotal;
    Opt<QString> groupKey;
    Opt<QString> groupName;
    Opt<int> makerId;
    Opt<QString> makerName;
    Opt<double> qty;
    Opt<QString> summary;
    Opt<QString> tpName;
    Opt<QString> whseName;
    Opt<QString> whseExName;
    Opt<QString> accountTime;
    Opt<QString> ownerName;
    Opt<QString> date;
    Opt<QString> sendTime;
    Opt<double> total;
    Opt<double> cartTotal;
    Opt<double> cashMoney;
    Opt<double> expensesMoney;
    Opt<QString> courierCode;
    Opt<QString> deliveryName;
    Opt<QString> shopName;

    // The texts the bill grid shows for the three codes ("" for unknown codes).
    QString statusText() const;
    QString settleText() const;
    QString sourceText() const;

    KELVO_FIELDS(BillListData, (billCount, "bill_count"), (code, "code"), (comment, "comment"),
                 (createTime, "create_time"), (finalTotal, "final_total"), (groupKey, "group_key"),
                 (groupName, "group_name"), (id, "id"), (isSelected, "isSelected"), (makerId, "maker_id"),
                 (makerName, "maker_name"), (qty, "qty"), (settle, "settle"), (source, "source"),
                 (status, "status"), (summary, "summary"), (tpName, "tp_name"), (typeId, "type_id"),
                 (whseName, "whse_name"), (whseExName, "whse_ex_name"), (accountTime, "account_time"),
                 (ownerName, "owner_name"), (date, "date"), (sendTime, "send_time"), (total, "total"),
                 (cartTotal, "cart_total"), (cashMoney, "cash_money"), (expensesMoney, "expenses_money"),
                 (courierCode, "courier_code"), (deliveryName, "delivery_name"), (shopName, "shop_name"))
};

// The envelope of bill/list: one page of rows.
struct BillListEntity {
    Opt<QList<BillListData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(BillListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
