#pragma once

#include "json/record.h"

// One carousel picture; only the object name is set by the client.
struct MallSwiperImageList {
    Opt<int> imageId;
    Opt<QString> imageUrl;
    Opt<int> linkId;
    Opt<QString> linkType;
    KELVO_FIELDS(MallSwiperImageList, (imageId, "image_id"), (imageUrl, "image_url"), (linkId, "link_id"),
                 (linkType, "link_type"))
};

// The settings of a carousel block (what its editor sends as "swiper").
struct MallSwiperEntity {
    Opt<bool> autoPlay;
    Opt<int> id;
    QList<MallSwiperImageList> imageList;
    Opt<double> ratio; // height over width
    Opt<int> style;    // 0 full width, 1 cards
    KELVO_FIELDS(MallSwiperEntity, (autoPlay, "auto_play"), (id, "id"), (imageList, "image_list"), (ratio, "ratio"),
                 (style, "style"))
};
