/*
 * Supplies the record implementations for the system goods class reply.
 */
#include "entity/other/sys_goods_class_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SysGoodsClassEntity)
KELVO_RECORD_IMPL(SysGoodsClassData)
