/*
 * Expands the record macro for the lost-customer envelope and its rows.
 */
#include "entity/home/customer_lost_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustomerLostEntity)
KELVO_RECORD_IMPL(CustomerLostData)
