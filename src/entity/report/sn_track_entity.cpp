/*
 * Implements the serial number tracking reply and its bill row.
 */
#include "entity/report/sn_track_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SnTrackEntity)
KELVO_RECORD_IMPL(SnTrackData)
