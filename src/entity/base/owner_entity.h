/*
 * Describes staff members and the envelope that lists them. Every member is an Opt, so a right or
 * scope that has no value is a third state beside true and false, or beside empty and filled text.
 * Code that reads them must choose what absence means.
 */
#pragma once

#include "json/record.h"

// One staff member with the four bill and price rights and the data scopes.
// Scopes are ids joined with ","; an empty text means no restriction.
struct OwnerData {
    Opt<QString> actionList;
    Opt<bool> admin;
    Opt<bool> autoRegister;
    Opt<QString> avatar;
    Opt<QString> code;
    Opt<QString> email;
    Opt<int> id;
    Opt<bool> login;
    // This right, modifySalePrice, viewCostPrice and viewOtherBill are the four bill and price
    // rights; an absent one is not the same as false.
    Opt<bool> modifyBill;
    Opt<bool> modifySalePrice;
    Opt<QString> moduleList;
    Opt<QString> blockList;
    Opt<QString> name;
    Opt<QString> attrList;
    Opt<QString> tpLabelList;
    // A scope of ids 3 and 7 reads "3,7". Empty text lifts the restriction, so it cannot stand for
    // access to nothing.
    Opt<QString> whseList;
    Opt<QString> shopList;
    Opt<QString> nickName;
    Opt<QString> openId;
    Opt<int> shopId;
    Opt<QString> shopName;
    Opt<int> status;
    Opt<bool> sys;
    Opt<QString> tel;
    // Has its own key, "user_id", apart from the record's "id"; the two are not interchangeable.
    Opt<int> userId;
    Opt<bool> viewCostPrice;
    Opt<bool> viewOtherBill;
    KELVO_FIELDS(OwnerData, (actionList, "action_list"), (admin, "admin"), (autoRegister, "auto_register"),
                 (avatar, "avatar"), (code, "code"), (email, "email"), (id, "id"), (login, "login"),
                 (modifyBill, "modify_bill"), (modifySalePrice, "modify_sale_price"), (moduleList, "module_list"),
                 (blockList, "block_list"), (name, "name"), (attrList, "attr_list"), (tpLabelList, "tp_label_list"),
                 (whseList, "whse_list"), (shopList, "shop_list"), (nickName, "nick_name"), (openId, "open_id"),
                 (shopId, "shop_id"), (shopName, "shop_name"), (status, "status"), (sys, "sys"), (tel, "tel"),
                 (userId, "user_id"), (viewCostPrice, "view_cost_price"), (viewOtherBill, "view_other_bill"))
};

// The reply of base/owner/list.
struct OwnerEntity {
    Opt<QList<OwnerData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(OwnerEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
