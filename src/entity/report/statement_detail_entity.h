#pragma once

#include "json/record.h"

// One goods line of a statement bill.
struct StatementDetailDataBillListDetail {
    Opt<QString> code;
    Opt<QString> name;
    Opt<double> qty;
    Opt<double> cash;
    Opt<double> total;
    KELVO_FIELDS(StatementDetailDataBillListDetail, (code, "code"), (name, "name"), (qty, "qty"), (cash, "cash"),
                 (total, "total"))
};

// One bill of a statement, or one group of bills when the statement is grouped.
struct StatementDetailDataBillList {
    Opt<double> cashMoney;
    Opt<QString> code;
    Opt<QString> date;
    Opt<QString> comment;
    Opt<QString> summary;
    Opt<double> debtMoney;
    QList<StatementDetailDataBillListDetail> detail;
    Opt<double> finalTotal;
    Opt<QString> groupKey;
    Opt<int> id;
    Opt<double> qty;
    Opt<double> sumCashMoney;
    Opt<double> sumFinalTotal;
    Opt<int> typeId;
    KELVO_FIELDS(StatementDetailDataBillList, (cashMoney, "cash_money"), (code, "code"), (date, "date"),
                 (comment, "comment"), (summary, "summary"), (debtMoney, "debt_money"), (detail, "detail"),
                 (finalTotal, "final_total"), (groupKey, "group_key"), (id, "id"), (qty, "qty"),
                 (sumCashMoney, "sum_cash_money"), (sumFinalTotal, "sum_final_total"), (typeId, "type_id"))
};

// One partner's statement of a date range: the debts around it and a page of its bills.
struct StatementDetailData {
    Opt<QList<StatementDetailDataBillList>> billList;
    Opt<double> currDebt;
    Opt<double> currMoney;
    Opt<double> currTotal;
    Opt<double> prevDebt;
    KELVO_FIELDS(StatementDetailData, (billList, "bill_list"), (currDebt, "curr_debt"), (currMoney, "curr_money"),
                 (currTotal, "curr_total"), (prevDebt, "prev_debt"))
};

// Reply of "report/statement/detail".
struct StatementDetailEntity {
    Opt<StatementDetailData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(StatementDetailEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
