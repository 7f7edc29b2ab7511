/*
 * Expands the record macro for the staff sales envelope and its rows.
 */
#include "entity/home/owner_sale_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(OwnerSaleEntity)
KELVO_RECORD_IMPL(OwnerSaleData)
