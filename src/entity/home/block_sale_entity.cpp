/*
 * Expands the record macro for the sales envelope and its figures.
 */
#include "entity/home/block_sale_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BlockSaleEntity)
KELVO_RECORD_IMPL(BlockSaleData)
