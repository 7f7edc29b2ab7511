/*
 * Supplies the record code for the default goods class, unit, specs and envelope.
 */
#include "entity/other/default_goods_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(DefaultGoodsEntity)
KELVO_RECORD_IMPL(DefaultGoodsData)
KELVO_RECORD_IMPL(DefaultGoodsDataGoodsClass)
KELVO_RECORD_IMPL(DefaultGoodsDataUnit)
KELVO_RECORD_IMPL(DefaultGoodsDataUnitSpecList)
