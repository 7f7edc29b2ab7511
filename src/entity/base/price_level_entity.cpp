/*
 * Keeps the KELVO_RECORD_IMPL lines for price levels and their envelope.
 */
#include "entity/base/price_level_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(PriceLevelData)
KELVO_RECORD_IMPL(PriceLevelEntity)
