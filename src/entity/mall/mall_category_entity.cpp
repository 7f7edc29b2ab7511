/*
 * Expands the record macro for the category bar settings and their goods.
 */
#include "entity/mall/mall_category_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MallCategoryEntity)
KELVO_RECORD_IMPL(MallCategoryGoodsList)
