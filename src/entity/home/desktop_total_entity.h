/*
 * Pairs one flat set of business totals, and the envelope around it, with JSON keys. Every figure
 * is optional on its own, so a reader must settle what an unset one shows as, for instance with
 * value_or(0). A new figure needs both a member and an entry in KELVO_FIELDS.
 */
#pragma once

#include "json/record.h"

// The business totals of the desktop home.
struct DesktopTotalData {
    Opt<double> balanceTotal;
    Opt<double> payTotal;
    Opt<double> receiptTotal;
    Opt<double> sevenPurTotal;
    Opt<double> sevenSaleTotal;
    Opt<double> stockQty;
    Opt<double> stockTotal;
    Opt<double> todayPurTotal;
    Opt<double> todaySaleTotal;
    // The one whole-number figure here; the others are doubles.
    Opt<int> warnCount;
    Opt<double> yesterdayPurTotal;
    Opt<double> yesterdaySaleTotal;
    KELVO_FIELDS(DesktopTotalData, (balanceTotal, "balance_total"), (payTotal, "pay_total"),
                 (receiptTotal, "receipt_total"), (sevenPurTotal, "seven_pur_total"),
                 (sevenSaleTotal, "seven_sale_total"), (stockQty, "stock_qty"), (stockTotal, "stock_total"),
                 (todayPurTotal, "today_pur_total"), (todaySaleTotal, "today_sale_total"), (warnCount, "warn_count"),
                 (yesterdayPurTotal, "yesterday_pur_total"), (yesterdaySaleTotal, "yesterday_sale_total"))
};

// The envelope of home/block/desktop_total.
struct DesktopTotalEntity {
    Opt<DesktopTotalData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // The key "retCode" is camel case, while the totals use snake case.
    KELVO_FIELDS(DesktopTotalEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
