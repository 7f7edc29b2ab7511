/*
 * Supplies the record implementations for the advertisement reply and its entries.
 */
#include "entity/other/sys_ad_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SysAdEntity)
KELVO_RECORD_IMPL(SysAdData)
