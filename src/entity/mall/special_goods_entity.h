#pragma once

#include "json/record.h"

// One spec of a goods in a special-price scheme.
struct SpecialGoodsDataPriceList {
    Opt<double> price; // at the level the request named
    Opt<qint64> specId;
    Opt<QString> specName;
    Opt<double> specialPrice; // what the scheme holds already
    KELVO_FIELDS(SpecialGoodsDataPriceList, (price, "price"), (specId, "spec_id"), (specName, "spec_name"),
                 (specialPrice, "special_price"))
};

// A goods of a special-price scheme with its specs.
struct SpecialGoodsData {
    Opt<QString> code;
    Opt<double> defPrice;
    Opt<qint64> defaultSpecId;
    Opt<qint64> id;
    Opt<QString> name;
    Opt<QString> photo;
    Opt<QList<Opt<SpecialGoodsDataPriceList>>> priceList;
    KELVO_FIELDS(SpecialGoodsData, (code, "code"), (defPrice, "def_price"), (defaultSpecId, "default_spec_id"),
                 (id, "id"), (name, "name"), (photo, "photo"), (priceList, "price_list"))
};

// The envelope of mall/special/raw_goods_list.
struct SpecialGoodsEntity {
    Opt<QList<SpecialGoodsData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(SpecialGoodsEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
