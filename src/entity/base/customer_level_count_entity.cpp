/*
 * Keeps the KELVO_RECORD_IMPL lines for the per-level counts and their envelope.
 */
#include "entity/base/customer_level_count_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustomerLevelCountData)
KELVO_RECORD_IMPL(CustomerLevelCountEntity)
