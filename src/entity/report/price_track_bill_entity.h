#pragma once

#include "json/record.h"

// One earlier bill in which the goods was traded with the partner.
struct PriceTrackBillData {
    Opt<QString> accountTime;
    Opt<QString> code;
    Opt<QString> comment;
    Opt<double> finalTotal;
    Opt<int> id;
    Opt<int> typeId;
    Opt<double> price;
    Opt<double> discount;
    KELVO_FIELDS(PriceTrackBillData, (accountTime, "account_time"), (code, "code"), (comment, "comment"),
                 (finalTotal, "final_total"), (id, "id"), (typeId, "type_id"), (price, "price"),
                 (discount, "discount"))
};

// Reply of "report/price_track/bill".
struct PriceTrackBillEntity {
    Opt<QList<PriceTrackBillData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(PriceTrackBillEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
