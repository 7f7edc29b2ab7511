/*
 * Supplies the record code for the category page and its classes.
 */
#include "entity/mall/mall_selection_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MallSelectionEntity)
KELVO_RECORD_IMPL(MallSelectionData)
KELVO_RECORD_IMPL(MallSelectionDataL)
