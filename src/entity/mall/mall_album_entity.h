#pragma once

#include "json/record.h"

// One goods of a brochure; its price alone comes under a camel-case key.
struct MallAlbumGoodsList {
    Opt<QString> code;
    Opt<int> id;
    Opt<QString> name;
    Opt<QString> photo;
    Opt<double> defPrice;
    KELVO_FIELDS(MallAlbumGoodsList, (code, "code"), (id, "id"), (name, "name"), (photo, "photo"),
                 (defPrice, "defPrice"))
};

// The settings of a brochure block.
struct MallAlbumEntity {
    Opt<QString> caption;
    Opt<QList<Opt<MallAlbumGoodsList>>> goodsList;
    Opt<int> id;
    Opt<int> goodsCols;
    Opt<int> goodsRows;
    QString image; // the background picture's object name
    QString name;
    Opt<int> style; // 0, 1 or 2
    KELVO_FIELDS(MallAlbumEntity, (caption, "caption"), (goodsList, "goods_list"), (id, "id"),
                 (goodsCols, "goods_cols"), (goodsRows, "goods_rows"), (image, "image"), (name, "name"),
                 (style, "style"))
};
