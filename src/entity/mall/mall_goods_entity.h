/*
 * Pairs the goods page's display switches and their envelope with JSON keys. data is a single
 * record for the firm in firmId.
 */
#pragma once

#include "json/record.h"

// What the mall's goods page shows.
struct MallGoodsData {
    Opt<int> firmId;
    // Each switch can be unset, false or true. A bare test of the Opt is also true for a stored
    // false, so use the contained value, for instance value_or with a chosen default.
    Opt<bool> showAttr;
    Opt<bool> showComment;
    Opt<bool> showName;
    Opt<bool> showPhotos;
    Opt<bool> showPrice;
    Opt<bool> showPromote;
    Opt<bool> showStock;
    Opt<bool> showSwiper;
    KELVO_FIELDS(MallGoodsData, (firmId, "firm_id"), (showAttr, "show_attr"), (showComment, "show_comment"),
                 (showName, "show_name"), (showPhotos, "show_photos"), (showPrice, "show_price"),
                 (showPromote, "show_promote"), (showStock, "show_stock"), (showSwiper, "show_swiper"))
};

// The envelope of mall/widget/goods.
struct MallGoodsEntity {
    Opt<MallGoodsData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(MallGoodsEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
