/*
 * Implements the reply that lists the latest purchase and sale price per goods.
 */
#include "entity/report/price_track_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(PriceTrackListEntity)
KELVO_RECORD_IMPL(PriceTrackListData)
