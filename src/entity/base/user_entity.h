/*
 * Models a list of staff accounts in its reply envelope, each user with identity, rights flags and
 * id lists kept as joined text. The members are Opt, so an absent right can be told from one that
 * is false.
 */
#pragma once

#include "json/record.h"

// A staff member with a login account, with that user's rights.
struct UserData {
    Opt<QString> actionList;
    // On an Opt, `if (admin)` tests presence, not the right itself; `admin.value_or(false)` gives
    // the right.
    Opt<bool> admin;
    Opt<QString> avatar;
    Opt<QString> blockList; // home block ids joined with ","
    Opt<QString> code;
    Opt<QString> email;
    Opt<QString> name;
    Opt<int> id;
    Opt<bool> login;
    Opt<bool> modifyBill;
    Opt<bool> modifySalePrice;
    Opt<QString> moduleList; // module ids joined with ","
    Opt<QString> nickName;
    Opt<QString> openId;
    Opt<bool> viewCostPrice;
    Opt<bool> viewOtherBill;
    KELVO_FIELDS(UserData, (actionList, "action_list"), (admin, "admin"), (avatar, "avatar"),
                 (blockList, "block_list"), (code, "code"), (email, "email"), (name, "name"), (id, "id"),
                 (login, "login"), (modifyBill, "modify_bill"), (modifySalePrice, "modify_sale_price"),
                 (moduleList, "module_list"), (nickName, "nick_name"), (openId, "open_id"),
                 (viewCostPrice, "view_cost_price"), (viewOtherBill, "view_other_bill"))
};

// An absent `data` differs from an empty list, so test it before walking the users.
struct UserEntity {
    Opt<QList<UserData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(UserEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
