/*
 * Models one saved bill as a tree: the envelope holds the head, the head its goods lines, a line
 * its SKUs and a SKU its batches. Money lines and settled bills hang on the head beside the goods
 * lines. A reader walks down one optional list at a time and must test each before entering it,
 * since most members are Opt and an absent value differs from 0 or an empty list.
 */
#pragma once

#include "json/record.h"

// One batch of a SKU of a saved bill.
struct BillInfoDataRowsDetailsBatchs {
    Opt<QString> code;
    Opt<int> id;
    Opt<double> qty;
    Opt<double> diffQty;
    Opt<QString> prodDate;
    Opt<int> stockBatchId;
    KELVO_FIELDS(BillInfoDataRowsDetailsBatchs, (code, "code"), (id, "id"), (qty, "qty"), (diffQty, "diff_qty"),
                 (prodDate, "prod_date"), (stockBatchId, "stock_batch_id"))
};

// One SKU of a goods line of a saved bill.
struct BillInfoDataRowsDetails {
    Opt<QList<BillInfoDataRowsDetailsBatchs>> batchs;
    Opt<int> billId;
    Opt<double> cartTotal;
    Opt<int> colorId;
    Opt<QString> colorName;
    Opt<double> diffQty;
    // TpData takes a discount as a fraction of the price, absent meaning none. Used as such a
    // factor, the neutral fallback is 1; a fallback of 0 would turn the price into 0.
    Opt<double> discount;
    Opt<int> firmId;
    Opt<int> goodsId;
    Opt<int> id;
    Opt<double> price;
    Opt<double> cartPrice;
    Opt<double> qty;
    Opt<double> round;
    Opt<int> rowId;
    Opt<int> sizeId;
    Opt<QString> sizeName;
    // Held as one text, unlike `batchs`, which is a list of records.
    Opt<QString> snList;
    Opt<int> specId;
    Opt<QString> specName;
    Opt<double> total;
    // UnitDataSpecList uses this key for the base units in one spec, with 0 or absent for no fixed
    // rate, so test for both before dividing by it.
    Opt<double> unitRate;
    Opt<int> cartState;
    KELVO_FIELDS(BillInfoDataRowsDetails, (batchs, "batchs"), (billId, "bill_id"), (cartTotal, "cart_total"),
                 (colorId, "color_id"), (colorName, "color_name"), (diffQty, "diff_qty"), (discount, "discount"),
                 (firmId, "firm_id"), (goodsId, "goods_id"), (id, "id"), (price, "price"), (cartPrice, "cart_price"),
                 (qty, "qty"), (round, "round"), (rowId, "row_id"), (sizeId, "size_id"), (sizeName, "size_name"),
                 (snList, "sn_list"), (specId, "spec_id"), (specName, "spec_name"), (total, "total"),
                 (unitRate, "unit_rate"), (cartState, "cart_state"))
};

// One goods line of a saved bill.
struct BillInfoDataRows {
    Opt<QString> barcode;
    Opt<bool> batchState;
    Opt<int> billId;
    Opt<double> cartTotal;
    // BillGoodsData::needsSkuChoice decides from the same three counts (colour, size, spec), but
    // there they are plain ints with defaults; here an absent count has to be settled first.
    Opt<int> colorCount;
    Opt<QString> comment;
    Opt<QList<BillInfoDataRowsDetails>> details;
    Opt<double> discount;
    Opt<int> expDays;
    Opt<int> warnDays;
    Opt<bool> expState;
    Opt<bool> expand;
    Opt<int> firmId;
    Opt<QString> goodsCode;
    Opt<int> goodsId;
    Opt<QString> goodsName;
    Opt<QString> goodsPhoto;
    Opt<int> goodsUnitId;
    Opt<QString> goodsUnitName;
    Opt<int> goodsUnitType;
    Opt<int> id;
    Opt<double> qty;
    Opt<double> round;
    Opt<int> sizeCount;
    Opt<bool> snState;
    Opt<int> specCount;
    Opt<double> total;
    // A line carries warehouse ids of its own beside the two on the head, so code that changes one
    // level must consider the other.
    Opt<int> whseExId;
    Opt<int> whseId;
    Opt<int> levelId;
    Opt<int> promoteLimitId;
    Opt<int> promoteReachId;
    Opt<int> promoteSpecialId;
    Opt<int> defaultSpecId;
    Opt<QString> defaultSpecName;
    KELVO_FIELDS(BillInfoDataRows, (barcode, "barcode"), (batchState, "batch_state"), (billId, "bill_id"),
                 (cartTotal, "cart_total"), (colorCount, "color_count"), (comment, "comment"), (details, "details"),
                 (discount, "discount"), (expDays, "exp_days"), (warnDays, "warn_days"), (expState, "exp_state"),
                 (expand, "expand"), (firmId, "firm_id"), (goodsCode, "goods_code"), (goodsId, "goods_id"),
                 (goodsName, "goods_name"), (goodsPhoto, "goods_photo"), (goodsUnitId, "goods_unit_id"),
                 (goodsUnitName, "goods_unit_name"), (goodsUnitType, "goods_unit_type"), (id, "id"), (qty, "qty"),
                 (round, "round"), (sizeCount, "size_count"), (snState, "sn_state"), (specCount, "spec_count"),
                 (total, "total"), (whseExId, "whse_ex_id"), (whseId, "whse_id"), (levelId, "level_id"),
                 (promoteLimitId, "promote_limit_id"), (promoteReachId, "promote_reach_id"),
                 (promoteSpecialId, "promote_special_id"), (defaultSpecId, "default_spec_id"),
                 (defaultSpecName, "default_spec_name"))
};

// One money line of a saved bill: a cash account ("10…") or an expense or income subject ("6…").
struct BillInfoDataSubject {
    Opt<int> id;
    Opt<double> money;
    // The leading characters give the kind: "6401" falls under "64", expense, and "1001" under
    // "10", settlement accounts. Compare as text, and test for an absent code first.
    Opt<QString> code;
    Opt<QString> name;
    Opt<int> linkId;
    KELVO_FIELDS(BillInfoDataSubject, (id, "id"), (money, "money"), (code, "code"), (name, "name"),
                 (linkId, "link_id"))
};

// One partner bill settled by a payment or receipt bill.
struct BillInfoDataWriteOff {
    // The three amounts of this record are plain doubles that start at 0, so they can be summed
    // without a presence test, but an amount never set looks the same as a real 0.
    double cashMoney = 0;
    Opt<QString> code;
    Opt<QString> date;
    double finalTotal = 0;
    Opt<int> id;
    Opt<int> settle;
    Opt<int> status;
    Opt<int> typeId;
    Opt<int> writeBillId;
    double writeMoney = 0;
    KELVO_FIELDS(BillInfoDataWriteOff, (cashMoney, "cash_money"), (code, "code"), (date, "date"),
                 (finalTotal, "final_total"), (id, "id"), (settle, "settle"), (status, "status"),
                 (typeId, "type_id"), (writeBillId, "write_bill_id"), (writeMoney, "write_money"))
};

// The server's full copy of one saved bill (head, goods lines, money lines, settled bills).
struct BillInfoData {
    // Dates and times stay text in this record, which neither parses nor checks them.
    Opt<QString> accountTime;
    Opt<QList<QString>> attachInfo;
    Opt<double> cartTotal;
    Opt<double> cashMoney;
    Opt<QString> code;
    Opt<QString> comment;
    Opt<QString> courierCode;
    Opt<QString> createTime;
    Opt<QString> date;
    Opt<QString> deliveryName;
    Opt<double> discount;
    Opt<double> expensesMoney;
    Opt<double> finalTotal;
    Opt<int> firmId;
    Opt<int> id;
    Opt<int> source;
    Opt<int> tpAddrId;
    Opt<QString> summary;
    Opt<int> makerId;
    Opt<QString> makerName;
    Opt<int> ownerId;
    Opt<QString> ownerName;
    Opt<double> qty;
    Opt<double> round;
    Opt<QList<BillInfoDataRows>> rows;
    Opt<int> settle;
    // BillListData captions the codes of this key as 0 draft, 1 ordered and 2 shipped. Since 0 is
    // a real status, `if (status)` tells only that a code is present.
    Opt<int> status;
    // Cash accounts and expense or income subjects share this list, so a plain sum of `money`
    // mixes them; split by the start of `code` first.
    Opt<QList<BillInfoDataSubject>> subject;
    Opt<QString> promoteTips;
    Opt<double> total;
    Opt<int> tpId;
    Opt<QString> tpName;
    // TpData's codes are 1 for a customer and 0 for a supplier. `if (tpType)` is true for both, as
    // it tests presence; compare the value instead.
    Opt<int> tpType;
    Opt<int> tpLevelId;
    Opt<double> foreDebt;
    Opt<int> typeId;
    Opt<int> whseExId;
    Opt<QString> whseExName;
    Opt<int> whseId;
    Opt<QString> whseName;
    // The one KELVO_REQ member in these bill records; the name beside it is still Opt and may be
    // absent.
    KELVO_REQ(int, shopId);
    Opt<QString> shopName;
    Opt<QList<BillInfoDataWriteOff>> writeOff;
    KELVO_FIELDS(BillInfoData, (accountTime, "account_time"), (attachInfo, "attach_info"), (cartTotal, "cart_total"),
                 (cashMoney, "cash_money"), (code, "code"), (comment, "comment"), (courierCode, "courier_code"),
                 (createTime, "create_time"), (date, "date"), (deliveryName, "delivery_name"),
                 (discount, "discount"), (expensesMoney, "expenses_money"), (finalTotal, "final_total"),
                 (firmId, "firm_id"), (id, "id"), (source, "source"), (tpAddrId, "tp_addr_id"),
                 (summary, "summary"), (makerId, "maker_id"), (makerName, "maker_name"), (ownerId, "owner_id"),
                 (ownerName, "owner_name"), (qty, "qty"), (round, "round"), (rows, "rows"), (settle, "settle"),
                 (status, "status"), (subject, "subject"), (promoteTips, "promote_tips"), (total, "total"),
                 (tpId, "tp_id"), (tpName, "tp_name"), (tpType, "tp_type"), (tpLevelId, "tp_level_id"),
                 (foreDebt, "fore_debt"), (typeId, "type_id"), (whseExId, "whse_ex_id"),
                 (whseExName, "whse_ex_name"), (whseId, "whse_id"), (whseName, "whse_name"), (shopId, "shop_id"),
                 (shopName, "shop_name"), (writeOff, "write_off"))
};

// The envelope of bill/info.
struct BillInfoEntity {
    // A single bill rather than a list, so its presence is the only test before reading the head.
    Opt<BillInfoData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(BillInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
