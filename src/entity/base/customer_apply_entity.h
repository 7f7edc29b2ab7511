/*
 * Holds visitors' applications and the reply envelope that lists them. Members without a value
 * stay empty in their Opt, so a missing field can be told from a zero or an empty text.
 */
#pragma once

#include "json/record.h"

// A mini-program visitor's application to become a customer. `reply`: 1 new,
// 2 approved, 3 refused.
struct CustomerApplyData {
    Opt<QString> avatarUrl;
    Opt<QString> city;
    Opt<QString> country;
    Opt<QString> createTime;
    Opt<int> firmId;
    Opt<QString> message;
    Opt<QString> nickName;
    Opt<QString> openId;
    Opt<int> ownerId;
    Opt<QString> province;
    Opt<int> reply;
    Opt<QString> replyTime;
    Opt<QString> tel;
    Opt<int> tpId;
    Opt<QString> tpName;
    Opt<QString> unionId;
    // Pairs each member with its snake_case key, as avatarUrl with "avatar_url"; a new member
    // needs its own pair here.
    KELVO_FIELDS(CustomerApplyData, (avatarUrl, "avatar_url"), (city, "city"), (country, "country"),
                 (createTime, "create_time"), (firmId, "firm_id"), (message, "message"), (nickName, "nick_name"),
                 (openId, "open_id"), (ownerId, "owner_id"), (province, "province"), (reply, "reply"),
                 (replyTime, "reply_time"), (tel, "tel"), (tpId, "tp_id"), (tpName, "tp_name"),
                 (unionId, "union_id"))
};

// The reply of mina/apply/list.
struct CustomerApplyEntity {
    Opt<QList<CustomerApplyData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    // Unlike the row keys, "retCode" keeps its camel case.
    KELVO_FIELDS(CustomerApplyEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
