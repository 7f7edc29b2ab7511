/*
 * Holds what the client knows about a signed-in user: identity, rights and tokens from the login
 * replies, along with the firm's system and mall settings. The login data sits in an envelope,
 * whereas the two settings records stand alone. Members fall into three kinds: required ones,
 * optional ones that can be absent, and plain ones that hold an empty or default value. Moving a
 * member from one kind to another changes what code reading it has to check.
 */
#pragma once

#include "json/record.h"

// The token pair of a login.
struct FirmDataToken {
    // Both tokens are optional, and so is the pair as a whole in the login record, so a reader has
    // to check two levels before using either text.
    Opt<QString> refreshToken;
    Opt<QString> token;
    KELVO_FIELDS(FirmDataToken, (refreshToken, "refresh_token"), (token, "token"))
};

// The signed-in user of a firm with the firm's identity and the user's rights.
struct FirmData {
    Opt<QString> avatar;
    KELVO_REQ(QString, code);
    Opt<QString> createTime;
    Opt<int> firmId;
    // The logo, firmName and userName are plain texts, so an empty text stands where an optional
    // member would be absent.
    QString logo;
    QString firmName;
    Opt<QString> profile;
    Opt<QString> tel;
    Opt<QString> nickName;
    Opt<QString> openId;
    Opt<int> ownerId;
    Opt<int> regType;
    KELVO_REQ(int, shopId);
    KELVO_REQ(QString, shopName);
    Opt<FirmDataToken> token;
    // Required here but optional in the firm information record that is copied into this one, so
    // that copy has to cope with an absent trade id.
    KELVO_REQ(int, tradeId);
    Opt<QString> tradeName;
    KELVO_REQ(bool, admin);
    KELVO_REQ(bool, login);
    Opt<int> userId;
    KELVO_REQ(bool, modifyBill);
    KELVO_REQ(bool, modifySalePrice);
    QString userName;
    KELVO_REQ(bool, viewCostPrice);
    KELVO_REQ(bool, viewOtherBill);
    KELVO_REQ(bool, setPassword);
    // These four lists hold ids as numbers, while the firm information reply carries them as
    // comma-joined texts. A text such as "3,7" has to be split and converted to become the two
    // entries 3 and 7.
    QList<int> attrIdList;
    QList<int> tpLabelIdList;
    QList<int> whseIdList;
    QList<int> shopIdList;
    // Set by the demo sign-in: the firm is a shared demo firm (the main window offers registration).
    bool demo = false;
    // The keys don't follow one style: the four id lists use camel case such as "attrIdList", the
    // other compound names snake case such as "firm_id". The demo mark is listed too, so it
    // belongs to the record although the sign-in sets it. Keep the key texts unchanged when
    // renaming a member.
    KELVO_FIELDS(FirmData, (avatar, "avatar"), (code, "code"), (createTime, "create_time"), (firmId, "firm_id"),
                 (logo, "logo"), (firmName, "firm_name"), (profile, "profile"), (tel, "tel"),
                 (nickName, "nick_name"), (openId, "open_id"), (ownerId, "owner_id"), (regType, "reg_type"),
                 (shopId, "shop_id"), (shopName, "shop_name"), (token, "token"), (tradeId, "trade_id"),
                 (tradeName, "trade_name"), (admin, "admin"), (login, "login"), (userId, "user_id"),
                 (modifyBill, "modify_bill"), (modifySalePrice, "modify_sale_price"), (userName, "user_name"),
                 (viewCostPrice, "view_cost_price"), (viewOtherBill, "view_other_bill"),
                 (setPassword, "set_password"), (attrIdList, "attrIdList"), (tpLabelIdList, "tpLabelIdList"),
                 (whseIdList, "whseIdList"), (shopIdList, "shopIdList"), (demo, "demo"))
};

// The envelope of the login, demo-login and registration replies.
struct FirmEntity {
    // Absent data is possible, so check it before reading the user; msg and retCode are optional
    // as well.
    Opt<FirmData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(FirmEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

// The firm's system settings.
struct FirmDataConfig {
    // Nearly all system settings are required, so code can read them without a presence check.
    KELVO_REQ(int, batchGoodsFlow);
    KELVO_REQ(int, birthdayAhead);
    KELVO_REQ(QString, colorTypeName);
    KELVO_REQ(int, decimalDiscount);
    KELVO_REQ(bool, decimalEndZero);
    KELVO_REQ(int, decimalPrice);
    KELVO_REQ(int, decimalQty);
    KELVO_REQ(int, decimalTotal);
    KELVO_REQ(int, defaultClassId);
    KELVO_REQ(int, defaultOwnerId);
    KELVO_REQ(int, defaultPriceLevelId);
    KELVO_REQ(int, defaultSplId);
    KELVO_REQ(int, defaultUnitId);
    KELVO_REQ(int, defaultWhseId);
    KELVO_REQ(int, firmId);
    // The one optional member of these settings; absent is a separate state from 0 days.
    Opt<int> lostCustDays;
    KELVO_REQ(bool, openSendFlow);
    // An int, unlike the flags openSendFlow and openBatch, so it can hold more than two states;
    // the same goes for zeroPriceTips.
    KELVO_REQ(int, permitMinusStock);
    KELVO_REQ(QString, sizeTypeName);
    KELVO_REQ(QString, specTypeName);
    KELVO_REQ(bool, openBatch);
    KELVO_REQ(bool, openSn);
    KELVO_REQ(int, zeroPriceTips);
    KELVO_FIELDS(FirmDataConfig, (batchGoodsFlow, "batch_goods_flow"), (birthdayAhead, "birthday_ahead"),
                 (colorTypeName, "color_type_name"), (decimalDiscount, "decimal_discount"),
                 (decimalEndZero, "decimal_end_zero"), (decimalPrice, "decimal_price"), (decimalQty, "decimal_qty"),
                 (decimalTotal, "decimal_total"), (defaultClassId, "default_class_id"),
                 (defaultOwnerId, "default_owner_id"), (defaultPriceLevelId, "default_price_level_id"),
                 (defaultSplId, "default_spl_id"), (defaultUnitId, "default_unit_id"),
                 (defaultWhseId, "default_whse_id"), (firmId, "firm_id"), (lostCustDays, "lost_cust_days"),
                 (openSendFlow, "open_send_flow"), (permitMinusStock, "permit_minus_stock"),
                 (sizeTypeName, "size_type_name"), (specTypeName, "spec_type_name"), (openBatch, "open_batch"),
                 (openSn, "open_sn"), (zeroPriceTips, "zero_price_tips"))
};

// The settings of the firm's online mall.
struct FirmDataMallConfig {
    // Mall settings mix required and optional members, so check each declaration before reading a
    // value directly.
    Opt<int> firmId;
    // Optional although freightType is required: a freight type can be present with no amount
    // beside it.
    Opt<double> freight;
    KELVO_REQ(int, freightType);
    KELVO_REQ(int, newCustIn);
    Opt<int> newCustUserId;
    KELVO_REQ(int, newCustPriceLevel);
    // Optional, whereas newCustPriceLevel is required, so code that picks a price level for a
    // visitor needs an answer for the absent case.
    Opt<int> visitorPriceLevel;
    KELVO_REQ(int, onlineBillFlow);
    // Absent means no value was given, which is distinct from a stated 0.
    Opt<double> onlineBillLowTotal;
    Opt<int> onlineWhseId;
    KELVO_REQ(int, onlinePay);
    KELVO_REQ(bool, open);
    KELVO_REQ(int, selectSkuStyle);
    Opt<int> billDebt;
    KELVO_FIELDS(FirmDataMallConfig, (firmId, "firm_id"), (freight, "freight"), (freightType, "freight_type"),
                 (newCustIn, "new_cust_in"), (newCustUserId, "new_cust_user_id"),
                 (newCustPriceLevel, "new_cust_price_level"), (visitorPriceLevel, "visitor_price_level"),
                 (onlineBillFlow, "online_bill_flow"), (onlineBillLowTotal, "online_bill_low_total"),
                 (onlineWhseId, "online_whse_id"), (onlinePay, "online_pay"), (open, "open"),
                 (selectSkuStyle, "select_sku_style"), (billDebt, "bill_debt"))
};
