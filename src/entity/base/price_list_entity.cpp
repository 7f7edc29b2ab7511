/*
 * Keeps the KELVO_RECORD_IMPL lines for goods price lists and their envelope.
 */
#include "entity/base/price_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(PriceListDataPrice)
KELVO_RECORD_IMPL(PriceListData)
KELVO_RECORD_IMPL(PriceListEntity)
