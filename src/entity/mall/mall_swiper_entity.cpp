/*
 * Supplies the record code for the carousel block and its pictures.
 */
#include "entity/mall/mall_swiper_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MallSwiperEntity)
KELVO_RECORD_IMPL(MallSwiperImageList)
