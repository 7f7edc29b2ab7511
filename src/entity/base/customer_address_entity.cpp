/*
 * Expands the record implementation macro for customer addresses and their reply.
 */
#include "entity/base/customer_address_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustomerAddressData)
KELVO_RECORD_IMPL(CustomerAddressEntity)
