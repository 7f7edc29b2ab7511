/*
 * Carries the overall report, in which one wide row gathers the figures of many kinds of business
 * for one group. A row holds both the members that identify its group and the figures themselves,
 * and nearly all of its meaning lies in which of them are present. The reply wraps the rows with a
 * status and with sums over the whole result.
 */
#pragma once

#include "json/record.h"

// The totals of one group over purchases, sales, returns, transfers, assemblies,
// stock adjustments, income and expenses.
struct ReportOverallTotalData {
    // The identifying members are all optional, so a row can leave out those that do not apply to
    // its group; test one before reading it.
    Opt<QString> billCode;
    Opt<int> billId;
    Opt<QString> className;
    Opt<QString> date;
    Opt<QString> goodsCode;
    Opt<int> goodsId;
    Opt<QString> goodsName;
    Opt<QString> ownerName;
    Opt<double> payTotal;
    // Returned quantities and amounts have members of their own, for purchases here and for sales
    // below; nothing in this struct nets them against purQty or saleQty.
    Opt<double> purBackQty;
    Opt<double> purBackTotal;
    Opt<double> purQty;
    Opt<double> purTotal;
    Opt<double> receiptTotal;
    // A separate key from purRoundTotal and saleRoundTotal; none of the three is derived from the
    // others here.
    Opt<double> roundTotal;
    Opt<double> saleBackQty;
    Opt<double> saleBackTotal;
    Opt<double> saleProfit;
    Opt<double> saleQty;
    Opt<double> saleTotal;
    Opt<int> shopId;
    Opt<QString> shopName;
    // The matching amount is stockAdjustTotal, declared near the end of the struct.
    Opt<double> stockAdjustQty;
    Opt<double> stockPackageQty;
    Opt<double> stockPackageTotal;
    Opt<double> stockTotal;
    Opt<double> stockTransQty;
    Opt<double> stockTransTotal;
    Opt<int> tpId;
    Opt<QString> tpName;
    Opt<int> typeId;
    Opt<QString> unitName;
    Opt<int> whseId;
    Opt<QString> whseName;
    Opt<QString> attrName;
    Opt<int> ownerId;
    Opt<double> stockAdjustTotal; // amount of the stock checks' gains and losses
    Opt<double> purRoundTotal;    // discount of purchases
    Opt<double> saleRoundTotal;   // discount of sales
    // A member is tied to JSON by its pair here, so a new figure needs both a declaration above
    // and a pair in this list.
    KELVO_FIELDS(ReportOverallTotalData, (billCode, "bill_code"), (billId, "bill_id"), (className, "class_name"),
                 (date, "date"), (goodsCode, "goods_code"), (goodsId, "goods_id"), (goodsName, "goods_name"),
                 (ownerName, "owner_name"), (payTotal, "pay_total"), (purBackQty, "pur_back_qty"),
                 (purBackTotal, "pur_back_total"), (purQty, "pur_qty"), (purTotal, "pur_total"),
                 (receiptTotal, "receipt_total"), (roundTotal, "round_total"), (saleBackQty, "sale_back_qty"),
                 (saleBackTotal, "sale_back_total"), (saleProfit, "sale_profit"), (saleQty, "sale_qty"),
                 (saleTotal, "sale_total"), (shopId, "shop_id"), (shopName, "shop_name"),
                 (stockAdjustQty, "stock_adjust_qty"), (stockPackageQty, "stock_package_qty"),
                 (stockPackageTotal, "stock_package_total"), (stockTotal, "stock_total"),
                 (stockTransQty, "stock_trans_qty"), (stockTransTotal, "stock_trans_total"), (tpId, "tp_id"),
                 (tpName, "tp_name"), (typeId, "type_id"), (unitName, "unit_name"), (whseId, "whse_id"),
                 (whseName, "whse_name"), (attrName, "attr_name"), (ownerId, "owner_id"),
                 (stockAdjustTotal, "stock_adjust_total"), (purRoundTotal, "pur_round_total"),
                 (saleRoundTotal, "sale_round_total"))
};

// Reply of "report/center/overall".
struct ReportOverallTotalEntity {
    Opt<QList<ReportOverallTotalData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The figures summed over every group, and the number of groups.
    Opt<Json> sum;
    Opt<int> count;
    // The status key is spelled "retCode" in camel case, unlike the snake case keys of the rows.
    KELVO_FIELDS(ReportOverallTotalEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"), (sum, "sum"), (count, "count"))
};
