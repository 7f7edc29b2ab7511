/*
 * Keeps the KELVO_RECORD_IMPL lines for per-spec goods prices and their envelope.
 */
#include "entity/base/goods_price_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsPriceData)
KELVO_RECORD_IMPL(GoodsPriceEntity)
