/*
 * Expands the record macro for the ranking envelope and its rows.
 */
#include "entity/home/goods_rank_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsRankEntity)
KELVO_RECORD_IMPL(GoodsRankData)
