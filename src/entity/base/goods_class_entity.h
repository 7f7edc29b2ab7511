#pragma once

#include "json/record.h"

// One node of the goods class tree. `space`, `expand` and `isSelected` are the
// tree views' own state; they travel through the grid rows made by toJson.
struct GoodsClassData {
    KELVO_REQ(int, id);
    QString name;
    QString space;
    bool expand = false;
    bool isSelected = false;
    Opt<int> parId;
    int sonCount = 0;
    Opt<int> sortId;
    Opt<int> stdId;
    KELVO_FIELDS(GoodsClassData, (id, "id"), (name, "name"), (space, "space"), (expand, "expand"),
                 (isSelected, "isSelected"), (parId, "par_id"), (sonCount, "son_count"), (sortId, "sort_id"),
                 (stdId, "std_id"))
};

// The reply of base/goods_class/list.
struct GoodsClassEntity {
    Opt<QList<GoodsClassData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(GoodsClassEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
