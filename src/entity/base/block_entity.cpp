/*
 * Expands the record implementation macro for dashboard blocks and their reply.
 */
#include "entity/base/block_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BlockData)
KELVO_RECORD_IMPL(BlockEntity)
