#pragma once

#include "json/record.h"

// One spec of a goods offered in a mini-program share.
struct GoodsListPriceDataPriceList {
    KELVO_REQ(double, price);
    KELVO_REQ(double, levelPrice);
    KELVO_REQ(int, specId);
    KELVO_REQ(QString, specName);
    KELVO_FIELDS(GoodsListPriceDataPriceList, (price, "price"), (levelPrice, "level_price"), (specId, "spec_id"),
                 (specName, "spec_name"))
};

// One goods offered in a mini-program share, priced per spec.
struct GoodsListPriceData {
    KELVO_REQ(QString, code);
    KELVO_REQ(double, defPrice);
    KELVO_REQ(int, id);
    KELVO_REQ(QString, name);
    KELVO_REQ(QString, photo);
    Opt<double> price;
    KELVO_REQ(QList<GoodsListPriceDataPriceList>, priceList);
    KELVO_REQ(QString, unitName);
    KELVO_REQ(int, defSpecId);
    KELVO_FIELDS(GoodsListPriceData, (code, "code"), (defPrice, "def_price"), (id, "id"), (name, "name"),
                 (photo, "photo"), (price, "price"), (priceList, "price_list"), (unitName, "unit_name"),
                 (defSpecId, "def_spec_id"))
};

// The reply of mina/share/price. A reply without data reads as no goods.
struct GoodsListPriceEntity {
    QList<GoodsListPriceData> data;
    KELVO_REQ(QString, msg);
    KELVO_REQ(int, retCode);
    KELVO_FIELDS(GoodsListPriceEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
