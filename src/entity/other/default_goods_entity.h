#pragma once

#include "json/record.h"

// The goods class and the unit a new goods record starts with. The service
// sends every key; the few it only carries along (ids of the firm, the spec's
// unit and the class's top class) may be missing without breaking the hand-over
// of the unit to the unit record, which writes this record whole.

struct DefaultGoodsDataGoodsClass {
    KELVO_REQ(int, id);
    KELVO_REQ(QString, name);
    KELVO_REQ(int, parId);
    Opt<int> topId;
    KELVO_FIELDS(DefaultGoodsDataGoodsClass, (id, "id"), (name, "name"), (parId, "par_id"), (topId, "top_id"))
};

struct DefaultGoodsDataUnitSpecList {
    Opt<int> firmId;
    KELVO_REQ(int, id);
    KELVO_REQ(QString, name);
    KELVO_REQ(int, sortId);
    Opt<int> unitId;
    KELVO_REQ(double, unitRate);
    KELVO_FIELDS(DefaultGoodsDataUnitSpecList, (firmId, "firm_id"), (id, "id"), (name, "name"), (sortId, "sort_id"),
                 (unitId, "unit_id"), (unitRate, "unit_rate"))
};

struct DefaultGoodsDataUnit {
    KELVO_REQ(int, defaultSpecId);
    Opt<int> firmId;
    KELVO_REQ(int, id);
    KELVO_REQ(QString, name);
    KELVO_REQ(QList<DefaultGoodsDataUnitSpecList>, specList);
    KELVO_REQ(QString, specNames);
    KELVO_REQ(bool, sys);
    KELVO_REQ(int, unitType);
    KELVO_FIELDS(DefaultGoodsDataUnit, (defaultSpecId, "default_spec_id"), (firmId, "firm_id"), (id, "id"),
                 (name, "name"), (specList, "spec_list"), (specNames, "spec_names"), (sys, "sys"),
                 (unitType, "unit_type"))
};

struct DefaultGoodsData {
    KELVO_REQ(DefaultGoodsDataGoodsClass, goodsClass);
    KELVO_REQ(DefaultGoodsDataUnit, unit);
    KELVO_FIELDS(DefaultGoodsData, (goodsClass, "goods_class"), (unit, "unit"))
};

// Reply of "other/config/default_goods_info".
struct DefaultGoodsEntity {
    KELVO_REQ(DefaultGoodsData, data);
    KELVO_REQ(QString, msg);
    KELVO_REQ(int, retCode);
    KELVO_FIELDS(DefaultGoodsEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
