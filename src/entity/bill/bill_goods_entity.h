#pragma once

#include "json/record.h"

// One unit spec of a goods offered to a bill, priced for that bill (SKU dimension 0).
struct BillGoodsDataSpec {
    KELVO_REQ(int, id);
    QString name;
    Opt<double> price;
    Opt<double> discount;
    Opt<double> unitRate;
    KELVO_FIELDS(BillGoodsDataSpec, (id, "id"), (name, "name"), (price, "price"), (discount, "discount"),
                 (unitRate, "unit_rate"))
};

// Stock of one SKU in the bill's warehouse.
struct BillGoodsDataStock {
    Opt<int> colorId;
    Opt<int> id;
    double qty = 0;
    Opt<int> sizeId;
    Opt<int> specId;
    KELVO_FIELDS(BillGoodsDataStock, (colorId, "color_id"), (id, "id"), (qty, "qty"), (sizeId, "size_id"),
                 (specId, "spec_id"))
};

// One colour of a goods (SKU dimension 2).
struct BillGoodsDataColor {
    KELVO_REQ(int, id);
    QString name;
    KELVO_FIELDS(BillGoodsDataColor, (id, "id"), (name, "name"))
};

// One size of a goods (SKU dimension 1).
struct BillGoodsDataSize {
    KELVO_REQ(int, id);
    QString name;
    KELVO_FIELDS(BillGoodsDataSize, (id, "id"), (name, "name"))
};

// One goods offered to the bill being written: identity, tracking, SKU dimensions,
// the prices worked out for this bill and its stock in the bill's warehouse.
struct BillGoodsData {
    QString barcode;
    bool batchState = false;
    Opt<int> classId;
    QString code;
    Opt<int> defaultSpecId;
    QString defaultSpecName;
    QList<BillGoodsDataColor> color;
    int colorCount = 0;
    QString comment;
    double defPrice = 0;
    double price = 0;
    double discount = 1;
    double stockQty = 0;
    int expDays = 0;
    int warnDays = 0;
    bool expState = false;
    KELVO_REQ(int, id);
    QString name;
    bool onShelves = false;
    QString photo;
    QList<BillGoodsDataSize> size;
    int sizeCount = 0;
    bool snState = false;
    QList<BillGoodsDataSpec> spec;
    int specCount = 1;
    int status = 1;
    QList<BillGoodsDataStock> stock;
    Opt<int> unitId;
    Opt<QString> unitName;
    int unitType = 0;
    Opt<int> levelId;

    // Stock of the SKU with these ids, summed over the matching entries; an
    // absent id matches every entry (all sizes of one colour and spec, say).
    // 0 when no entry matches.
    double stockOf(Opt<int> specId, Opt<int> colorId, Opt<int> sizeId) const;
    // The goods has more than one spec, or colours, or sizes to choose from.
    bool needsSkuChoice() const;

    KELVO_FIELDS(BillGoodsData, (barcode, "barcode"), (batchState, "batch_state"), (classId, "class_id"),
                 (code, "code"), (defaultSpecId, "default_spec_id"), (defaultSpecName, "default_spec_name"),
                 (color, "color"), (colorCount, "color_count"), (comment, "comment"), (defPrice, "def_price"),
                 (price, "price"), (discount, "discount"), (stockQty, "stock_qty"), (expDays, "exp_days"),
                 (warnDays, "warn_days"), (expState, "exp_state"), (id, "id"), (name, "name"),
                 (onShelves, "on_shelves"), (photo, "photo"), (size, "size"), (sizeCount, "size_count"),
                 (snState, "sn_state"), (spec, "spec"), (specCount, "spec_count"), (status, "status"),
                 (stock, "stock"), (unitId, "unit_id"), (unitName, "unit_name"), (unitType, "unit_type"),
                 (levelId, "level_id"))
};

// The envelope of bill/goods/list and bill/goods/info.
struct BillGoodsEntity {
    Opt<QList<BillGoodsData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(BillGoodsEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
