#pragma once

#include "json/record.h"

// A goods as the category bar, reduction and special-price blocks deliver it:
// the three share these members and their keys.
struct MallBlockGoods {
    Opt<QString> code;
    Opt<int> colorCount;
    Opt<double> defPrice;
    Opt<int> id;
    Opt<QString> name;
    Opt<QString> photo;
    Opt<int> sizeCount;
    Opt<int> specCount;
    bool operator==(const MallBlockGoods &) const = default;
};

#define KELVO_MALL_BLOCK_GOODS_FIELDS(Type)                                                                     \
    KELVO_FIELDS(Type, (code, "code"), (colorCount, "color_count"), (defPrice, "def_price"), (id, "id"),       \
                 (name, "name"), (photo, "photo"), (sizeCount, "size_count"), (specCount, "spec_count"))
