/*
 * Supplies the record implementations for the goods' stock movement reply.
 */
#include "entity/report/goods_jxc_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsJxcInfoEntity)
KELVO_RECORD_IMPL(GoodsJxcInfoData)
