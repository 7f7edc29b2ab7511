/*
 * Pairs the customer application records with their KELVO_RECORD_IMPL lines.
 */
#include "entity/base/customer_apply_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustomerApplyData)
KELVO_RECORD_IMPL(CustomerApplyEntity)
