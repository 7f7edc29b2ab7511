/*
 * Supplies the record implementations for the customer sales history reply.
 */
#include "entity/report/cust_sale_history_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustSaleHistoryEntity)
KELVO_RECORD_IMPL(CustSaleHistoryData)
