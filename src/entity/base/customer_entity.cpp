/*
 * Covers the customer record, its nested address and label, and the envelope.
 */
#include "entity/base/customer_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustomerDataAddr)
KELVO_RECORD_IMPL(CustomerDataLabel)
KELVO_RECORD_IMPL(CustomerData)
KELVO_RECORD_IMPL(CustomerEntity)
