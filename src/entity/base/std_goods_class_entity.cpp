/*
 * Keeps the KELVO_RECORD_IMPL lines for standard class nodes and their envelope.
 */
#include "entity/base/std_goods_class_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(StdGoodsClassEntity)
KELVO_RECORD_IMPL(StdGoodsClassData)
