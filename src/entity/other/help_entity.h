#pragma once

#include "json/record.h"

// One help video; its files lie under "sys/help/" of the delivery host.
struct HelpDataItems {
    KELVO_REQ(QString, title);
    KELVO_REQ(QString, content);
    KELVO_REQ(QString, url);
    KELVO_REQ(QString, video);
    KELVO_REQ(QString, videoThumbnail);
    KELVO_FIELDS(HelpDataItems, (title, "title"), (content, "content"), (url, "url"), (video, "video"),
                 (videoThumbnail, "video_thumbnail"))
};

// One group of help videos.
struct HelpData {
    KELVO_REQ(QList<HelpDataItems>, items);
    KELVO_REQ(QString, typeName);
    KELVO_FIELDS(HelpData, (items, "items"), (typeName, "type_name"))
};

// Reply of "other/help/list". Its reader takes a reply without a list as an
// empty one, so the list may be absent.
struct HelpEntity {
    Opt<QList<HelpData>> data;
    KELVO_REQ(QString, msg);
    KELVO_REQ(qint64, retCode);
    KELVO_FIELDS(HelpEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
