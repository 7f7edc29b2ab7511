#pragma once

#include "json/record.h"

// One bill of a partner still open for settlement. `write_money`, `un_total` and
// `select` are the working values of the money bill being edited; the server
// need not send them.
struct TpAcntBillData {
    double cashMoney = 0;
    Opt<QString> code;
    Opt<QString> date;
    double finalTotal = 0;
    Opt<int> id;
    Opt<int> settle;
    Opt<int> status;
    Opt<int> typeId;
    double writeMoney = 0;
    double unTotal = 0;
    bool select = false;

    // The JSON text of toJson().
    QString toString() const;

    KELVO_FIELDS(TpAcntBillData, (cashMoney, "cash_money"), (code, "code"), (date, "date"),
                 (finalTotal, "final_total"), (id, "id"), (settle, "settle"), (status, "status"),
                 (typeId, "type_id"), (writeMoney, "write_money"), (unTotal, "un_total"), (select, "select"))
};

// Reply of "report/account/bill".
struct TpAcntBillEntity {
    Opt<QList<TpAcntBillData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(TpAcntBillEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
