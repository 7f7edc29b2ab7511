/*
 * Supplies the record implementations for the customer sales report's page.
 */
#include "entity/report/cust_sale_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustSaleListEntity)
KELVO_RECORD_IMPL(CustSaleListDataLs)
KELVO_RECORD_IMPL(CustSaleListData)
