/*
 * Keeps the KELVO_RECORD_IMPL lines for class tree nodes and their envelope.
 */
#include "entity/base/goods_class_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsClassData)
KELVO_RECORD_IMPL(GoodsClassEntity)
