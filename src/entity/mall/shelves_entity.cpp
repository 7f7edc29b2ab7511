/*
 * Supplies the record code for shelving schemes, their price levels and goods.
 */
#include "entity/mall/shelves_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(ShelvesEntity)
KELVO_RECORD_IMPL(ShelvesData)
KELVO_RECORD_IMPL(ShelvesDataTpList)
KELVO_RECORD_IMPL(ShelvesGoodsEntity)
KELVO_RECORD_IMPL(ShelvesGoodsData)
