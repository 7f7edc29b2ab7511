#pragma once

#include "json/record.h"

// One entry of the share history. Every member may be missing from a reply:
// it then reads absent and is written as null.
struct ShareListData {
    Opt<qint64> count; // goods shared
    Opt<QString> createTime;
    Opt<qint64> id;
    Opt<QString> ids; // goods ids joined by ","
    Opt<QString> names;
    Opt<qint64> ownerId;
    Opt<QString> ownerName;
    Opt<qint64> shareType;
    Opt<QString> codeImage;
    Opt<QString> tips;
    KELVO_FIELDS(ShareListData, (count, "count"), (createTime, "create_time"), (id, "id"), (ids, "ids"),
                 (names, "names"), (ownerId, "owner_id"), (ownerName, "owner_name"), (shareType, "share_type"),
                 (codeImage, "code_image"), (tips, "tips"))
};

// What was shared, as the share list names it: "整个商城" … "促销活动", else "其他".
QString shareTypeText(std::optional<qint64> shareType);

// The envelope of mina/share/scene.
struct ShareListEntity {
    Opt<QList<ShareListData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(ShareListEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
