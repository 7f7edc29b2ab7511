/*
 * Carries the help videos as one flat list inside the reply envelope. Videos of one group repeat
 * the same typeName, so a grouped view has to be built from that text.
 */
#pragma once

#include "json/record.h"

// One help video with its group name in one flat record.
struct AllHelpData {
    Opt<QString> content;
    Opt<QString> title;
    Opt<QString> typeName;
    Opt<QString> url;
    Opt<QString> video;
    Opt<QString> videoThumbnail;
    KELVO_FIELDS(AllHelpData, (content, "content"), (title, "title"), (typeName, "type_name"), (url, "url"),
                 (video, "video"), (videoThumbnail, "video_thumbnail"))
};

struct AllHelpEntity {
    Opt<QList<AllHelpData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(AllHelpEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
