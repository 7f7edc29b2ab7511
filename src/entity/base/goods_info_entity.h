#pragma once

#include "json/record.h"

// One chosen value of an attribute type.
struct GoodsInfoDataAttrAttrList {
    Opt<int> id;
    Opt<QString> name;
    KELVO_FIELDS(GoodsInfoDataAttrAttrList, (id, "id"), (name, "name"))
};

// An attribute type of a goods with the values chosen for it.
struct GoodsInfoDataAttr {
    Opt<QList<GoodsInfoDataAttrAttrList>> attrList;
    Opt<int> typeId;
    Opt<QString> typeName;
    KELVO_FIELDS(GoodsInfoDataAttr, (attrList, "attr_list"), (typeId, "type_id"), (typeName, "type_name"))
};

// A colour chosen for a goods.
struct GoodsInfoDataColor {
    KELVO_REQ(int, id);
    Opt<QString> name;
    KELVO_FIELDS(GoodsInfoDataColor, (id, "id"), (name, "name"))
};

// The price of a goods at one price level for one spec.
struct GoodsInfoDataPrice {
    double price = 0;
    Opt<int> priceLevelId;
    Opt<int> specId;
    KELVO_FIELDS(GoodsInfoDataPrice, (price, "price"), (priceLevelId, "price_level_id"), (specId, "spec_id"))
};

// A size chosen for a goods.
struct GoodsInfoDataSize {
    KELVO_REQ(int, id);
    Opt<QString> name;
    KELVO_FIELDS(GoodsInfoDataSize, (id, "id"), (name, "name"))
};

// A spec of the goods' unit. The cart line editors derive their items from it.
struct GoodsInfoDataSpec {
    KELVO_REQ(int, id);
    QString name;
    Opt<double> unitRate;

    // The name, followed by "(rate base-unit)" when one unit of the spec holds
    // more than one base unit: "箱(20件)".
    QString caption(const QString &baseUnitName) const;

    KELVO_FIELDS(GoodsInfoDataSpec, (id, "id"), (name, "name"), (unitRate, "unit_rate"))
};

// The full record of one goods.
struct GoodsInfoData {
    QList<GoodsInfoDataAttr> attr;
    Opt<QString> barcode;
    Opt<bool> batchState;
    Opt<int> classId;
    Opt<int> classStdId;
    Opt<QString> className;
    Opt<int> classParId;
    Opt<int> classTopId;
    Opt<QString> code;
    QList<GoodsInfoDataColor> color;
    int colorCount = 0;
    Opt<QString> comment;
    Opt<QString> createTime;
    Opt<double> defPrice;
    Opt<int> expDays;
    Opt<bool> expState;
    Opt<int> firmId;
    Opt<int> id;
    Opt<int> lowerLimit;
    Opt<double> moq;
    Opt<QString> name;
    Opt<bool> onShelves;
    QString photo;
    Opt<QList<QString>> photoList;
    QList<GoodsInfoDataPrice> price;
    Opt<QString> shelvesTime;
    Opt<QString> shelvesTp;
    QList<GoodsInfoDataSize> size;
    int sizeCount = 0;
    Opt<bool> snState;
    QList<GoodsInfoDataSpec> spec;
    Opt<int> specCount;
    Opt<QString> spell;
    Opt<int> status;
    Opt<bool> stockWarn;
    KELVO_REQ(int, unitDefaultSpecId);
    Opt<int> unitId;
    Opt<QString> unitName;
    Opt<int> unitType;
    Opt<int> upperLimit;
    Opt<int> warnDays;
    QString video;
    QString videoThumbnail;
    Opt<QString> shelvesTpNames;

    // The price of a spec at a price level; absent when the goods has none there.
    Opt<double> priceOf(int priceLevelId, int specId) const;

    KELVO_FIELDS(GoodsInfoData, (attr, "attr"), (barcode, "barcode"), (batchState, "batch_state"),
                 (classId, "class_id"), (classStdId, "class_std_id"), (className, "class_name"),
                 (classParId, "class_par_id"), (classTopId, "class_top_id"), (code, "code"), (color, "color"),
                 (colorCount, "color_count"), (comment, "comment"), (createTime, "create_time"),
                 (defPrice, "def_price"), (expDays, "exp_days"), (expState, "exp_state"), (firmId, "firm_id"),
                 (id, "id"), (lowerLimit, "lower_limit"), (moq, "moq"), (name, "name"), (onShelves, "on_shelves"),
                 (photo, "photo"), (photoList, "photo_list"), (price, "price"), (shelvesTime, "shelves_time"),
                 (shelvesTp, "shelves_tp"), (size, "size"), (sizeCount, "size_count"), (snState, "sn_state"),
                 (spec, "spec"), (specCount, "spec_count"), (spell, "spell"), (status, "status"),
                 (stockWarn, "stock_warn"), (unitDefaultSpecId, "unit_default_spec_id"), (unitId, "unit_id"),
                 (unitName, "unit_name"), (unitType, "unit_type"), (upperLimit, "upper_limit"),
                 (warnDays, "warn_days"), (video, "video"), (videoThumbnail, "video_thumbnail"),
                 (shelvesTpNames, "shelves_tp_names"))
};

// The reply of base/goods/info: the one goods asked for, or none.
struct GoodsInfoEntity {
    Opt<QList<GoodsInfoData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
