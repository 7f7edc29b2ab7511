/*
 * Pairs news articles and their list envelope with JSON keys. Note that articleId is text while id
 * is an int, so the two are not interchangeable.
 */
#pragma once

#include "json/record.h"

// A news article.
struct NewsData {
    Opt<QString> articleId;
    Opt<QString> caption;
    Opt<QString> content;
    Opt<QString> createTime;
    Opt<int> id;
    // Declared through KELVO_REQ, unlike its Opt neighbours, yet still listed in KELVO_FIELDS.
    KELVO_REQ(QString, image);
    Opt<QString> type;
    Opt<QString> url;
    KELVO_FIELDS(NewsData, (articleId, "article_id"), (caption, "caption"), (content, "content"),
                 (createTime, "create_time"), (id, "id"), (image, "image"), (type, "type"), (url, "url"))
};

// Wraps the articles; check data before iterating.
struct NewsEntity {
    Opt<QList<NewsData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(NewsEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
