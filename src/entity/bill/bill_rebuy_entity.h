/*
 * Models lines of a partner's earlier bills as one flat list, each line carrying its bill's head
 * figures, the goods' data and the SKUs with their batches. A page can group lines by bill id,
 * caption a group through statusText and ask needsSkuChoice how a line is to be entered. Both
 * methods dereference KELVO_REQ members, so they are meant for lines whose values have been filled
 * in.
 */
#pragma once

#include "json/record.h"

// One batch of a SKU of an earlier bill's line.
struct BillRebuyDataDetailsBatchs {
    KELVO_REQ(QString, code);
    KELVO_REQ(int, detailId);
    KELVO_REQ(double, diffQty);
    KELVO_REQ(int, id);
    KELVO_REQ(QString, prodDate);
    KELVO_REQ(double, qty);
    KELVO_FIELDS(BillRebuyDataDetailsBatchs, (code, "code"), (detailId, "detail_id"), (diffQty, "diff_qty"),
                 (id, "id"), (prodDate, "prod_date"), (qty, "qty"))
};

// One SKU of an earlier bill's line.
struct BillRebuyDataDetails {
    // Starts as an empty list, so a SKU without batches can be walked with no presence test.
    QList<BillRebuyDataDetailsBatchs> batchs;
    KELVO_REQ(double, cartPrice);
    KELVO_REQ(int, colorId);
    // This name, `sizeName` and `snList` are plain strings that start empty, while `specName` is
    // KELVO_REQ.
    QString colorName;
    KELVO_REQ(double, discount);
    KELVO_REQ(double, qty);
    KELVO_REQ(int, sizeId);
    QString sizeName;
    KELVO_REQ(int, specId);
    KELVO_REQ(QString, specName);
    KELVO_REQ(double, unitRate);
    KELVO_REQ(int, cartState);
    QString snList;
    KELVO_REQ(double, price);
    KELVO_FIELDS(BillRebuyDataDetails, (batchs, "batchs"), (cartPrice, "cart_price"), (colorId, "color_id"),
                 (colorName, "color_name"), (discount, "discount"), (qty, "qty"), (sizeId, "size_id"),
                 (sizeName, "size_name"), (specId, "spec_id"), (specName, "spec_name"), (unitRate, "unit_rate"),
                 (cartState, "cart_state"), (snList, "sn_list"), (price, "price"))
};

// One goods line of a partner's earlier bill, with that bill's head figures and
// the goods' current data, offered for re-buying or returning.
struct BillRebuyData {
    KELVO_REQ(QString, barcode);
    KELVO_REQ(bool, batchState);
    KELVO_REQ(QString, billCode);
    KELVO_REQ(int, billId);
    // A head figure repeated on each line of the bill, as `billTotal` is. Summing over lines
    // counts it too often: three lines of a bill totalling 100 would give 300, so take it once per
    // `billId`.
    KELVO_REQ(double, billQty);
    KELVO_REQ(double, billTotal);
    KELVO_REQ(int, billTypeId);
    KELVO_REQ(double, cartPrice);
    KELVO_REQ(int, classId);
    KELVO_REQ(QString, code);
    // One colour is enough for needsSkuChoice to return true, as one size is; specs count only
    // from two.
    KELVO_REQ(int, colorCount);
    KELVO_REQ(int, colorId);
    KELVO_REQ(QString, colorName);
    KELVO_REQ(QString, comment);
    KELVO_REQ(QString, createTime);
    KELVO_REQ(double, defPrice);
    KELVO_REQ(int, defaultSpecId);
    KELVO_REQ(QString, defaultSpecName);
    KELVO_REQ(int, detailId);
    KELVO_REQ(QList<BillRebuyDataDetails>, details);
    KELVO_REQ(double, discount);
    KELVO_REQ(int, expDays);
    KELVO_REQ(bool, expState);
    KELVO_REQ(bool, expand);
    KELVO_REQ(int, id);
    KELVO_REQ(QString, name);
    KELVO_REQ(bool, onShelves);
    KELVO_REQ(QString, photo);
    KELVO_REQ(double, price);
    KELVO_REQ(double, rowQty);
    KELVO_REQ(int, rowId);
    KELVO_REQ(int, sizeCount);
    KELVO_REQ(int, sizeId);
    KELVO_REQ(QString, sizeName);
    // Makes needsSkuChoice true by itself whichever way the stock moves, unlike `batchState` and
    // `expState`, which matter only when stock comes in.
    KELVO_REQ(bool, snState);
    KELVO_REQ(int, specCount);
    KELVO_REQ(int, specId);
    KELVO_REQ(QString, specName);
    // statusText reads this as the earlier bill's status: 0 and 1 have captions of their own, and
    // every other value shares the third.
    KELVO_REQ(int, status);
    KELVO_REQ(double, stockQty);
    KELVO_REQ(int, unitId);
    KELVO_REQ(QString, unitName);
    KELVO_REQ(double, unitRate);
    KELVO_REQ(int, unitType);
    KELVO_REQ(int, warnDays);
    // Unlike the other members of this record it is a plain value, false until set, and its key in
    // the field table is camel case where the other multiword keys use underscores.
    bool loadDetail = false;

    // The earlier bill's status as its group header shows it.
    QString statusText() const;
    // The line needs the page's SKU choice rather than a plain quantity;
    // batch and expiry tracking count only on bills that take stock in.
    bool needsSkuChoice(bool takesStockIn) const;

    // The keys are literals that the compiler does not compare with the member names, so renaming
    // a member must leave its key unchanged.
    KELVO_FIELDS(BillRebuyData, (barcode, "barcode"), (batchState, "batch_state"), (billCode, "bill_code"),
                 (billId, "bill_id"), (billQty, "bill_qty"), (billTotal, "bill_total"),
                 (billTypeId, "bill_type_id"), (cartPrice, "cart_price"), (classId, "class_id"), (code, "code"),
                 (colorCount, "color_count"), (colorId, "color_id"), (colorName, "color_name"),
                 (comment, "comment"), (createTime, "create_time"), (defPrice, "def_price"),
                 (defaultSpecId, "default_spec_id"), (defaultSpecName, "default_spec_name"),
                 (detailId, "detail_id"), (details, "details"), (discount, "discount"), (expDays, "exp_days"),
                 (expState, "exp_state"), (expand, "expand"), (id, "id"), (name, "name"),
                 (onShelves, "on_shelves"), (photo, "photo"), (price, "price"), (rowQty, "row_qty"),
                 (rowId, "row_id"), (sizeCount, "size_count"), (sizeId, "size_id"), (sizeName, "size_name"),
                 (snState, "sn_state"), (specCount, "spec_count"), (specId, "spec_id"), (specName, "spec_name"),
                 (status, "status"), (stockQty, "stock_qty"), (unitId, "unit_id"), (unitName, "unit_name"),
                 (unitRate, "unit_rate"), (unitType, "unit_type"), (warnDays, "warn_days"),
                 (loadDetail, "loadDetail"))
};

// The envelope of bill/rebuy/bill and bill/rebuy/goods.
struct BillRebuyEntity {
    // Lines of different bills can stand in this one list; `billId` tells them apart.
    KELVO_REQ(QList<BillRebuyData>, data);
    KELVO_REQ(QString, msg);
    KELVO_REQ(int, retCode);
    KELVO_FIELDS(BillRebuyEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
