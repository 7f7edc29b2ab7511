#pragma once

#include "json/record.h"

// One home dashboard block the user may show; `id` is the kind of block, and
// a block without `sortId` is not in the user's column.
struct BlockData {
    Opt<int> sortId;
    Opt<int> id;
    Opt<QString> title;
    Opt<QString> type;
    KELVO_FIELDS(BlockData, (sortId, "sort_id"), (id, "id"), (title, "title"), (type, "type"))
};

// The reply of home/block/list.
struct BlockEntity {
    Opt<QList<BlockData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(BlockEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
