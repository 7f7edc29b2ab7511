#pragma once

#include "json/record.h"

// The price of a goods at one price level.
struct GoodsListDataPrice {
    Opt<double> price;
    Opt<QString> priceName;
    Opt<int> priceId;
    KELVO_FIELDS(GoodsListDataPrice, (price, "price"), (priceName, "price_name"), (priceId, "price_id"))
};

// One row of the goods list.
struct GoodsListData {
    Opt<int> classId;
    Opt<QString> unitName;
    Opt<QString> className;
    Opt<QString> code;
    Opt<QString> comment;
    Opt<double> defPrice;
    Opt<int> defaultSpecId;
    Opt<QString> defaultSpecName;
    KELVO_REQ(int, id);
    Opt<QString> name;
    bool onShelves = false;
    Opt<QString> shelvesTp;
    Opt<QString> shelvesTime;
    Opt<QString> barcode;
    QString photo;
    Opt<int> specCount;
    Opt<int> status;
    Opt<double> stockQty;
    Opt<double> moq;
    bool selected = false;
    Opt<QString> sortData;
    Opt<double> sharePrice;
    Opt<QString> createTime;
    bool batchState = false;
    bool expState = false;
    Opt<int> expDays;
    Opt<QList<GoodsListDataPrice>> price;

    // The row's price at a level: that of the first entry of the level, 0 without
    // one; absent when the row came without prices.
    Opt<double> levelPrice(int priceLevelId) const;

    KELVO_FIELDS(GoodsListData, (classId, "class_id"), (unitName, "unit_name"), (className, "class_name"),
                 (code, "code"), (comment, "comment"), (defPrice, "def_price"), (defaultSpecId, "default_spec_id"),
                 (defaultSpecName, "default_spec_name"), (id, "id"), (name, "name"), (onShelves, "on_shelves"),
                 (shelvesTp, "shelves_tp"), (shelvesTime, "shelves_time"), (barcode, "barcode"), (photo, "photo"),
                 (specCount, "spec_count"), (status, "status"), (stockQty, "stock_qty"), (moq, "moq"),
                 (selected, "selected"), (sortData, "sort_data"), (sharePrice, "share_price"),
                 (createTime, "create_time"), (batchState, "batch_state"), (expState, "exp_state"),
                 (expDays, "exp_days"), (price, "price"))
};

// The reply of base/goods/list: one page of rows.
struct GoodsListEntity {
    QList<GoodsListData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
