/*
 * Pairs the sales figures and their reply envelope with JSON keys. Here data is one record, not a
 * list, and an unset member stays distinct from zero.
 */
#pragma once

#include "json/record.h"

// Today's sales of the firm.
struct BlockSaleData {
    Opt<int> backCount;
    Opt<double> backTotal;
    Opt<int> count;
    // Fractional, unlike the two int counts.
    Opt<double> qty;
    Opt<double> total;
    KELVO_FIELDS(BlockSaleData, (backCount, "back_count"), (backTotal, "back_total"), (count, "count"), (qty, "qty"),
                 (total, "total"))
};

// The envelope of home/block/sale.
struct BlockSaleEntity {
    Opt<BlockSaleData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(BlockSaleEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
