#pragma once

#include "json/record.h"

// One system goods class, offered when the online mall's category is chosen.
struct SysGoodsClassData {
    KELVO_REQ(qint64, id);
    Opt<QString> name;
    Opt<QString> tips;
    KELVO_FIELDS(SysGoodsClassData, (id, "id"), (name, "name"), (tips, "tips"))
};

// Reply of "sys/firm/goods_class".
struct SysGoodsClassEntity {
    Opt<QList<SysGoodsClassData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(SysGoodsClassEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
