#pragma once

#include "json/record.h"

// One block of the mall home page; `widget` holds the block's own settings as
// they came, read by its type (2 MallSwiperEntity, 3 MallAlbumEntity, 4
// MallCategoryEntity, 5 MallShopData, 9/10/11 the promotion blocks, 12 coupons).
struct MallHomeData {
    Opt<int> id;
    Opt<int> widgetId;
    Opt<int> showGoodsCount;
    Opt<int> typeId;
    Opt<int> status; // 1 shown, 0 hidden
    Opt<QString> typeName;
    Opt<int> goodsCols;
    Opt<int> goodsRows;
    Json widget;
    KELVO_FIELDS(MallHomeData, (id, "id"), (widgetId, "widget_id"), (showGoodsCount, "show_goods_count"),
                 (typeId, "type_id"), (status, "status"), (typeName, "type_name"), (goodsCols, "goods_cols"),
                 (goodsRows, "goods_rows"), (widget, "widget"))
};

// The envelope of mall/widget/list: the blocks in display order.
struct MallHomeEntity {
    Opt<QList<MallHomeData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(MallHomeEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
