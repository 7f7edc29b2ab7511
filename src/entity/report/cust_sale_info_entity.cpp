/*
 * Supplies the record implementations for one customer's sales summary reply.
 */
#include "entity/report/cust_sale_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustSaleInfoEntity)
KELVO_RECORD_IMPL(CustSaleInfoDataDetail)
KELVO_RECORD_IMPL(CustSaleInfoData)
