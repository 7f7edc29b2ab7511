#pragma once

#include "json/record.h"

// One class shown on the mall's category page.
struct MallSelectionDataL {
    Opt<int> listId;
    Opt<QString> listName;
    Opt<int> listType; // 0 goods class, 1 goods attribute, 2 system class
    KELVO_FIELDS(MallSelectionDataL, (listId, "list_id"), (listName, "list_name"), (listType, "list_type"))
};

// The mall's category page. Read from "ls"; its designer saves the classes
// under "list", not through this record.
struct MallSelectionData {
    Opt<QString> createTime;
    Opt<int> firmId;
    QList<MallSelectionDataL> ls;
    Opt<int> style;
    Opt<int> userId;
    KELVO_FIELDS(MallSelectionData, (createTime, "create_time"), (firmId, "firm_id"), (ls, "ls"), (style, "style"),
                 (userId, "user_id"))
};

// The envelope of mall/selection/info.
struct MallSelectionEntity {
    Opt<MallSelectionData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(MallSelectionEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
