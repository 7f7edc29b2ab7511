#pragma once

#include "json/record.h"

class QDate;

// One batch near or past its expiry.
struct GoodsExpWarnData {
    Opt<QString> batchCode;
    Opt<int> expDays;
    Opt<int> expireDays;
    Opt<QString> goodsCode;
    Opt<int> goodsId;
    Opt<QString> goodsName;
    Opt<QString> goodsPhoto;
    Opt<QString> prodDate;
    Opt<double> stockQty;
    Opt<int> warnDays;
    Opt<int> whseId;
    Opt<QString> whseName;

    // Production date plus shelf life; invalid when either is missing or unreadable.
    QDate expiryDate() const;
    // The expiry date as "M-d到期"; "" without one.
    QString expiryText() const;
    // Days left: "剩余N天", past: "过期N天", due today (or unknown): "已到期".
    QString expireText() const;

    KELVO_FIELDS(GoodsExpWarnData, (batchCode, "batch_code"), (expDays, "exp_days"), (expireDays, "expire_days"),
                 (goodsCode, "goods_code"), (goodsId, "goods_id"), (goodsName, "goods_name"),
                 (goodsPhoto, "goods_photo"), (prodDate, "prod_date"), (stockQty, "stock_qty"),
                 (warnDays, "warn_days"), (whseId, "whse_id"), (whseName, "whse_name"))
};

// The envelope of home/block/goods_exp_warn.
struct GoodsExpWarnEntity {
    Opt<QList<GoodsExpWarnData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsExpWarnEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
