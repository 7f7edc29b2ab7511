/*
 * Supplies the record implementations for the cash flow list's reply.
 */
#include "entity/report/cash_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CashListEntity)
KELVO_RECORD_IMPL(CashListData)
