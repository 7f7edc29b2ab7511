/*
 * Expands the record macro for the brochure settings and their goods.
 */
#include "entity/mall/mall_album_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MallAlbumEntity)
KELVO_RECORD_IMPL(MallAlbumGoodsList)
