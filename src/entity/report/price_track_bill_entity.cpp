/*
 * Implements the reply that lists earlier bills with their price and discount.
 */
#include "entity/report/price_track_bill_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(PriceTrackBillEntity)
KELVO_RECORD_IMPL(PriceTrackBillData)
