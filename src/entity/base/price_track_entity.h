#pragma once

#include "json/record.h"

// The tracked price and discount of one spec of a goods for the bill being written.
struct PriceTrackData {
    Opt<double> discount;
    Opt<double> price;
    Opt<int> specId;
    KELVO_FIELDS(PriceTrackData, (discount, "discount"), (price, "price"), (specId, "specId"))
};

// The reply of base/price/track.
struct PriceTrackEntity {
    Opt<QList<PriceTrackData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(PriceTrackEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
