/*
 * Expands the record macro for the home totals and their envelope.
 */
#include "entity/home/desktop_total_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(DesktopTotalEntity)
KELVO_RECORD_IMPL(DesktopTotalData)
