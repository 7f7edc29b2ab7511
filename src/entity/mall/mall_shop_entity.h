#pragma once

#include "json/record.h"

// The shop introduction (also the settings of a shop block).
struct MallShopData {
    Opt<QString> address;
    Opt<int> firmId;
    Opt<QString> logo;
    Opt<QString> name;
    Opt<QString> profile;
    Opt<QString> shopImage;
    Opt<QString> tel;
    KELVO_FIELDS(MallShopData, (address, "address"), (firmId, "firm_id"), (logo, "logo"), (name, "name"),
                 (profile, "profile"), (shopImage, "shop_image"), (tel, "tel"))
};

// The envelope of mall/shop/info.
struct MallShopEntity {
    Opt<MallShopData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(MallShopEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
