#pragma once

#include "json/record.h"

// The price of a goods at one price level for one spec, with the spec's name.
struct GoodsPriceData {
    Opt<int> id;
    Opt<int> levelId;
    Opt<double> price;
    Opt<int> specId;
    Opt<QString> specName;
    KELVO_FIELDS(GoodsPriceData, (id, "id"), (levelId, "level_id"), (price, "price"), (specId, "spec_id"),
                 (specName, "spec_name"))
};

struct GoodsPriceEntity {
    Opt<QList<GoodsPriceData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsPriceEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
