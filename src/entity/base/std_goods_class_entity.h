#pragma once

#include "json/record.h"

// One node of a tree of standard goods classes; "expand", "select" and
// "space" are display state kept with the node.
struct StdGoodsClassData {
    KELVO_REQ(bool, hasSon);
    KELVO_REQ(qint64, id);
    QString name;
    KELVO_REQ(qint64, parId);
    bool expand = false;
    bool select = false;
    QString space;
    KELVO_FIELDS(StdGoodsClassData, (hasSon, "has_son"), (id, "id"), (name, "name"), (parId, "par_id"),
                 (expand, "expand"), (select, "select"), (space, "space"))
};

struct StdGoodsClassEntity {
    Opt<QList<StdGoodsClassData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(StdGoodsClassEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
