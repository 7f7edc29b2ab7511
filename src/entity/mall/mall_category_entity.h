#pragma once

#include "entity/mall/mall_block_goods.h"

// One goods of a category bar.
struct MallCategoryGoodsList : MallBlockGoods {
    KELVO_MALL_BLOCK_GOODS_FIELDS(MallCategoryGoodsList)
};

// The settings of a category bar block.
struct MallCategoryEntity {
    Opt<int> categoryId;
    int categoryType = 0; // 0 goods class, 1 goods attribute, 2 system class
    Opt<QList<Opt<MallCategoryGoodsList>>> goodsList;
    Opt<int> id;
    Opt<QString> name;
    KELVO_FIELDS(MallCategoryEntity, (categoryId, "category_id"), (categoryType, "category_type"),
                 (goodsList, "goods_list"), (id, "id"), (name, "name"))
};
