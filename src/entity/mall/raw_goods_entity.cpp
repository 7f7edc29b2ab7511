/*
 * Supplies the record code for chosen goods and their list envelope.
 */
#include "entity/mall/raw_goods_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(RawGoodsEntity)
KELVO_RECORD_IMPL(RawGoodsData)
