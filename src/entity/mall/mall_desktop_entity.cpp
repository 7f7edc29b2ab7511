/*
 * Expands the record macro for the mall dashboard counters and their envelope.
 */
#include "entity/mall/mall_desktop_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MallDesktopEntity)
KELVO_RECORD_IMPL(MallDesktopData)
