/*
 * Models two separate replies about shelving: a list of schemes with their price levels, and a
 * list of goods. Both use the same envelope shape, but the goods record holds no scheme id, so the
 * caller must remember which scheme it asked about.
 */
#pragma once

#include "json/record.h"

// A price level of a shelving scheme.
struct ShelvesDataTpList {
    Opt<int> levelId;
    Opt<QString> levelName;
    KELVO_FIELDS(ShelvesDataTpList, (levelId, "level_id"), (levelName, "level_name"))
};

// A shelving scheme (kept for conversion only).
struct ShelvesData {
    Opt<bool> allTp;
    Opt<QString> comment;
    Opt<QString> createTime;
    Opt<int> id;
    Opt<double> moq;
    Opt<double> saleLimit;
    Opt<int> status;
    Opt<int> totalGoods;
    // Optional at two depths: the list itself may be absent, and so may a single entry in it.
    // Check both before reading a level.
    Opt<QList<Opt<ShelvesDataTpList>>> tpList;
    Opt<int> userId;
    KELVO_FIELDS(ShelvesData, (allTp, "all_tp"), (comment, "comment"), (createTime, "create_time"), (id, "id"),
                 (moq, "moq"), (saleLimit, "sale_limit"), (status, "status"), (totalGoods, "total_goods"),
                 (tpList, "tp_list"), (userId, "user_id"))
};

struct ShelvesEntity {
    // An absent list and an empty one are different states here.
    Opt<QList<ShelvesData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(ShelvesEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

// A goods of a shelving scheme.
struct ShelvesGoodsData {
    Opt<QString> code;
    Opt<int> id;
    Opt<QString> name;
    Opt<QString> photo;
    KELVO_FIELDS(ShelvesGoodsData, (code, "code"), (id, "id"), (name, "name"), (photo, "photo"))
};

struct ShelvesGoodsEntity {
    Opt<QList<ShelvesGoodsData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(ShelvesGoodsEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
