/*
 * Keeps the KELVO_RECORD_IMPL lines for colour or size groups and their envelope.
 */
#include "entity/base/sku_group_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SkuGroupEntity)
KELVO_RECORD_IMPL(SkuGroupData)
KELVO_RECORD_IMPL(SkuGroupDataSkuList)
