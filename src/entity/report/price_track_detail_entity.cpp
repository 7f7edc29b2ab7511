/*
 * Implements the three nested levels of tracked prices: reply, goods with partner, and spec.
 */
#include "entity/report/price_track_detail_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(PriceTrackDetailEntity)
KELVO_RECORD_IMPL(PriceTrackDetailDataDetail)
KELVO_RECORD_IMPL(PriceTrackDetailData)
