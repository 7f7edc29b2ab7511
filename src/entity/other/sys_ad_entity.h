/*
 * Maps the home page's advertisement reply between JSON and records, pairing members with their
 * wire keys.
 */
#pragma once

#include "json/record.h"

// One advertisement of the home page.
struct SysAdData {
    Opt<QString> content;
    Opt<qint64> count;
    Opt<qint64> id;
    Opt<QString> imgUrl;
    Opt<QString> openUrl;
    Opt<QString> title;
    Opt<qint64> type;
    Opt<QString> darkUrl;
    KELVO_FIELDS(SysAdData, (content, "content"), (count, "count"), (id, "id"), (imgUrl, "img_url"),
                 (openUrl, "open_url"), (title, "title"), (type, "type"), (darkUrl, "dark_url"))
};

// Reply of "home/block/ad".
struct SysAdEntity {
    // An absent list and an empty one are different states, so test for presence before walking
    // it.
    Opt<QList<SysAdData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(SysAdEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
