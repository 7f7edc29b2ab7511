/*
 * Maps the stock info reply as a tree: the reply holds one goods, the goods a list of warehouses,
 * each warehouse a list of SKU rows, and each SKU row its batches and serial numbers. KELVO_FIELDS
 * pairs the members with their JSON keys at every level. Members wrapped in Opt can be without a
 * value, while the plain lists, doubles and text start out empty or zero.
 */
#pragma once

#include "json/record.h"

// One batch of a SKU in stock.
struct StockInfoDataWhseListDetailBatchList {
    Opt<QString> code;
    Opt<int> detailId;
    Opt<QString> expDate;
    Opt<int> firmId;
    Opt<int> id;
    Opt<double> price;
    Opt<QString> prodDate;
    Opt<double> qty;
    Opt<double> total;
    Opt<QString> warnDate;
    KELVO_FIELDS(StockInfoDataWhseListDetailBatchList, (code, "code"), (detailId, "detail_id"), (expDate, "exp_date"),
                 (firmId, "firm_id"), (id, "id"), (price, "price"), (prodDate, "prod_date"), (qty, "qty"),
                 (total, "total"), (warnDate, "warn_date"))
};

// One serial number in stock.
struct StockInfoDataWhseListDetailSnList {
    Opt<int> detailId;
    Opt<int> firmId;
    Opt<QString> snCode;
    KELVO_FIELDS(StockInfoDataWhseListDetailSnList, (detailId, "detail_id"), (firmId, "firm_id"), (snCode, "sn_code"))
};

// The stock of one SKU (spec, colour and size) in one warehouse. Its defaults are
// set by its constructor, which reading starts from.
struct StockInfoDataWhseListDetail {
    // The three doubles have no initialiser of their own, so without this constructor they would
    // hold indeterminate values until something is read into them.
    StockInfoDataWhseListDetail() : colorName(QString()), price(0), qty(0), total(0) {}

    QList<StockInfoDataWhseListDetailBatchList> batchList;
    QList<StockInfoDataWhseListDetailSnList> snList;
    // The ids that place this row (colour, goods, row, size, spec and warehouse) are declared with
    // KELVO_REQ, unlike firmId, which is an Opt and may be unset.
    KELVO_REQ(int, colorId);
    QString colorName;
    Opt<int> firmId;
    KELVO_REQ(int, goodsId);
    KELVO_REQ(int, id);
    double price;
    double qty;
    KELVO_REQ(int, sizeId);
    Opt<QString> sizeName;
    KELVO_REQ(int, specId);
    Opt<QString> specName;
    double total;
    Opt<double> unitRate;
    KELVO_REQ(int, whseId);
    KELVO_FIELDS(StockInfoDataWhseListDetail, (batchList, "batch_list"), (snList, "sn_list"), (colorId, "color_id"),
                 (colorName, "color_name"), (firmId, "firm_id"), (goodsId, "goods_id"), (id, "id"), (price, "price"),
                 (qty, "qty"), (sizeId, "size_id"), (sizeName, "size_name"), (specId, "spec_id"),
                 (specName, "spec_name"), (total, "total"), (unitRate, "unit_rate"), (whseId, "whse_id"))
};

// The goods' stock in one warehouse.
struct StockInfoDataWhseList {
    QList<StockInfoDataWhseListDetail> detail;
    Opt<double> price;
    Opt<double> qty;
    Opt<double> total;
    Opt<int> whseId;
    Opt<QString> whseName;
    KELVO_FIELDS(StockInfoDataWhseList, (detail, "detail"), (price, "price"), (qty, "qty"), (total, "total"),
                 (whseId, "whse_id"), (whseName, "whse_name"))
};

// The stock of one goods over every warehouse, down to SKUs, batches and serial numbers.
struct StockInfoData {
    Opt<bool> batchState;
    Opt<int> colorCount;
    Opt<int> expDays;
    Opt<bool> expState;
    Opt<int> goodsId;
    Opt<QString> goodsCode;
    Opt<QString> goodsName;
    Opt<QString> goodsPhoto;
    Opt<int> sizeCount;
    Opt<int> specCount;
    // Plain doubles starting at 0: unlike the Opt figures of the warehouse record, they cannot
    // tell a missing sum from a sum of zero.
    double sumQty = 0;
    double sumTotal = 0;
    Opt<QString> unitName;
    Opt<int> unitType;
    Opt<bool> snState;
    Opt<int> warnDays;
    Opt<int> upperLimit;
    Opt<int> lowerLimit;
    // A plain list, so a goods without stock rows is an empty list and code can loop over it
    // without first testing for a value.
    QList<StockInfoDataWhseList> whseList;
    KELVO_FIELDS(StockInfoData, (batchState, "batch_state"), (colorCount, "color_count"), (expDays, "exp_days"),
                 (expState, "exp_state"), (goodsId, "goods_id"), (goodsCode, "goods_code"), (goodsName, "goods_name"),
                 (goodsPhoto, "goods_photo"), (sizeCount, "size_count"), (specCount, "spec_count"),
                 (sumQty, "sum_qty"), (sumTotal, "sum_total"), (unitName, "unit_name"), (unitType, "unit_type"),
                 (snState, "sn_state"), (warnDays, "warn_days"), (upperLimit, "upper_limit"),
                 (lowerLimit, "lower_limit"), (whseList, "whse_list"))
};

// Reply of "report/stock/info".
struct StockInfoEntity {
    // The goods itself is optional: test it before reaching into whseList.
    Opt<StockInfoData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(StockInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
