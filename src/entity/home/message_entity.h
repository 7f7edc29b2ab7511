/*
 * Pairs message rows and their list envelope with JSON keys. Times stay as delivered text, with no
 * parsing here.
 */
#pragma once

#include "json/record.h"

// A message to the firm.
struct MessageData {
    Opt<QString> caption;
    Opt<QString> content;
    Opt<QString> createTime;
    Opt<int> createUserId;
    Opt<int> firmId;
    Opt<int> id;
    Opt<int> infoId;
    Opt<QString> infoTable;
    // Three states: unset, false and true. Testing the Opt itself tells only whether a value is
    // present, so dereference it for the flag.
    Opt<bool> read;
    Opt<QString> type;
    KELVO_FIELDS(MessageData, (caption, "caption"), (content, "content"), (createTime, "create_time"),
                 (createUserId, "create_user_id"), (firmId, "firm_id"), (id, "id"), (infoId, "info_id"),
                 (infoTable, "info_table"), (read, "read"), (type, "type"))
};

// Wraps the message rows; data may be unset as well as empty.
struct MessageEntity {
    Opt<QList<MessageData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(MessageEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
