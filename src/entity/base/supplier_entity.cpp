/*
 * Applies KELVO_RECORD_IMPL to the supplier list reply and its row.
 */
#include "entity/base/supplier_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SupplierEntity)
KELVO_RECORD_IMPL(SupplierData)
