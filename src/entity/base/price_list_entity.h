#pragma once

#include "json/record.h"

// The price of a goods at one level for one spec.
struct PriceListDataPrice {
    Opt<double> price;
    Opt<int> priceLevelId;
    Opt<int> specId;
    KELVO_FIELDS(PriceListDataPrice, (price, "price"), (priceLevelId, "price_level_id"), (specId, "spec_id"))
};

// The prices of one goods, as the batch price editor loads them.
struct PriceListData {
    Opt<double> defPrice;
    Opt<int> id;
    Opt<QString> name;
    QList<PriceListDataPrice> price;
    KELVO_FIELDS(PriceListData, (defPrice, "def_price"), (id, "id"), (name, "name"), (price, "price"))
};

// The reply of base/price/list.
struct PriceListEntity {
    Opt<QList<PriceListData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(PriceListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
