#pragma once

#include "json/record.h"

// The current state of the signed-in user's firm, shop and rights; the firm
// store copies it into the login record. The four id lists travel here as
// comma-joined texts.
struct FirmInfoData {
    KELVO_REQ(bool, admin);
    Opt<QString> avatar;
    Opt<QString> createTime;
    Opt<int> firmId;
    QString firmName;
    KELVO_REQ(bool, login);
    QString logo;
    KELVO_REQ(bool, modifyBill);
    KELVO_REQ(bool, modifySalePrice);
    Opt<QString> nickName;
    Opt<QString> openId;
    Opt<int> ownerId;
    Opt<QString> profile;
    Opt<int> regType;
    KELVO_REQ(int, shopId);
    KELVO_REQ(QString, shopName);
    Opt<QString> tel;
    Opt<int> tradeId;
    Opt<QString> tradeName;
    QString userName;
    KELVO_REQ(bool, viewCostPrice);
    KELVO_REQ(bool, viewOtherBill);
    QString attrList;
    QString tpLabelList;
    QString whseList;
    QString shopList;
    KELVO_FIELDS(FirmInfoData, (admin, "admin"), (avatar, "avatar"), (createTime, "create_time"),
                 (firmId, "firm_id"), (firmName, "firm_name"), (login, "login"), (logo, "logo"),
                 (modifyBill, "modify_bill"), (modifySalePrice, "modify_sale_price"), (nickName, "nick_name"),
                 (openId, "open_id"), (ownerId, "owner_id"), (profile, "profile"), (regType, "reg_type"),
                 (shopId, "shop_id"), (shopName, "shop_name"), (tel, "tel"), (tradeId, "trade_id"),
                 (tradeName, "trade_name"), (userName, "user_name"), (viewCostPrice, "view_cost_price"),
                 (viewOtherBill, "view_other_bill"), (attrList, "attr_list"), (tpLabelList, "tp_label_list"),
                 (whseList, "whse_list"), (shopList, "shop_list"))
};

// Reply of "sys/firm/info"; the service always sends the firm information.
struct FirmInfoEntity {
    KELVO_REQ(FirmInfoData, data);
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(FirmInfoEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
