/*
 * Keeps the KELVO_RECORD_IMPL lines for tracked prices and their envelope.
 */
#include "entity/base/price_track_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(PriceTrackData)
KELVO_RECORD_IMPL(PriceTrackEntity)
